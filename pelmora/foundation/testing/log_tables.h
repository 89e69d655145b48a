#pragma once
// Test helper: the program's three log tables made new in memory and set up
// as the log keeps them, the database taken as there.

#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "platform/adodb/recordset.h"

#include <memory>

namespace testsupport {

inline void useNewLogTables()
{
    ProgramState& p = prog();
    p.ADOAvailable = -1;
    p.CalendarLogRecordset = std::make_shared<adodb::Recordset>();
    p.ContactLogRecordset = std::make_shared<adodb::Recordset>();
    p.ErrorLogRecordset = std::make_shared<adodb::Recordset>();
    logModul::LogInit(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);
}

} // namespace testsupport
