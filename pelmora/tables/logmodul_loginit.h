#pragma once
// logModul.LogInit: the fields of the three run-log tables. The table set-up
// calls it once at start-up with the new, unopened log tables.

#include "platform/adodb/recordset.h"

namespace logModul {

// Appends the fields of the calendar log, the contact log and the error log,
// in that order, opening each table after its last field. A failure goes to
// the error handler with "logModul" and "LogInit".
void LogInit(adodb::Recordset& calendarLog, adodb::Recordset& contactLog, adodb::Recordset& errorLog);

} // namespace logModul
