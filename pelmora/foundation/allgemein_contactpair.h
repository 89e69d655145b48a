#pragma once
// The contact pair merge of an automatic sync and the question before an
// entry is deleted (module Allgemein).

#include "pelmora/foundation/contact_data_fields.h"
#include "platform/adodb/recordset.h"

#include <array>
#include <cstdint>

namespace Allgemein {

// Each contact row fills its empty fields (FirstName to URL; Null counts as
// neither empty nor filled) from the other; a row that received a value its
// side keeps something of is marked for transfer by its EntryType (1
// Outlook, 2 phone); a value the phone or the store gives back empty
// (Allgemein::vCardHeldValue, vCardStoredValue) is filled in unmarked. Every
// Outlook-only row of the two gets its Outlook copy fields refreshed. Both
// rows are saved and both tables committed; then `table`'s row and
// afterwards `row`'s is handed to the writer its TransferNew names (1
// Outlook, 2 phone) and unmarked. A marked row with no writers installed
// (prog().ContactWriters) raises error 91 and keeps its mark. Traps nothing.
void vCardMergePair(adodb::Recordset& table, adodb::Recordset& row);

// A contact row's values as read in place on its current row: the merged
// fields (ContactData order), then EntryType.
using ContactPairValues = std::array<const vb::Variant*, ContactData::kCount + 1>;

// vCardMergePair for rows whose values the caller has just read in place,
// neither row moved nor written since. Where those reads may not stand for
// the rows (one recordset for both, or either in an edit) the values are
// looked up again. The same rows, marks and writes as vCardMergePair.
void vCardMergePair(adodb::Recordset& table, const ContactPairValues& tableValues, adodb::Recordset& row,
                    const ContactPairValues& rowValues);

// Asks whether the current entry of `table` (kind 1 calendar, any other
// contact) may be deleted, naming it and the sides it leaves; `staysInPIM`
// and `staysOnMobile` say whether it remains in Outlook and on the phone.
// Any answer but OK sets DeleteCancelFlag. Traps nothing: an error sets
// DeleteCancelFlag too, so that no deletion follows, and reaches the caller.
void ConfirmEntryDelete(adodb::Recordset& table, int16_t kind, int16_t staysInPIM, int16_t staysOnMobile);

} // namespace Allgemein
