#pragma once
// The image's lock kept a moment past a session. A walk over many entries
// makes several calls per entry, each a session of its own; the thread's
// next session, which then follows at once, finds the lock still taken and
// need not take it again. A helper thread lets the lock go once the thread
// has opened no session for a moment, and a thread that has held it for a
// while lets it go at its next session's end, so that other programs and
// threads wait no longer than that for it.

namespace rlx::detail {

// At the start of a session of this thread on its kept lock file `lock`:
// true when the lock is still held since the thread's last session (it then
// stays held for this one).
bool lockStillHeld(int lock);
// At the start of a session that took `lock` itself.
void lockTaken(int lock);
// At the end of a session of this thread holding `lock`: keeps the lock for
// the thread's next session; false when it is to be let go now (the caller
// unlocks it).
bool keepLockAfterSession(int lock);
// Lets go of the lock this thread keeps, if any (before its lock file is
// closed or another is opened, and before a flush waits for the lock).
void letGoOfKeptLock();

} // namespace rlx::detail
