#pragma once
// vCard: one line of the contact snapshot MobFile.txt read back into a row.
//
// A line holds 18 TAB-separated fields: 0 MobileID, 1 UID, 2 Mobile ("0"/"1"),
// 3 PIM ("0"/"1"), 4 LastName, 5 FirstName, 6 Company, 7 Phone, 8 Street,
// 9 ZipCode, 10 City, 11 Categories ("0"/"1"), 12 PhoneWork, 13 PhoneMobile,
// 14 Fax, 15 eMail, 16 Country, 17 URL.

#include "pelmora/foundation/contact_snapshot.h"
#include "platform/adodb/recordset.h"

#include <QString>

#include <cstdint>

namespace vCard {

// Fills the current row of a contact table from line `line` of the
// snapshot: Mobile True, EntryType 3, then every non-empty field but 2 and
// 3. Nothing is committed; errors (a line outside the snapshot raises 9)
// pass to the caller.
void vCardFromMobFileLine(adodb::Recordset& table, const Allgemein::ContactSnapshot& mobFileFields, int16_t& line);

} // namespace vCard
