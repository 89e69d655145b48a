#pragma once
// Telling a process forked from this one (without exec) from the one that
// remembered something: a lock held, files opened for its own use. The
// child shares the parent's open files and their locks, so what the parent
// remembered about them is not the child's to use or let go of.

#include <cstdint>

namespace platform {

// A number that stays the same for the life of this process and differs in
// every process forked from it (and in theirs): a value remembered with
// some state and unequal to the present one says that the state was the
// parent's. Never 0, which can stand for "nothing remembered". Asking costs
// no system call.
uint64_t forkGeneration();

} // namespace platform
