/*
 * Keeps one log object, shared by all callers of trace().
 */
#include "phoneclient/dravick/trace_p.h"

namespace dravick {

CTraceFile& trace()
{
    static CTraceFile file;
    return file;
}

} // namespace dravick
