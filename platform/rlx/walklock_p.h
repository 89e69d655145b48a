#pragma once
// The image's lock held between the sessions of a walk (rlx::ImageWalk). A
// walk over many entries makes several calls per entry, each a session of
// its own; while the thread's calls follow each other, its next session
// finds the lock still taken and need not take it again. The lock is let go
// at a session's end once it has been held for a while, when the calls stop
// following each other or another program waits for it (imagelock_p.h;
// asked about once a millisecond), and at the walk's end: no other thread or
// timer is involved, so nothing else holds it.

#include <cstdint>

namespace rlx::detail {

// At the start of a session of this thread on its own lock file `lock`:
// true when the thread's walk still holds the lock (it then stays held for
// this session).
bool walkHoldsLock(int lock);
// Whether the thread's walk holds `lock` between two sessions now: the
// session about to start follows one of the same hold, and nobody else has
// changed the image since (every writer takes the lock).
bool walkHoldsLockBetweenSessions(int lock);
// At the start of a session that took `lock` itself.
void lockTaken(int lock);
// At the end of a session of this thread holding its own lock file
// `lock`: the thread's walk keeps the lock for its next session, or it is
// let go now.
void sessionEnds(int lock);
// Lets go of the lock this thread's walk holds, if any (before its lock
// file is closed or another is opened, before a flush waits for it, before a
// box waits for its answer, and before the thread waits for the PIM store).
void letGoOfWalkLock();
// In a forked child: the parent's walk holds the lock of an open file the
// child shares, which the child must neither use nor let go of.
void forgetWalkOfParent();
// The monotonic clock in nanoseconds that bounds a walk's holds (tests set
// their own; null puts the steady clock back).
void setWalkClock(int64_t (*now)());

} // namespace rlx::detail
