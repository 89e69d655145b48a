// Mobile: what both phone writers share: their transfer-log rows and the
// clean-up of a row after a failed step.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/phone_writers.h"

namespace Mobile {

void LogPhoneTransfer(adodb::Recordset& table, const vb::Error& error, int action, const QString& proc)
{
    ProgramState& p = prog();
    logModul::LogEntryTransfer(table, error, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                               p.TransferStartText, p.TransferEndText, p.LanguageTexts[action],
                               QStringLiteral("Mobile"), QStringLiteral("Mobile"), proc);
}

void LogFailedPhoneWrite(adodb::Recordset& table, const vb::Error& error, const QString& modul,
                         const QString& proc, const QString& writer, bool overExisting)
{
    const ProgramState& p = prog();
    if (p.TransferRunning == 0 && p.AutoSyncRunning == 0) {
        // A single write: the error routine tells the user, as before any list.
        ErrorsCode::ErrorHandler(error, modul, proc);
        return;
    }
    ErrorsCode::TransferFailed(error, modul, proc);
    vb::Error logged = error;
    const QString meaning = ErrorsCode::ErrorHandlerText(error.Number, modul);
    if (!meaning.isEmpty())
        logged.Description = meaning + QLatin1Char(' ') + error.Description;
    LogPhoneTransfer(table, logged, writeActionText(table, overExisting), writer);
}

int writeActionText(const adodb::Recordset& table, bool overExisting)
{
    return overExisting || rowaccess::flag(table, "IsChanged") ? 530 : 529;
}

} // namespace Mobile

namespace Mobile {

void dropPendingEdit(adodb::Recordset& table) noexcept
{
    try {
        if (table.EditMode() != adodb::adEditNone)
            table.CancelUpdate();
    } catch (...) {
    }
}

} // namespace Mobile
