#pragma once
// The Outlook side of a staged row merged into the row that already holds
// the phone side (vCal, vCard): the Outlook link and the Outlook-side fields
// are copied, the row becomes held on both sides, nothing is committed.

#include "platform/adodb/recordset.h"

namespace vCal {
// UID, PIMText, PIM, then PIMNew; EntryType 3. Errors are reported ("vCal",
// "vCalSyncOutlookEntry").
void vCalSyncOutlookEntry(adodb::Recordset& target, adodb::Recordset& source);
} // namespace vCal

namespace vCard {
// UID, PIM, then the PIM copies of the names, company, address, numbers,
// e-mail and web address; EntryType 3. Errors are reported ("vCard",
// "vCardSyncOutlookEntry").
void vCardSyncOutlookEntry(adodb::Recordset& target, adodb::Recordset& source);
} // namespace vCard
