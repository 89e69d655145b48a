#pragma once
// vCal: merging the phone side of an appointment into a calendar row that
// holds the Outlook side (the other way round: outlook_side_merge.h), and
// deleting every phone entry of a table.

#include "pelmora/outlook/outlook_side_merge.h"
#include "platform/adodb/recordset.h"

namespace vCal {

// Copies the phone side (index, text, kind, end, alarms, file) of the
// source's current row into the target's current row, which becomes
// EntryType 3; SubType gets the index. Not committed.
void vCalSyncMobileEntry(adodb::Recordset& target, adodb::Recordset& source);

// Deletes every appointment the table holds on the phone, one after the
// other behind the progress window. True when the walk ended normally or by
// a cancel; False after an error or when a deletion failed (the phone side
// has then been withdrawn from the grid table).
bool vCalDeleteAllMobileEntries(adodb::Recordset& table);

} // namespace vCal
