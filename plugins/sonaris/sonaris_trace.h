#pragma once
// The ring-tone plug-in's own trace log.

#include "plugins/common/tracefile.h"

namespace sonaris {

CTraceFile& trace();

} // namespace sonaris
