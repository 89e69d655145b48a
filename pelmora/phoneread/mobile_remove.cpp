/*
 * Deletes the phone entry of a table's current row, or queues the deletion. RemoveEntryFromMobile
 * is the outer guard around ATCRemoveEntryFromMobile, which checks the port, looks up the columns
 * and picks removeNow or queue. The row's Recordset text decides the kind: a calendar entry goes
 * by its index through the ATC object, a contact as a file through the file store. The counts and
 * read flags in ProgramState are adjusted only outside a transfer.
 */
#include "pelmora/phoneread/mobile_remove.h"

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/errors/numbers.h"

namespace ATC {

namespace {

// The order must match the names in removeFields, because these values index the column positions
// looked up from that list.
enum RemoveField { Recordset, SubType, MobileID, EntryFile, kRemoveFields };
const rowaccess::FieldList<kRemoveFields> removeFields{{"Recordset", "SubType", "MobileID", "EntryFile"}};

bool isCalendarRow(const adodb::Recordset& table, const std::array<int, kRemoveFields>& f)
{
    return rowaccess::text(table, f[Recordset]) == QLatin1String("RSCalendar");
}

// A contact's file name as the phone book lists it: one name, never a path.
QString contactFileName(const adodb::Recordset& table, const std::array<int, kRemoveFields>& f)
{
    QString name = rowaccess::text(table, f[MobileID]);
    if (name.isEmpty())
        name = rowaccess::text(table, f[EntryFile]);
    // The name is appended to the folder and handed to DeleteFile, so a separator, a colon or ".."
    // could lead to another place, and an empty name would leave just the folder. Raising here
    // stops the deletion before the store is touched.
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char(':')) || name.contains(QLatin1String("..")))
        vb::Raise(vb::err::FileNotFound, QStringLiteral("ATC"));
    return name;
}

// The read flag follows the new count: going from 1 to 0 keeps it at -1, since an empty phone can
// still be fully read, while going from 0 to -1 sets it to 0.
void lowerCount(int16_t& count, int16_t& read)
{
    count = vb::checked16(count - 1);
    read = count >= 0 ? -1 : 0;
}

bool removeNow(adodb::Recordset& table, const std::array<int, kRemoveFields>& f)
{
    ProgramState& p = prog();
    phoneread::busyCursor(true);
    // The destructor resets the cursor on each way out, including the errors raised by com::check
    // and vb::Raise below.
    struct CursorBack {
        ~CursorBack() { phoneread::busyCursor(false); }
    } cursorBack;
    if (isCalendarRow(table, f)) {
        const int32_t index = vb::CLng(rowaccess::text(table, f[SubType]));
        Allgemein::TraceDumpItem({}, QString::number(index), {}, QStringLiteral("Delete:"));
        com::check(ATCObject()->DeleteCalendarEntry(index));
        if (!p.TransferRunning)
            lowerCount(p.MobileEntryCount, p.MobileCalendarRead);
    } else {
        // A contact is one file of the phone book's folder.
        const QString name = contactFileName(table, f);
        RLX::ObtainFileStore(p.RLXFileStore);
        // Obtaining the store can leave the reference null, so it is tested before DeleteFile is
        // called through it.
        if (!p.RLXFileStore)
            vb::Raise(vb::err::ObjectNotSet, QStringLiteral("ATC"));
        QString folder = p.MobilePaths.ContactFolder;
        if (!folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        Allgemein::TraceDumpItem({}, name, {}, QStringLiteral("Delete:"));
        com::check(p.RLXFileStore->DeleteFile(folder + name));
        if (!p.TransferRunning)
            lowerCount(p.MobileContactCount, p.MobileContactsRead);
    }
    Mobile::SetPhoneConnected(true);
    // Reached only when the deletion raised nothing, hence the empty vb::Error; the catch in
    // RemoveEntryFromMobile logs with the real one.
    logModul::LogEntryTransfer(table, vb::Error{}, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                               p.TransferStartText, p.TransferEndText, p.LanguageTexts[531],
                               QStringLiteral("Mobile"), QStringLiteral("Mobile"),
                               QStringLiteral("RemoveEntryFromMobile"));
    return true;
}

// The deletion waits in the pending list of the row's kind until Save.
bool queue(adodb::Recordset& table, const std::array<int, kRemoveFields>& f)
{
    ProgramState& p = prog();
    const bool calendar = isCalendarRow(table, f);
    const auto& pending = calendar ? p.CalendarPendingRecordset : p.ContactPendingRecordset;
    Mobile::QueueDelete(table, Mobile::existing(pending), Mobile::Target::Phone);
    if (calendar)
        lowerCount(p.MobileEntryCount, p.MobileCalendarRead);
    return true;
}

} // namespace

bool ATCRemoveEntryFromMobile(adodb::Recordset& table)
{
    return trapped("ATC", "ATCRemoveEntryFromMobile", false, [&] {
        // Comes before the choice below, so without a port a deletion is not queued either.
        if (!SetATCPort())
            return false;
        const auto f = removeFields.in(table);
        const ProgramState& p = prog();
        // A running transfer deletes at once whatever the save mode: with SaveTyp 2 the row is
        // queued only while no transfer runs.
        if (p.SaveTyp == 1 || p.TransferRunning)
            return removeNow(table, f);
        return queue(table, f);
    });
}

} // namespace ATC

namespace Mobile {

bool RemoveEntryFromMobile(adodb::Recordset& table)
{
    try {
        // The values are dropped; a read that throws here ends in the catch before anything is
        // deleted or queued.
        rowaccess::text(table, "EntryPath");
        rowaccess::text(table, "EntryFile");
        return ATC::ATCRemoveEntryFromMobile(table);
    } catch (...) {
        // ATCRemoveEntryFromMobile reports its own errors, so this handles what still gets out,
        // such as a failed field read above.
        ProgramState& p = prog();
        logModul::LogEntryTransfer(table, vb::toError(std::current_exception()), p.LogPendingFlag,
                                   p.TransferErrorCount, p.TransferDateText, p.TransferStartText,
                                   p.TransferEndText, p.LanguageTexts[531], QStringLiteral("Mobile"),
                                   QStringLiteral("Mobile"), QStringLiteral("RemoveEntryFromMobile"));
        Verwaltung::vCalClearAfterMobileError();
        phoneread::busyCursor(false);
        return false;
    }
}

} // namespace Mobile
