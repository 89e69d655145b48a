/*
 * Drops the queued changes and reads one side, phone or Outlook, afresh into the program. Both
 * entry points take a pending list, let the shared helper empty the program's list of that kind,
 * and go on to a read only if a row was bound for their side.
 */
#include "pelmora/autosync/allgemein_reread.h"

#include "pelmora/autosync/autosync_p.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/tables/plmadodb.h"

namespace Allgemein {

namespace {

const rowaccess::FieldList<2> kFields({"TransferNew", "Recordset"});

// Empties the pending list of `pending`'s kind; whether it held a row bound
// for `target` (1 Outlook, 2 the phone) and whether it is a contact list.
bool discard(adodb::Recordset& pending, int target, bool& contacts)
{
    const auto f = kFields.in(pending);
    bool found = false;
    // Stops at the first match: targets 1, 2, 1 searched for 2 end at row 2.
    for (int row = 1; row <= pending.RecordCount() && !found; ++row)
        found = pending.valueAt(row, f[0]).toInt32() == target;
    // The first row's kind stands for the whole list, so the list must not be empty.
    pending.MoveFirst();
    contacts = rowaccess::text(pending, f[1]) == u"RSContacts";
    ProgramState& p = prog();
    // Cleared whatever the search found, and only after both answers are taken, since `pending`
    // may be this very list.
    PLMADODB::ClearRecordSet(contacts ? *p.ContactPendingRecordset : *p.CalendarPendingRecordset);
    return found;
}

} // namespace

void reReadMobile(adodb::Recordset& pending)
{
    trappedVoid("Allgemein", "reReadMobile", [&] {
        if (pending.RecordCount() == 0)
            return;
        bool contacts = false;
        // A list with rows only for Outlook is emptied here too, yet the phone is not read.
        if (!discard(pending, 2, contacts))
            return;
        if (contacts)
            Mobile::vCardReadMobile(0);
        else
            Mobile::vCalReadMobile(0);
    });
}

void reReadPIM(adodb::Recordset& pending)
{
    trappedVoid("Allgemein", "reReadPIM", [&] {
        if (pending.RecordCount() == 0)
            return;
        bool contacts = false;
        if (!discard(pending, 1, contacts))
            return;
        ProgramState& p = prog();
        AutoSync::busyCursor(true);
        if (contacts)
            MOSOutlook::vCardReadOutlook(0, p.OLContactFolder, *p.ContactGridRecordset, 0);
        else
            MOSOutlook::vCalReadOutlook(0, p.OutlookApp, *p.CalendarGridRecordset, 0);
        AutoSync::busyCursor(false);
    });
}

} // namespace Allgemein
