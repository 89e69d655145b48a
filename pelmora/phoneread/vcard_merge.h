#pragma once
// vCard: deleting a contact on the sides its row no longer claims, deleting
// every phone contact of a table, merging the phone side of a contact into
// a row that holds the Outlook side, and finding the contact
// grid's current row in its table.

#include "pelmora/outlook/outlook_side_merge.h"
#include "platform/adodb/recordset.h"

namespace vCard {

// Deletes the contact of the table's current row on each side whose flag
// (PIM, Mobile) the caller cleared; the row leaves the table when no side is
// left, otherwise EntryType names the side that stays. A failed deletion
// rebuilds that side of the grid table. True unless an error was reported.
bool vCardEntryDelete(adodb::Recordset& table, bool refetch);

// Deletes every contact the table holds on the phone, behind the progress
// window. True when the walk ended normally or by a cancel; False after an
// error or when a phone deletion failed (the phone side has then been
// withdrawn from the grid table).
bool vCardDeleteAllMobileEntries(adodb::Recordset& table);

// Copies the phone side of the source's current row into the target's
// current row, which becomes EntryType 3 (the Outlook side:
// outlook_side_merge.h). Not committed.
void vCardSyncMobileEntry(adodb::Recordset& target, adodb::Recordset& source);

// Moves ContactGridRecordset to the row the contact grid shows as current,
// when the table's current row differs from it in one of the eight shown
// fields. Traps nothing.
void SyncCardGridPosition();
// The first row, in table order, whose eight shown fields equal the grid's
// current row; the table stays where it was when there is none. Traps nothing.
void FindCardGridRecord();

} // namespace vCard
