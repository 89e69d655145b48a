#pragma once
// MOSOutlook: what the writers and the removal do when changes are not
// written at once: the row is marked and copied into the pending list of its
// kind for Save or Transfer to carry out.

#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"

#include <cstdint>
#include <functional>

namespace MOSOutlook::detail {

// Whether a change is written at once: saving at once (SaveTyp 1) or a
// pending list being carried out.
bool writesAtOnce();

// Marks the current row as a queued write to Outlook (TransferMode 1,
// TransferNew 1, PIMNew), commits it and appends its copy to `pending`.
void queueWrite(adodb::Recordset& table, adodb::Recordset& pending, int16_t isNew);

// The error logged for a write or a deletion that found Outlook not in use.
vb::Error outlookNotInUse();

// The frame of both writers. Not at once: `queue` (an error is reported with
// `proc`). At once: a row not meant for Outlook (PIM False) is no transfer
// and gives False without a log row; otherwise `write` runs while Outlook is
// in use, and the transfer is logged ("created" for a new item of a row not
// edited, else "changed") with what failed, if anything. The result of the
// path taken.
bool writeOrQueue(adodb::Recordset& table, int16_t isNew, const QString& proc, const std::function<bool()>& queue,
                  const std::function<void()>& write);

} // namespace MOSOutlook::detail
