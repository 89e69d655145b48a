/*
 * Reads the phone's calendar one storage index at a time and passes each entry found through the
 * work table into the grid table. vCalReadMobile drives it: it opens the connection, fetches or
 * confirms the phone information, clears phone rows left from before, and has GetMobileEntries run
 * the index loop. The steps share their state through prog(): entry count, index range and read
 * flags. MobileInfoRead must be non-zero before the loop starts, since the single-entry read
 * refuses to work without it. An incomplete loop clears the phone side again and recounts the
 * Outlook rows.
 */
#include "pelmora/phoneread/mobile_calread.h"

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/mobile_autodelete.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/rlx/rlx.h"

namespace ATC {

namespace {

// The order must match the names in fileFields, as these values index the ordinals looked up from
// that list.
enum FileField { EntryPath, EntryFile, EntryID, SubType, kFileFields };
const rowaccess::FieldList<kFileFields> fileFields{{"EntryPath", "EntryFile", "EntryID", "SubType"}};

} // namespace

bool ATCGetSingleMobileEntry(QString& text, int32_t index)
{
    ProgramState& p = prog();
    if (!p.MobileInfoRead || !SetATCPort())
        return false;
    // Cleared up front so that an empty place returns True with an empty text, which the loop
    // takes as nothing to import.
    text.clear();
    com::BSTR read;
    const com::HRESULT result = ATCObject()->ReadCalendarEntry(index, &read);
    if (!com::Failed(result)) {
        text = read;
        Allgemein::TraceDumpItem({}, QString::number(index), text, QStringLiteral("Read:"));
        return true;
    }
    if (result == rlx::code::NOTFOUND)
        return true;
    return phoneread::toleratedReadFailure(
        result, QStringLiteral("ATC"), QStringLiteral("ATCGetSingleMobileEntry"),
        QStringLiteral("GetSingleMobileEntry"), QStringLiteral("ATCGetSingleMobileEntry"),
        QStringLiteral("True"), text);
}

bool ATCGetMobileEntries()
{
    bool result = false;
    trappedVoid("ATC", "ATCGetMobileEntries", [&] {
        ProgramState& p = prog();
        adodb::Recordset& grid = *p.CalendarGridRecordset;
        adodb::Recordset& work = *p.CalendarWorkRecordset;
        const auto& t = p.LanguageTexts;
        p.MobileEntryCount = 0;
        bool lastAnswer = true;
        bool failed = false;
        const int32_t first = p.MobileIndexRange.First;
        const int32_t last = p.MobileIndexRange.Last;
        // Starts one below the range, so a range of 1 to 0 counts as completely read with no
        // entries: the loop never runs and 0 equals last.
        int32_t lastAttempted = first - 1;
        // Places are numbered by the indexes, from 1 on a phone whose indexes
        // start at 0, as the capacity counts them.
        int32_t place = first <= 0 ? first + 1 : first;
        const QString total = QString::number(p.MobileCapacity);
        const rlx::ImageWalk walk;
        for (int32_t index = first; index <= last; ++index, ++place) {
            // Asked before the index is attempted, so a cancel leaves this place unread and
            // lastAttempted on the one before.
            lastAnswer = phoneread::progressGoOn();
            if (!lastAnswer)
                break;
            QString text;
            lastAttempted = index;
            phoneread::progressText(t[889] + QLatin1Char(' ') + QString::number(place) +
                                    QStringLiteral(" / ") + total);
            // A place that cannot be read leaves the read incomplete, also at
            // the range's last index.
            if (!phoneread::readEntry(
                    [&] {
                        return QStringLiteral("calendar entry %1 of %2 (place %3)")
                            .arg(place)
                            .arg(total)
                            .arg(index);
                    },
                    [&] { return ATCGetSingleMobileEntry(text, index); })) {
                failed = true;
                break;
            }
            // An empty place adds no row and no count, though the progress number still moves on.
            if (text.isEmpty())
                continue;
            PLMADODB::vCalCreateNewRecord(work);
            const QString id = QString::number(index);
            // A text the reader refuses ends the read; its report names the entry.
            if (!phoneread::readRefusable(p.MobilePaths.CalendarFolder, id + QStringLiteral(".vcs"), false,
                                          [&] { return vCal::ParsEntryFromMobile(work, text); })) {
                failed = true;
                break;
            }
            // The place fields are filled before the row goes to the grid. Index 12 gives the file
            // "12.vcs", the EntryID "12" as text and the SubType 12 as a number.
            const auto f = fileFields.in(work);
            rowaccess::set(work, f[EntryPath], vb::Variant(p.MobilePaths.CalendarFolder));
            rowaccess::set(work, f[EntryFile], vb::Variant(id + QStringLiteral(".vcs")));
            rowaccess::set(work, f[EntryID], vb::Variant(id));
            rowaccess::set(work, f[SubType], vb::Variant(index));
            phoneread::takeCalendarRow(grid, work, true);
            p.MobileEntryCount = vb::checked16(p.MobileEntryCount + 1);
            // The free places are worked out only when the count passes the highest one so far.
            // With a capacity of 500 and a maximum of 20, the 21st entry sets the maximum to 21
            // and the free places to 479.
            if (p.GlobalMaxMobileEntries < p.MobileEntryCount) {
                p.GlobalMaxMobileEntries = p.MobileEntryCount;
                p.freeMobileEntries = vb::checked16(p.MobileCapacity - p.MobileEntryCount);
            }
        }
        // The index alone does not prove success: lastAttempted is set before the read, so it
        // equals last even when the last place failed. The failed flag tells the two apart.
        if (!failed && lastAnswer && lastAttempted == last) {
            p.MobileCalendarRead = -1;
            p.MobileInfoRead = -1;
            Mobile::SetAutoSyncTools(p.SaveTyp != 2);
            if (p.Autodel == 1 && p.MobileEntryCount > 0)
                Mobile::Delete_Bearbeitung(grid);
            // Set before the window is asked for, so a complete read counts as one without a
            // window too.
            result = true;
            if (Mobile::ReadWindow* window = Mobile::readWindow())
                window->showReadGrid(0, true, p.MobileEntryCount > 0 ? int16_t(7) : int16_t(0));
            return;
        }
        Verwaltung::vCalClearAfterMobileError();
        p.MobileCalendarRead = 0;
        // A cancel keeps the phone information, while a failure drops it, so that the next
        // vCalReadMobile fetches it in full instead of only confirming it. It is set after the
        // clear so that this value is the one that stands.
        p.MobileInfoRead = lastAnswer ? 0 : -1;
        p.PIMCalendarCount = Allgemein::CountPIMEntries(grid);
        p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
        phoneread::showProgressStatus();
    });
    return result;
}

} // namespace ATC

namespace Mobile {

namespace {

// Whether a row of the table was read from a place that could not be read.
bool hasInvalidRow(adodb::Recordset& table)
{
    static const rowaccess::FieldList<1> valid{{"ValidFlag"}};
    if (table.RecordCount() == 0)
        return false;
    const int f = valid.in(table)[0];
    // Moves the table's cursor: it ends on the first invalid row, or past the last row when there
    // is none.
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
        if (!rowaccess::flag(table, f))
            return true;
    return false;
}

} // namespace

bool GetMobileEntries()
{
    ProgramState& p = prog();
    p.ReadErrorCount = 0;
    const bool ok = trapped("Mobile", "GetMobileEntries", false, [] {
        const bool read = ATC::ATCGetMobileEntries();
        SetStatusBarMobile(prog().ContactsViewFlag);
        return read;
    });
    // A read that broke off may have counted some entries already. The count goes back to 0, and
    // the status bar is set again below because its first update came before that.
    if (!ok)
        p.MobileEntryCount = 0;
    p.ReadErrorCount = 0;
    if (!ok)
        SetStatusBarMobile(p.ContactsViewFlag);
    return ok;
}

bool vCalReadMobile(int16_t quiet)
{
    // Kept apart from ok, which only says that no error was raised: a failed connection or an
    // incomplete read ends without an error but leaves this False.
    bool result = false;
    const ErrorsCode::UserAction reading =
        phoneread::readingAction(QStringLiteral("Reading the calendar from the mobile failed."));
    const bool ok = trappedVoid("Mobile", "vCalReadMobile", [&] {
        ProgramState& p = prog();
        const auto& t = p.LanguageTexts;
        phoneread::progressStart(t[449], quiet);
        phoneread::progressText(t[471]);
        phoneread::busyCursor(true);
        if (ComDrvCode::InitComm()) {
            // With the phone book's size known the information only needs
            // confirming, unless a clear of the phone side has forgotten the
            // phone: a read without it would read no place.
            const bool confirmOnly = p.MobileContactCapacity != 0 && p.MobileInfoRead != 0;
            const bool info = confirmOnly ? RLX::RLXInfovCard(p.RLXFileStore, p.MobilePaths)
                                          : RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths);
            // This exit bypasses the common end of the block, so it closes the progress window and
            // restores the cursor itself.
            if (!info) {
                phoneread::progressQuit();
                phoneread::busyCursor(false);
                return;
            }
            SetStatusBarMobile(p.ContactsViewFlag);
            phoneread::showProgressStatus();
            // Entries from an earlier read are cleared before the grid is filled again.
            // MobileInfoRead is then set back to -1, as otherwise the first index would be refused
            // and the read would fail.
            if (p.MobileEntryCount > 0) {
                Verwaltung::vCalClearAfterMobileError();
                p.MobileInfoRead = -1;
                SetStatusBarMobile(p.ContactsViewFlag);
            }
            phoneread::progressText(t[458]);
            if (GetMobileEntries()) {
                ComDrvCode::DeinitComm();
                phoneread::progressText(t[893]);
                p.MobileCalendarRead = -1;
                SetStatusBarMobile(p.ContactsViewFlag);
                result = true;
            }
        }
        phoneread::progressQuit();
        phoneread::busyCursor(false);
        if (hasInvalidRow(*p.CalendarGridRecordset))
            msgbox::MsgBox(t[963], msgbox::vbInformation | msgbox::vbOKOnly, t[449]);
    });
    // An error can leave the block at any step, even after its own clean-up has run, so these
    // calls may come a second time.
    if (!ok) {
        ComDrvCode::DeinitComm();
        phoneread::progressQuit();
        phoneread::busyCursor(false);
    }
    // An error after the read, such as one while looking for invalid rows, still makes the answer
    // False.
    return result && ok;
}

} // namespace Mobile
