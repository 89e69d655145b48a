// The fork generation, bumped in each forked child.

#include "platform/system/forked.h"

#include <atomic>
#include <pthread.h>

namespace platform {

namespace {

std::atomic<uint64_t> generation{1};

void childForked()
{
    generation.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

uint64_t forkGeneration()
{
    // Registered before anything is remembered with the number: a fork
    // before the first question leaves nothing of the parent's to tell.
    static const bool watching = ::pthread_atfork(nullptr, nullptr, childForked) == 0;
    (void)watching;
    return generation.load(std::memory_order_relaxed);
}

} // namespace platform
