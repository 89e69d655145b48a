#pragma once
// The thread's last Windows error code (GetLastError), for the stand-in
// calls that report one this way.

#include <cstdint>

namespace platform {

uint32_t GetLastError();
void SetLastError(uint32_t code);

} // namespace platform
