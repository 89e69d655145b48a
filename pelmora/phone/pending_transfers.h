#pragma once
// Mobile: carrying out the pending lists. Row by row, in queue order, each
// queued change is written or deleted on the phone or in Outlook through the
// single-entry writers, which act at once while TransferRunning is -1. A row
// leaves its list once its change is carried out, so after a cancel, a
// failure or an error the list holds exactly the changes not yet made.

#include "platform/adodb/recordset.h"

namespace Mobile {

// The pending calendar list. True when it was carried out to its end (or
// was empty); False after a failed phone write, a full phone, a cancel or an
// error.
bool TransfervCal(adodb::Recordset& pending);

// The pending contact list; afterwards the contact grid is bound again and
// MobFile.txt rewritten from the contact grid table (emptied when it stands
// on no row).
bool TransfervCard(adodb::Recordset& pending);

// The Save of the current view: the contact list in the contact view, else
// the calendar list; afterwards the sync summary when a failed transfer has
// been logged (not in a silent run).
bool TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending);

} // namespace Mobile
