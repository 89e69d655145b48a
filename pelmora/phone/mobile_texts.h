#pragma once
// Mobile: the texts the phone writers send, built from the current row of a
// calendar or contact table, and the contact field limits. Every line ends
// with CR LF, the last one included.

#include "platform/adodb/recordset.h"

#include <QString>

namespace Mobile {

// The vCalendar 1.0 text of a calendar row. Sets the line prefixes and cuts
// Text to the phone's length for the entry's kind (the row keeps its full
// Description); the cut is not committed.
QString vCalendarText(adodb::Recordset& rs);

// Cuts the contact fields of the current row to the phone's limits; not
// committed. A failure goes to the error handler ("Mobile", "vCardLenControl").
void vCardLenControl(adodb::Recordset& rs);

// The vCard text of a contact row, after the field limits.
QString vCardText(adodb::Recordset& rs);

} // namespace Mobile
