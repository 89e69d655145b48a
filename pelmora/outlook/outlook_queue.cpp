// MOSOutlook: queuing a write for the pending list.

#include "pelmora/outlook/outlook_queue.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/tables/plmadodb.h"

namespace MOSOutlook::detail {

// Chooses between carrying out a change now and leaving it in a pending list. writeOrQueue asks
// writesAtOnce first, then runs just one of its two callbacks; queueWrite does the marking and
// copying for a queued write. Errors from either callback are caught, but only the immediate path
// ends in the transfer log.
bool writesAtOnce()
{
    return prog().SaveTyp == 1 || prog().TransferRunning;
}

void queueWrite(adodb::Recordset& table, adodb::Recordset& pending, int16_t isNew)
{
    // Marked before the copy is made, so that the pending row carries the same marks.
    rowaccess::set(table, "TransferMode", int32_t(1));
    rowaccess::set(table, "PIMNew", isNew != 0);
    rowaccess::set(table, "TransferNew", int32_t(1));
    table.Update();
    if (isCalendarTable(pending))
        PLMADODB::vCalCreateNewRecord(pending);
    else
        PLMADODB::vCardCreateNewRecord(pending);
    if (!PLMADODB::CopyFromRecordset(pending, table))
        vb::Raise(vb::err::InvalidProcedureCall, kModul);
}

vb::Error outlookNotInUse()
{
    return vb::Error(ErrorsCode::AppErrorCode::OutlookNotOpened, lt(714), kModul);
}

bool writeOrQueue(adodb::Recordset& table, int16_t isNew, const QString& proc, const std::function<bool()>& queue,
                  const std::function<void()>& write)
{
    if (!writesAtOnce()) {
        try {
            return queue();
        } catch (...) {
            ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul, proc);
            return false;
        }
    }
    vb::Error error;
    bool result = false;
    try {
        if (!rowaccess::flag(table, "PIM"))
            return false;
        if (!prog().OutlookAvailable) {
            error = outlookNotInUse();
        } else {
            write();
            // Reached only when write returns: a throw leaves False, and its error goes to the log
            // below.
            result = true;
        }
    } catch (...) {
        error = vb::toError(std::current_exception());
    }
    // An item that was there already was changed, whether the row was
    // edited here or carries a change from the phone.
    const bool changed = isNew == 0 || (!table.isEOF() && !table.isBOF() && rowaccess::flag(table, "IsChanged"));
    // A new item logs 529 with IsChanged False or no current row, and 530 with IsChanged True;
    // isNew 0 logs 530 whatever the row holds.
    logTransfer(table, error, changed ? 530 : 529, proc);
    return result;
}

} // namespace MOSOutlook::detail
