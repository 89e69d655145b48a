#pragma once
// Two programs that each keep a lock while they wait for the other's would
// wait on each other until one gives up. So a program lets go of the locks
// it keeps only for its own speed (the phone image's, kept by a walk between
// its calls) before it waits for another program's lock (the PIM store's):
// the layer that keeps such a lock sets what lets it go, and the layer that
// waits calls it first.

namespace platform {

void setLetGoBeforeWaiting(void (*letGo)());
// Lets go of those locks held by this thread, if any.
void letGoBeforeWaiting();

} // namespace platform
