/*
 * Holds one callback for the whole process: a later set replaces it, and while it is null the call
 * does nothing.
 */
#include "platform/system/lockwait.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<void (*)()> letGoFirst{nullptr};
} // namespace

void setLetGoBeforeWaiting(void (*letGo)())
{
    letGoFirst.store(letGo, std::memory_order_release);
}

void letGoBeforeWaiting()
{
    if (void (*letGo)() = letGoFirst.load(std::memory_order_acquire))
        letGo();
}

} // namespace platform
