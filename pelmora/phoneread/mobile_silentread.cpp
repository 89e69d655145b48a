#include "pelmora/phoneread/mobile_silentread.h"

#include "pelmora/foundation/allgemein_calpairs.h"
#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/errors/numbers.h"
#include "platform/system/cp1252.h"
#include "platform/rlx/rlx.h"

#include <algorithm>

namespace RLX {

bool GetSingleMobileEntry(FileStoreRef& reference, const QString& folder, QString& text, const QString& name,
                          QString* notOpened)
{
    text.clear();
    ObtainFileStore(reference);
    if (!reference)
        return false;
    // Made in one allocation of its exact size, the parts copied in: every
    // file of a read passes here.
    const bool separated = folder.endsWith(QLatin1Char('\\'));
    QString path(folder.size() + (separated ? 0 : 1) + name.size(), Qt::Uninitialized);
    QChar* to = std::copy_n(folder.constData(), folder.size(), path.data());
    if (!separated)
        *to++ = QLatin1Char('\\');
    std::copy_n(name.constData(), name.size(), to);
    com::ComPtr<com::IStream> file;
    com::HRESULT result = reference->OpenFile(path, &file);
    if (result == com::HRESULT_FILE_NOT_FOUND || result == com::E_ACCESSDENIED) {
        Allgemein::TraceDumpItem({}, name, {}, QStringLiteral("Read:"));
        if (notOpened)
            *notOpened = result == com::E_ACCESSDENIED
                             ? QStringLiteral("It is no file the phone can open (a link, a folder or a pipe).")
                             : QStringLiteral("Another program removed or renamed it while the phone was read; "
                                              "the next sync takes the phone as it is then.");
        return false;
    }
    QByteArray bytes;
    if (!com::Failed(result))
        result = com::readAllBytes(file.get(), &bytes);
    if (!com::Failed(result)) {
        text = platform::fromCp1252(bytes);
        Allgemein::TraceDumpItem({}, name, text, QStringLiteral("Read:"));
        return true;
    }
    // A server that has gone away leaves the reference useless.
    if (com::vbErrorNumber(result) == vb::err::RemoteServerGone)
        reference.reset();
    return phoneread::toleratedReadFailure(
        result, QStringLiteral("RLX"), QStringLiteral("GetSingleMobileEntry"),
        QStringLiteral("GetSingleMobileEntry"), QStringLiteral("GetSingleMobileEntry"), QString(), text);
}

} // namespace RLX

namespace Mobile {

namespace {

enum FileField { EntryPath, EntryFile, EntryID, SubType, Valid, kFileFields };
const rowaccess::FieldList<kFileFields> fileFields{{"EntryPath", "EntryFile", "EntryID", "SubType", "ValidFlag"}};

// The phone index a calendar file's name stands for: the digits before its
// first "."; -1 when that part is empty or holds anything but digits, so a
// file the phone did not name by its index is never taken for one.
int32_t indexOfFile(const QString& name)
{
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    if (stem.isEmpty() || stem.size() > 5)
        return -1;
    for (const QChar c : stem)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return stem.toInt();
}

} // namespace

bool SilentGetMobileEntries()
{
    bool result = false;
    int16_t position = 0;
    const bool ok = trappedVoid("Mobile", "SilentGetMobileEntries", [&] {
        ProgramState& p = prog();
        adodb::Recordset& grid = *p.CalendarGridRecordset;
        adodb::Recordset& work = *p.CalendarWorkRecordset;
        const auto& t = p.LanguageTexts;
        p.MobileEntryCount = 0;
        bool lastAnswer = true;
        const QString folder = p.MobilePaths.CalendarFolder;
        std::vector<QString> names;
        const int16_t n = RLX::DirMobileEntryFiles(p.RLXFileStore, folder, QStringLiteral("*.vcs"), names);
        // The entries taken and those the read went on without.
        int16_t handled = 0;
        const rlx::ImageWalk walk;
        const phoneread::CountText counted(t[889], u" / ", n);
        for (int16_t i = 0; i < n; ++i) {
            position = i;
            lastAnswer = phoneread::progressGoOn();
            if (!lastAnswer)
                break;
            QString text;
            const QString& name = names[static_cast<size_t>(i)];
            const int32_t index = indexOfFile(name);
            // An entry the read goes on without stays on the phone as it
            // is; one at a place of the calendar keeps that place.
            const auto passOver = [&] {
                phoneread::emptyWork(work);
                if (index >= 0) {
                    phoneread::keepCalendarPlace(grid, folder, name, index);
                    Allgemein::holdCalendarPair(index);
                    p.MobileEntryCount = vb::checked16(p.MobileEntryCount + 1);
                }
                ++handled;
            };
            QString why = phoneread::nameRefusal(name);
            // The phone's file store takes names in any letter case.
            if (why.isEmpty() && (!name.contains(QLatin1String(".vcs"), Qt::CaseInsensitive) || index < 0))
                why = QStringLiteral(
                    "Its file name is no place of the calendar, as the phone names its entries "
                    "(a number and \".vcs\").");
            if (!why.isEmpty()) {
                phoneread::refuseEntry(folder, name, why, true);
                passOver();
                continue;
            }
            phoneread::progressText(counted.of(i + 1));
            QString notOpened;
            if (!phoneread::readEntry(
                    [&] {
                        return QStringLiteral("calendar entry %1 of %2 (file %3)")
                            .arg(i + 1)
                            .arg(n)
                            .arg(name);
                    },
                    [&] {
                        return RLX::GetSingleMobileEntry(p.RLXFileStore, folder, text, name, &notOpened);
                    })) {
                if (notOpened.isEmpty())
                    break;
                phoneread::refuseEntry(folder, name, notOpened, true);
                passOver();
                continue;
            }
            // An empty text is the reader's to refuse, as any it cannot take.
            PLMADODB::vCalCreateNewRecord(work);
            // An entry the reader marked as not read whole (a line it does
            // not know) is one it refused: taken, it would stand for its
            // store counterpart without carrying it, which the run would
            // then write to the phone a second time.
            const auto f = fileFields.in(work);
            if (!phoneread::readRefusable(folder, name, true, [&] {
                    return vCal::ParsEntryFromMobile(work, text) && rowaccess::flag(work, f[Valid]);
                })) {
                passOver();
                continue;
            }
            rowaccess::set(work, f[EntryPath], vb::Variant(folder));
            rowaccess::set(work, f[EntryFile], vb::Variant(name));
            rowaccess::set(work, f[EntryID], vb::Variant(QString::number(index)));
            rowaccess::set(work, f[SubType], vb::Variant(index));
            phoneread::takeCalendarRow(grid, work, false);
            p.MobileEntryCount = vb::checked16(p.MobileEntryCount + 1);
            ++handled;
        }
        if (handled == n && lastAnswer) {
            result = true;
            p.MobileCalendarRead = -1;
            p.MobileInfoRead = -1;
        } else {
            p.MobileCalendarRead = 0;
        }
    });
    if (!ok)
        prog().MobileEntryCount = position;
    return ok && result;
}

bool SilentvCalReadMobile()
{
    bool result = false;
    const bool ok = trappedVoid("Mobile", "SilentvCalReadMobile", [&] {
        ProgramState& p = prog();
        if (!ComDrvCode::InitComm())
            return;
        if (!p.MobileInfoRead && p.UseRLX && !RLX::RLXInfovCal(p.RLXFileStore, p.MobilePaths)) {
            phoneread::progressQuit();
            phoneread::busyCursor(false);
            return;
        }
        if (SilentGetMobileEntries()) {
            ComDrvCode::DeinitComm();
            p.MobileCalendarRead = -1;
            result = true;
        }
    });
    if (!ok)
        ComDrvCode::DeinitComm();
    return ok && result;
}

bool SilentGetMobileVCardEntries()
{
    bool result = false;
    const bool ok = trappedVoid("Mobile", "SilentGetMobileVCardEntries", [&] {
        ProgramState& p = prog();
        bool lastAnswer = true;
        const int16_t n = phoneread::readContactFiles(true, lastAnswer);
        // Only a whole phone book may drive the sync: a listing that failed
        // or a file that gave no contact leaves the read incomplete.
        if (n != -1 && p.MobileContactCount == n && lastAnswer) {
            p.MobileContactsRead = -1;
            result = true;
        } else {
            p.MobileContactsRead = 0;
        }
    });
    return ok && result;
}

bool SilentvCardReadMobile()
{
    bool result = false;
    const bool ok = trappedVoid("Mobile", "SilentvCardReadMobile", [&] {
        ProgramState& p = prog();
        // With phone access switched off the phone is not touched at all.
        if (!ComDrvCode::InitComm())
            return;
        if (!p.MobileInfoRead && !RLX::RLXInfovCard(p.RLXFileStore, p.MobilePaths))
            return;
        if (SilentGetMobileVCardEntries()) {
            ComDrvCode::DeinitComm();
            p.MobileContactsRead = -1;
            result = true;
        }
    });
    if (!ok)
        ComDrvCode::DeinitComm();
    return ok && result;
}

} // namespace Mobile
