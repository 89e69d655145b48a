#include "pelmora/phone/rlx_link.h"

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/errorscode_handed.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/mobile_status.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/system/cp1252.h"

namespace RLX {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// True when the reference is usable, obtaining one when it is empty. A
// store that cannot be made is an error of the operation that needs it,
// reported with the reason, not a quiet "nothing there".
bool haveStore(FileStoreRef& reference)
{
    if (reference)
        return true;
    try {
        reference = com::CreateObject<rlx::IRLXFileStore>(rlx::CLSID_RLXFileStore);
    } catch (const vb::Error& e) {
        reference.reset();
        vb::Raise(e.Number, QStringLiteral("RLX"),
                  QStringLiteral("The phone's file store cannot be created: ") + e.Description);
    }
    return static_cast<bool>(reference);
}

// Raises a failed file-store call. When the server has gone away the error
// routine lets go of the program's reference; the caller's reference (often
// a copy that is put back afterwards) is let go too, so that the next
// operation obtains a store of the new server.
void checkStore(FileStoreRef& reference, com::HRESULT result)
{
    if (com::Failed(result) && com::vbErrorNumber(result) == vb::err::RemoteServerGone)
        reference.reset();
    com::check(result);
}

QString withTrailingBackslash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
}

QString variantText(const com::VARIANT& v)
{
    switch (v.vt) {
    case com::VT_BSTR: return v.bstrVal;
    case com::VT_EMPTY: return {};
    case com::VT_I2: return QString::number(v.iVal);
    case com::VT_I4: return QString::number(v.lVal);
    default: vb::Raise(vb::err::TypeMismatch);
    }
}

// Removes leading and trailing blanks (only blanks, not tabs or line ends).
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

void ObtainFileStore(FileStoreRef& reference) noexcept
{
    if (reference)
        return;
    try {
        reference = com::CreateObject<rlx::IRLXFileStore>(rlx::CLSID_RLXFileStore);
    } catch (...) {
        reference.reset();
    }
}

void SetMobilePaths(MobilePathRecord& paths)
{
    paths.RootFolder = QStringLiteral("\\telecom\\");
    paths.CalendarFolder = paths.RootFolder + QStringLiteral("cal\\");
    paths.CalendarInfoFile = QStringLiteral("info.log");
    paths.ContactFolder = paths.RootFolder + QStringLiteral("pb\\");
    paths.ContactInfoFile = QStringLiteral("info.log");
    paths.DeviceInfoFile = QStringLiteral("devinfo.txt");
    paths.FileNameLog = QStringLiteral("FileName.log");
}

bool RLXInfoAll(FileStoreRef&, MobilePathRecord&)
{
    return trapped("RLX", "RLXInfoAll", false, [] {
        const bool ok = ATC::ATCInfo();
        if (ok) {
            prog().MobileInfoRead = -1;
            Mobile::SetAutoSyncTools(prog().SaveTyp != 2);
        } else {
            // The phone did not answer: it is offline now, whatever an
            // earlier answer said, and the status bar says so.
            Mobile::SetPhoneConnected(false);
            Mobile::SetAutoSyncTools(false);
        }
        Mobile::SetClearMobileCalTool(prog().MobileEntryCount > 0);
        return ok;
    });
}

bool RLXInfovCal(FileStoreRef&, MobilePathRecord&)
{
    return trapped("RLX", "RLXInfovCal", false, [] {
        if (!ATC::ATCInfo())
            return false;
        prog().MobileInfoRead = -1;
        Mobile::SetAutoSyncTools(prog().SaveTyp != 2);
        Mobile::SetClearMobileCalTool(prog().MobileEntryCount > 0);
        return true;
    });
}

bool RLXInfovCard(FileStoreRef&, MobilePathRecord&)
{
    return true;
}

bool readContactCapacity()
{
    ProgramState& p = prog();
    return trapped("RLX", "readContactCapacity", false, [&] {
        ObtainFileStore(p.RLXFileStore);
        InfoTable info;
        if (!p.RLXFileStore
            || !getMobileRLXInfo(p.RLXFileStore, p.MobilePaths.ContactFolder, p.MobilePaths.ContactInfoFile, info))
            return false;
        QString manufacturer = p.MobileManufacturer, model = p.MobileModel;
        int16_t total = 0, lastIndex = 0;
        RLXInfoAuswertung(info, manufacturer, model, p.MobileContactCapacity, total, lastIndex);
        return true;
    });
}

bool getMobileRLXInfo(FileStoreRef& reference, QString& folder, const QString& fileName, InfoTable& table)
{
    return trapped("RLX", "getMobileRLXInfo", false, [&] {
        if (!haveStore(reference))
            return false;
        folder = withTrailingBackslash(folder);
        com::ComPtr<com::IStream> file;
        checkStore(reference, reference->OpenFile(folder + fileName, &file));
        QByteArray bytes;
        com::check(com::readAllBytes(file.get(), &bytes));
        const QString text = platform::fromCp1252(bytes);
        Allgemein::TraceDumpItem(folder, fileName, text, QStringLiteral("Info:"));

        if (!text.contains(CRLF))
            return false;
        // A row per line; a line with a colon gives the text before it and
        // the text up to the next colon.
        const QStringView all(text);
        table.assign(static_cast<size_t>(all.count(CRLF) + 1), InfoRow{});
        qsizetype from = 0;
        for (InfoRow& row : table) {
            qsizetype end = all.indexOf(CRLF, from);
            if (end < 0)
                end = all.size();
            const QStringView line = all.sliced(from, end - from);
            from = end + CRLF.size();
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0)
                continue;
            const QStringView rest = line.sliced(colon + 1);
            const qsizetype next = rest.indexOf(u':');
            row = InfoRow{line.first(colon).toString(), (next < 0 ? rest : rest.first(next)).toString()};
        }
        return true;
    });
}

void RLXInfoAuswertung(const InfoTable& table, QString& manufacturer, QString& model, int16_t& capacity,
                       int16_t& total, int16_t& lastIndex)
{
    trappedVoid("RLX", "RLXInfoAuswertung", [&] {
        for (const InfoRow& row : table) {
            const QString key = row.key.toUpper();
            if (key == QLatin1String("MANU"))
                manufacturer = row.value;
            else if (key == QLatin1String("MOD"))
                model = row.value;
            else if (key == QLatin1String("MAXIMUM-RECORDS"))
                capacity = vb::CInt(row.value);
            else if (key == QLatin1String("TOTAL-RECORDS"))
                total = vb::CInt(row.value);
            else if (key == QLatin1String("LAST-USED-INDEX"))
                lastIndex = vb::CInt(row.value);
        }
    });
}

int16_t DirMobileEntryFiles(FileStoreRef& reference, const QString& folder, const QString& mask,
                            std::vector<QString>& names)
{
    return trapped("RLX", "DirMobileEntryFiles", int16_t(-1), [&]() -> int16_t {
        if (!haveStore(reference))
            return -1;
        com::VARIANT list;
        checkStore(reference, reference->ListFiles(withTrailingBackslash(folder) + mask, 0, &list));
        if (list.vt != (com::VT_ARRAY | com::VT_VARIANT) || !list.parray)
            vb::Raise(vb::err::TypeMismatch);
        int32_t lower = 0;
        int32_t upper = 0;
        com::check(com::SafeArrayGetLBound(list.parray, 1, &lower));
        com::check(com::SafeArrayGetUBound(list.parray, 1, &upper));
        if (upper == -1)
            return 0;
        const int16_t count = vb::checked16(upper + 1LL);
        names.assign(static_cast<size_t>(count), QString());
        for (int32_t row = 0; row <= upper; ++row) {
            const int32_t at[2] = {row, 0};
            com::VARIANT name;
            com::check(com::SafeArrayGetElement(list.parray, at, &name));
            names[static_cast<size_t>(row)] = variantText(name);
        }
        return count;
    });
}

bool RLXWriteStream(FileStoreRef& reference, const QString& text, const QString& folder,
                    const QString& fileName, vb::Error* failed)
{
    return trappedOrHanded("RLX", "RLXWriteStream", failed, false, [&] {
        if (!haveStore(reference))
            return false;
        // The store replaces a file of the same name in one step, so the old
        // contact stays on the phone until the new text is there.
        const com::VARIANT bytes = com::variantFromBytes(platform::toCp1252(text));
        checkStore(reference, reference->WriteFile(withTrailingBackslash(folder) + fileName, bytes, 0));
        return true;
    });
}

bool getvCardMobileEntryName(FileStoreRef& reference, QString& name, MobilePathRecord& paths)
{
    name.clear();
    const bool ok = trapped("RLX", "getvCardMobileEntryName", false, [&] {
        InfoTable table;
        if (!getMobileRLXInfo(reference, paths.ContactFolder, paths.ContactInfoFile, table))
            return false;
        ProgramState& p = prog();
        int16_t total = 0;
        int16_t lastIndex = 0;
        RLXInfoAuswertung(table, p.MobileManufacturer, p.MobileModel, p.MobileContactCapacity, total,
                          lastIndex);
        p.MobileInfoRead = -1;
        Mobile::SetAutoSyncTools(p.SaveTyp != 2);
        // The name must come from this info file and name a contact that is
        // on the phone; a stale or broken index would link the row to another
        // contact's file.
        if (lastIndex <= 0)
            return false;
        p.MobileContactLastIndex = lastIndex;
        const QString candidate = QString::number(lastIndex) + QStringLiteral(".vcf");
        std::vector<QString> found;
        if (DirMobileEntryFiles(reference, paths.ContactFolder, candidate, found) != 1)
            return false;
        name = candidate;
        return true;
    });
    if (!ok)
        name.clear();
    return ok;
}

bool RLXGetCommPort(rlx::IRLXPorts* ports, QStringList& list)
{
    // The options dialog is the one caller, and it ignores every failure of
    // its port list (an empty list brings its own warning): a failure answers
    // False with the list as far as it got, and shows no box of its own.
    try {
        if (!ports)
            vb::Raise(vb::err::ObjectNotSet);
        com::BSTR text;
        int32_t count = 0;
        com::check(ports->GetPortList(&text, 5, &count));
        list.clear();
        if (text.isEmpty())
            return true;
        for (const QString& piece : text.split(QLatin1Char(';')))
            list.append(trimBlanks(piece));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace RLX
