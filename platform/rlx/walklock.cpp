// The image's lock held between the sessions of a walk, by the walking
// thread alone.

#include "platform/rlx/walklock_p.h"

#include "platform/msgbox/msgbox.h"
#include "platform/rlx/imagelock_p.h"
#include "platform/rlx/rlx.h"
#include "platform/system/lockwait.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <sys/file.h>

namespace rlx::detail {

namespace {

// A session ending later than this after the lock was taken lets it go, and
// so does one whose start followed the thread's previous session by more
// than the pause: the lock is never held more than about the two together
// at a time while the calls follow each other.
constexpr int64_t kLongestNs = 18'000'000;
constexpr int64_t kPauseNs = 2'000'000;
// A session that ends while another program waits for the lock lets it go.
// Whether one waits is asked at a session's end once this long has passed
// since the lock was taken or the last ask (not at every session: a walk
// makes thousands a second), so a program that begins to wait has the lock
// after at most this plus one session of the walk.
constexpr int64_t kAskWaitersEveryNs = 1'000'000;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<int64_t (*)()> walkClock{&steadyNs};

int64_t nowNs()
{
    return walkClock.load(std::memory_order_relaxed)();
}

struct Walk {
    int depth = 0;     // ImageWalk objects alive on this thread
    int lock = -1;     // the lock file held between sessions, else -1
    bool owned = false; // a session of the walk holds the lock now
    int64_t takenNs = 0;
    int64_t askedNs = 0; // when the walk last asked whether another waits
    int64_t endedNs = 0; // the end of the walk's last session
    bool paused = false; // the present session followed a pause
};

thread_local Walk walk;

} // namespace

void forgetWalkOfParent()
{
    walk.lock = -1;
    walk.owned = false;
}

bool walkHoldsLockBetweenSessions(int lock)
{
    return walk.depth > 0 && walk.lock == lock && !walk.owned;
}

bool walkHoldsLock(int lock)
{
    if (walk.depth == 0 || walk.lock != lock || walk.owned)
        return false;
    walk.owned = true;
    walk.paused = nowNs() - walk.endedNs > kPauseNs;
    return true;
}

void lockTaken(int lock)
{
    if (walk.depth == 0)
        return;
    walk.lock = lock;
    walk.owned = true;
    walk.takenNs = nowNs();
    // Taking the lock asked whether another waits for it (takeLockFile).
    walk.askedNs = walk.takenNs;
    walk.paused = false;
}

void sessionEnds(int lock)
{
    if (walk.depth == 0 || walk.lock != lock || !walk.owned) {
        ::flock(lock, LOCK_UN);
        return;
    }
    walk.owned = false;
    const int64_t now = nowNs();
    // A program waiting for the lock holds its pending byte: it has the
    // lock before the walk's next call, which waits for that byte. A session
    // that lets go anyway need not ask.
    const bool lettingGo = walk.paused || now - walk.takenNs >= kLongestNs;
    bool waiter = false;
    if (!lettingGo && now - walk.askedNs >= kAskWaitersEveryNs) {
        walk.askedNs = now;
        waiter = anotherWaitsForLock(lock);
    }
    if (lettingGo || waiter) {
        walk.lock = -1;
        ::flock(lock, LOCK_UN);
        return;
    }
    walk.endedNs = now;
}

void setWalkClock(int64_t (*now)())
{
    walkClock.store(now ? now : &steadyNs, std::memory_order_relaxed);
}

void letGoOfWalkLock()
{
    if (walk.lock >= 0 && !walk.owned)
        ::flock(walk.lock, LOCK_UN);
    if (!walk.owned)
        walk.lock = -1;
}

} // namespace rlx::detail

namespace rlx {

ImageWalk::ImageWalk()
{
    // A box shown during a walk waits for a person: the walk lets the lock
    // go first, as another program would otherwise wait as long.
    // So does one that waits for the PIM store, which another program
    // waiting for the phone may hold.
    static const bool letGoBeforeWaits = (msgbox::setBeforeWaiting(&detail::letGoOfWalkLock),
                                          platform::setLetGoBeforeWaiting(&detail::letGoOfWalkLock), true);
    (void)letGoBeforeWaits;
    ++detail::walk.depth;
}

ImageWalk::~ImageWalk()
{
    if (--detail::walk.depth == 0)
        detail::letGoOfWalkLock();
}

} // namespace rlx
