#pragma once
// logModul: the run log. Three in-memory tables hold, for this run only,
// every transferred calendar entry and contact and every reported error;
// with them go the pending-failure flag, the counters and the time texts
// that the sync summary shows (members of ProgramState).

#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"

#include <QString>

#include <cstdint>

namespace logModul {

// Appends the fields of the calendar log, the contact log and the error log,
// in that order, opening each table after its last field. A failure goes to
// the error handler with "logModul" and "LogInit".
void LogInit(adodb::Recordset& calendarLog, adodb::Recordset& contactLog, adodb::Recordset& errorLog);

// Logs one transfer of the entry table's current row (a calendar row when
// its fourth field is StartDate, else a contact row) with the caller's
// error (number 0 for success), updates the flag, the counter and the time
// texts, and outside silent runs, pending-list transfers and automatic syncs
// warns of a failure in a box. It runs in the callers' error exits, so it
// lets nothing escape: a failure of its own is reported with "logModul" and
// "LogEntryTransfer".
void LogEntryTransfer(adodb::Recordset& table, const vb::Error& error, int16_t& LogPendingFlag,
                      int32_t& TransferErrorCount, QString& TransferDateText, QString& TransferStartText,
                      QString& TransferEndText, const QString& action, const QString& transfer,
                      const QString& modul, const QString& proc) noexcept;

// Appends a row for `error` to the error log when table support is
// available, with `text` and the error's description on one line, and
// counts it (up to 32767). Every failing step is skipped; it never reports.
void LogErrorRecord(const vb::Error& error, const QString& text, int16_t& ProgramErrorCount,
                    const QString& modul, const QString& proc) noexcept;

// What the log asks of the detail log window: show the new rows. The window
// provides it; without it the step is left out.
class LogViews {
public:
    virtual ~LogViews() = default;
    // Binds the calendar log to logAuflistung and the contact log to logContact again.
    virtual void rebindTransferLogs(adodb::Recordset& calendarLog, adodb::Recordset& contactLog) = 0;
    // Binds the error log to GridEXPLMFehler again.
    virtual void rebindErrorLog(adodb::Recordset& errorLog) = 0;
};
void setLogViews(LogViews* views);
LogViews* logViews();

} // namespace logModul
