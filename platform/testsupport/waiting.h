#pragma once
// Waiting in a test for what happens later: a notice posted from another
// thread, a state another process writes, a folder a dialog reads.

#include <functional>

namespace testsupport {

// Lets the events of this thread run until `done` holds or `ms` have passed;
// whether `done` held. Between two looks the thread waits for events for
// `pollMs` (longer for a costly look, such as one that runs a program), so
// nothing spins. Without an application object it only sleeps between looks.
bool waitUntil(const std::function<bool()>& done, int ms, int pollMs = 10);

} // namespace testsupport
