// Mobile: the Save of the current view's pending list.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phone/transfer_links.h"

using adodb::Recordset;

namespace Mobile {

bool TransfertoMobile(Recordset& contactPending, Recordset& calendarPending)
{
    return trapped("Mobile", "TransfertoMobile", false, [&] {
        ProgramState& p = prog();
        auto* windows = transferWindows();
        p.TransferRunning = -1;
        if (windows)
            windows->SwitchMousCursor();
        const bool ok =
            p.ContactsViewFlag == 1 ? TransfervCard(contactPending) : TransfervCal(calendarPending);
        if (!ok) {
            p.TransferRunning = 0;
            return false;
        }
        if (windows)
            windows->ResetMousCursor();
        p.TransferRunning = 0;
        // A logged failure is shown; the phone side of the calendar stays, as
        // nothing here says the phone access failed.
        if (p.GlobalCommandSilent == 0 && p.LogPendingFlag == -1 && windows)
            windows->showSyncSummary();
        return true;
    });
}

} // namespace Mobile
