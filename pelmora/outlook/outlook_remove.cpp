// MOSOutlook.RemoveEntryFromOutlook: the item linked to a calendar or contact
// row deleted, or the deletion queued for the pending list.
//
// Only a deletion that took place is logged as one: a lookup that fails for
// a missing object is a failed deletion like any other (a contact is looked
// up by its id alone when no folder is open), and Outlook not being in use
// is logged as a failure.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_queue.h"
#include "pelmora/tables/plmadodb.h"

using adodb::Recordset;
using rowaccess::set;
using rowaccess::text;

namespace MOSOutlook {

using namespace detail;

namespace {

PendingCheck& pendingCheck()
{
    static PendingCheck check;
    return check;
}

void lowerCount(bool calendar)
{
    ProgramState& p = prog();
    if (calendar) {
        --p.PIMCalendarCount;
        p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
    } else {
        --p.PIMContactCount;
        p.PIMContactsRead = p.PIMContactCount > 0 ? -1 : 0;
    }
}

bool queue(Recordset& table, bool calendar)
{
    ProgramState& p = prog();
    set(table, "TransferMode", int32_t(2));
    set(table, "TransferNew", int32_t(1));
    table.Update();
    Recordset& pending = calendar ? *p.CalendarPendingRecordset : *p.ContactPendingRecordset;
    const QString uid = text(table, "UID");
    const QString entryId = text(table, "EntryID");
    if (!table.isEOF()) {
        if (calendar)
            PLMADODB::vCalCreateNewRecord(pending);
        else
            PLMADODB::vCardCreateNewRecord(pending);
        PLMADODB::CopyFromRecordset(pending, table);
        set(pending, "PIM", true);
        set(pending, "Mobile", false);
        pending.Update();
        if (const PendingCheck& check = pendingCheck()) {
            if (!calendar)
                check(pending, false, entryId, 0);
            else if (!uid.isEmpty())
                check(pending, true, uid, -1);
            else
                check(pending, true, entryId, 0);
        }
    }
    setSaveTool(pending.RecordCount() > 0);
    const bool result = (p.OutlookAvailable && !uid.isEmpty()) || !entryId.isEmpty();
    lowerCount(calendar);
    return result;
}

} // namespace

void setPendingCheck(PendingCheck check)
{
    static const ClearOnReset clear([] { pendingCheck() = nullptr; });
    pendingCheck() = std::move(check);
}

bool RemoveEntryFromOutlook(Recordset& table, const FolderPtr& folder)
{
    ProgramState& p = prog();
    const QString proc = QStringLiteral("RemoveEntryFromOutlook");
    bool calendar = true;
    vb::Error error;
    bool result = false;
    try {
        calendar = text(table, "Recordset") != u"RSContacts";
        if (!writesAtOnce())
            return queue(table, calendar);
        const QString uid = text(table, "UID");
        if (uid.isEmpty()) {
            // Nothing in Outlook to delete: no transfer to log.
            showProgressStatus();
            return false;
        }
        if (!p.OutlookAvailable) {
            error = outlookNotInUse();
        } else {
            auto ns = mapi();
            const QString storeId = !calendar && folder ? folder->StoreID() : QString();
            auto item = ns->GetItemFromID(uid, storeId);
            item->Delete();
            result = true;
            if (!p.TransferRunning)
                lowerCount(calendar);
        }
    } catch (...) {
        error = vb::toError(std::current_exception());
        result = false;
    }
    if (error.Number != 0) {
        try {
            set(table, "PIM", true);
            table.Update();
        } catch (...) {
        }
    }
    showProgressStatus();
    logTransfer(table, error, 531, proc);
    return result;
}

} // namespace MOSOutlook
