#pragma once
// MOSOutlook: what the writers and the removal do when changes are not
// written at once: the row is marked and copied into the pending list of its
// kind for Save or Transfer to carry out.

#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"

#include <cstdint>

namespace MOSOutlook::detail {

// Whether a change is written at once: saving at once (SaveTyp 1) or a
// pending list being carried out.
bool writesAtOnce();

// Marks the current row as a queued write to Outlook (TransferMode 1,
// TransferNew 1, PIMNew), commits it and appends its copy to `pending`.
void queueWrite(adodb::Recordset& table, adodb::Recordset& pending, int16_t isNew);

// The error logged for a write or a deletion that found Outlook not in use.
vb::Error outlookNotInUse();

} // namespace MOSOutlook::detail
