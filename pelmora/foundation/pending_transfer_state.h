#pragma once
// Pending-transfer lists (Mobile): the counters of the temporary ids given to
// queued entries that do not exist yet on their target. They count for the
// whole run.

#include <cstdint>

struct PendingTransferState {
    int16_t CalendarTempIDCounter = 51;
    int16_t ContactTempIDCounter = 0;
};
