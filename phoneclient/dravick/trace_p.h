#pragma once
// Dravick's own trace log.

#include "plugins/common/tracefile.h"

namespace dravick {

// Made on its first use rather than when the library is loaded: the
// registry it reads is not ready before the program's own start.
CTraceFile& trace();

} // namespace dravick
