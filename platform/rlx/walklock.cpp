// The image's lock held between the sessions of a walk, by the walking
// thread alone.

#include "platform/rlx/walklock_p.h"

#include "platform/msgbox/msgbox.h"
#include "platform/rlx/rlx.h"
#include "platform/system/forked.h"
#include "platform/system/lockwait.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace rlx::detail {

namespace {

// A session ending later than this after the lock was taken lets it go, and
// so does one whose start followed the thread's previous session by more
// than the pause: the lock is never held more than about the two together
// at a time while the calls follow each other. A walk that lets the lock go
// with another program waiting stands aside until that program has it, for
// this long at most.
constexpr int64_t kLongestNs = 18'000'000;
constexpr int64_t kPauseNs = 2'000'000;
constexpr auto kStandAsideAtMost = std::chrono::milliseconds(20);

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
    uint64_t process = 0; // the fork generation of the process that took the lock
    int lock = -1;     // the lock file held between sessions, else -1
    bool owned = false; // a session of the walk holds the lock now
    int64_t takenNs = 0;
    int64_t endedNs = 0; // the end of the walk's last session
    bool paused = false; // the present session followed a pause
};

thread_local Walk walk;

// How the kernel lists the lock of `lock`'s file: whether a request waits
// for it, and whether anyone holds it. Both where that cannot be told.
struct Listed {
    bool waiting = false;
    bool held = false;
};

Listed listed(int lock)
{
    struct stat st {};
    if (::fstat(lock, &st) != 0)
        return {true, true};
    // "<n>: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", and
    // for a request not yet granted "<n>: -> FLOCK ...".
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {true, true};
    std::string text;
    char buffer[8192];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(fd);
    if (got < 0)
        return {true, true};
    Listed seen;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        if (line.find(file) != std::string_view::npos)
            (line.find(" -> ") != std::string_view::npos ? seen.waiting : seen.held) = true;
        at = end + 1;
    }
    return seen;
}

// Forgets a hold that a process forked from this one inherited: the lock
// belongs to the open file the parent shares, so the child must neither use
// nor let go of it.
void forgetInheritedHold()
{
    if (walk.lock >= 0 && walk.process != platform::forkGeneration()) {
        walk.lock = -1;
        walk.owned = false;
    }
}

} // namespace

bool walkHoldsLockBetweenSessions(int lock)
{
    forgetInheritedHold();
    return walk.depth > 0 && walk.lock == lock && !walk.owned;
}

bool walkHoldsLock(int lock)
{
    forgetInheritedHold();
    if (walk.depth == 0 || walk.lock != lock || walk.owned)
        return false;
    walk.owned = true;
    walk.paused = nowNs() - walk.endedNs > kPauseNs;
    return true;
}

void lockTaken(int lock)
{
    forgetInheritedHold();
    if (walk.depth == 0)
        return;
    walk.process = platform::forkGeneration();
    walk.lock = lock;
    walk.owned = true;
    walk.takenNs = nowNs();
    walk.paused = false;
}

void sessionEnds(int lock)
{
    forgetInheritedHold();
    if (walk.depth == 0 || walk.lock != lock || !walk.owned) {
        ::flock(lock, LOCK_UN);
        return;
    }
    walk.owned = false;
    const int64_t now = nowNs();
    if (walk.paused || now - walk.takenNs >= kLongestNs) {
        // A program waiting for the lock is woken as it is let go, but the
        // walk's next call would take it again before that program runs:
        // the walk stands aside until it has the lock when one waits (told
        // while the lock is still held, as the kernel lists a waiter until it
        // wakes it).
        const bool standAside = !walk.paused && listed(lock).waiting;
        walk.lock = -1;
        ::flock(lock, LOCK_UN);
        const auto until = std::chrono::steady_clock::now() + kStandAsideAtMost;
        while (standAside && !listed(lock).held && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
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
    forgetInheritedHold();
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
