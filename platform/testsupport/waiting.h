#pragma once
// Waiting in a test for what happens later: a notice posted from another
// thread, a state another process writes, a folder a dialog reads.

#include <functional>

namespace testsupport {

// How long a test waits for what should come (a window shown, a file
// written, a process ended): long enough that only a fault runs it out,
// never a busy machine.
inline constexpr int kLongWaitMs = 60000;

// Lets the events of this thread run until `done` holds or `ms` have passed;
// whether `done` held. Between two looks the thread waits for events for
// `pollMs` (longer for a costly look, such as one that runs a program), so
// nothing spins. Without an application object it only sleeps between looks.
bool waitUntil(const std::function<bool()>& done, int ms = kLongWaitMs, int pollMs = 10);

// Lets the events of this thread run until a timer of `ms`, started now, has
// fired: every timer of this thread due no later, such as one the code under
// test started for `ms` while handling an event just before, has fired too.
// For a check that something a timer would do did not happen.
void letTimersRun(int ms);

} // namespace testsupport
