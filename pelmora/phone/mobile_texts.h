#pragma once
// Mobile: the texts the phone writers send, built from the current row of a
// calendar or contact table, and the contact field limits. Every line ends
// with CR LF, the last one included.

#include "platform/adodb/recordset.h"

#include <QString>

namespace Mobile {

// Composing a text only reads the row: it changes no field and leaves no
// edit pending, so a loop that composes the texts of a table and moves on
// leaves every row as it was.

// The vCalendar 1.0 text of a calendar row. Sets the line prefixes; the
// description line carries Text when it is longer than the phone's length
// for the entry's kind (Allgemein::vcalText_Len), else Description, in the
// form the phone gives back (Allgemein::vcalHeldText), coded when the phone
// would not take it as it stands.
QString vCalendarText(const adodb::Recordset& rs);

// Cuts the contact fields of the current row to the phone's limits; not
// committed. A failure goes to the error handler ("Mobile", "vCardLenControl").
void vCardLenControl(adodb::Recordset& rs);

// The vCard text of a contact row, its values in the form the phone gives
// back (Allgemein::vCardHeldValue).
QString vCardText(const adodb::Recordset& rs);

} // namespace Mobile
