// MOSOutlook: queuing a write for the pending list.

#include "pelmora/outlook/outlook_queue.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/tables/plmadodb.h"

namespace MOSOutlook::detail {

bool writesAtOnce()
{
    return prog().SaveTyp == 1 || prog().TransferRunning;
}

void queueWrite(adodb::Recordset& table, adodb::Recordset& pending, int16_t isNew)
{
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

} // namespace MOSOutlook::detail
