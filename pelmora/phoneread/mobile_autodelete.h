#pragma once
// Mobile: the automatic removal of old appointments from the phone after a
// complete calendar read, by the rule the options dialog's removal page
// chooses (every begun appointment, those before a date, or the N earliest),
// narrowed by its kind boxes and its series box.

#include "pelmora/phoneread/phoneread_links.h"
#include "platform/adodb/recordset.h"

namespace Mobile {

// Applies the chosen rule to every row of the calendar table, then counts
// the Outlook rows again and rebinds the calendar grid.
void Delete_Bearbeitung(adodb::Recordset& table);

// Removes the appointment of the table's current row (with its series) from
// the phone when it passes the kind and series boxes of `choices`.
void autodelete_remove(adodb::Recordset& table, const AutoDeleteChoices& choices);

} // namespace Mobile
