// Mobile: carrying out the pending contact list.

#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/transfer_dispatch.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/tables/plmadodb.h"

using adodb::Recordset;
using rowaccess::text;

namespace Mobile {

namespace {

// Carries out the queued contacts: RunPendingList hands each row to contactRow, which sends it to
// the phone or to Outlook as DispatchTransfer decides. After a write, the name or UID the row
// received is copied to the rows with the same EntryID in the grid and the list. The returned
// outcome decides whether the row leaves the list and whether the walk goes on. After a complete
// walk the grid is bound again and the contact file is brought up to date.
RowOutcome phoneWrite(Recordset& r)
{
    const ContactWrite written = WriteContactEntry(r, true);
    // Unlike in the calendar list, a refused contact ends the walk.
    if (written == ContactWrite::Refused || written == ContactWrite::Failed)
        return RowOutcome::Failed;
    // The phone's name of the contact goes to every row of the entry; an
    // entry without EntryID has no other rows to find.
    const QString key = text(r, "EntryID");
    if (!key.isEmpty()) {
        const QString mobileID = text(r, "MobileID");
        PLMADODB::SetSerieMobileID(existing(prog().ContactGridRecordset), key, mobileID);
        PLMADODB::SetSerieMobileID(r, key, mobileID);
    }
    // Written, but under a name the program does not know: the row is done,
    // the walk ends as after a failed write.
    return written == ContactWrite::Done ? RowOutcome::Done : RowOutcome::DoneFailed;
}

RowOutcome outlookWrite(OutlookWriters& outlook, Recordset& r)
{
    bool pimNew = rowaccess::flag(r, "PIMNew");
    outlook.vCardWriteOutookEntry(r, pimNew);
    // Read after the write, so that a UID the write put into the row is the one passed on.
    const QString key = text(r, "EntryID");
    const QString uid = text(r, "UID");
    int16_t byEntryID = 0;
    PLMADODB::SetSerieUIDAndEntryID(existing(prog().ContactGridRecordset), key, uid, byEntryID);
    PLMADODB::SetSerieUIDAndEntryID(r, key, uid, byEntryID);
    return RowOutcome::Done;
}

RowOutcome contactRow(Recordset& r)
{
    switch (DispatchTransfer(r)) {
    case TransferAction::PhoneWrite: return phoneWrite(r);
    case TransferAction::PhoneDelete:
        if (auto* deleter = phoneDeleter()) {
            deleter->RemoveEntryFromMobile(0, r);
            return RowOutcome::Done;
        }
        // Without a deleter the row stays queued and the walk goes on.
        return RowOutcome::Kept;
    case TransferAction::OutlookWrite:
        if (auto* outlook = outlookWriters())
            return outlookWrite(*outlook, r);
        return RowOutcome::Kept;
    case TransferAction::OutlookDelete:
        if (auto* outlook = outlookWriters()) {
            outlook->RemoveEntryFromOutlook(r);
            return RowOutcome::Done;
        }
        return RowOutcome::Kept;
    // A row that asks for nothing counts as done and so leaves the list.
    case TransferAction::Nothing: break;
    }
    return RowOutcome::Done;
}

} // namespace

bool TransfervCard(Recordset& pending)
{
    const ListExit exit = RunPendingList(pending, 898, "TransfervCard", contactRow);
    if (exit == ListExit::Failed) {
        KeepGridsAfterFailedWrite();
        if (auto* windows = transferWindows())
            windows->rebindContactGrid();
    }
    // A stopped, cancelled or failed walk leaves the contact file as it was.
    if (exit != ListExit::Normal && exit != ListExit::Empty)
        return false;
    return trapped("Mobile", "TransfervCard", false, [] {
        if (auto* windows = transferWindows())
            windows->rebindContactGrid();
        Recordset& grid = existing(prog().ContactGridRecordset);
        // A grid at its end is taken as holding no contacts, so the file is deleted instead of
        // written.
        if (grid.isEOF())
            Allgemein::DeleteMobFile();
        else
            Allgemein::WriteMobFileforall(grid);
        return true;
    });
}

} // namespace Mobile
