#pragma once
// Mobile / ATC: deleting one entry from the phone, at once or queued in the
// pending list of its kind by the save mode.

#include "platform/adodb/recordset.h"

namespace Mobile {

// Deletes the phone entry of the table's current row (a calendar or a
// contact row), or queues the deletion. True when it was deleted or queued.
bool RemoveEntryFromMobile(adodb::Recordset& table);

} // namespace Mobile

namespace ATC {

// The work of Mobile::RemoveEntryFromMobile; reports its own errors.
bool ATCRemoveEntryFromMobile(adodb::Recordset& table);

} // namespace ATC
