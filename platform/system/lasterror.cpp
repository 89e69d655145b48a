/*
 * Keeps one error code per thread, 0 until that thread sets one.
 */
#include "platform/system/lasterror.h"

namespace platform {

namespace {
thread_local uint32_t lastError = 0;
}

uint32_t GetLastError()
{
    return lastError;
}

void SetLastError(uint32_t code)
{
    lastError = code;
}

} // namespace platform
