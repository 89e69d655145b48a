// The image's lock kept a moment past a session, and the helper thread that
// lets it go. A session's start and end touch only the thread's own state;
// the helper looks at it every moment while some thread holds a lock.

#include "platform/rlx/keptlock_p.h"

#include "platform/system/fd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <vector>

namespace rlx::detail {

namespace {

using platform::Fd;

// How long a thread may go without a session before its lock is let go,
// and how long it may keep it at most.
constexpr int64_t kIdleNs = 2'000'000;
constexpr int64_t kLongestNs = 20'000'000;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum State : int {
    Free,      // the thread holds no lock through this
    Owned,     // a session of the thread holds it
    Held,      // kept past the thread's last session
    Releasing, // the helper is letting it go (under the keeper's mutex)
};

// One thread's kept lock. `lock`, `own` and `sinceNs` change only while
// the state is not Held, so the helper, which acts on Held alone, never
// sees them change.
struct Kept {
    std::atomic<int> state{Free};
    std::atomic<int64_t> idleNs{0}; // when the thread's last session ended
    int lock = -1;                  // the thread's descriptor of the lock file
    Fd own;                         // the same open file, for the helper
    int64_t sinceNs = 0;            // when the lock was taken
};

struct Keeper {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Kept*> threads;
    std::atomic<bool> helperStarted{false};
    std::atomic<bool> helperAsleep{false}; // waits for a lock to be kept
};

Keeper& keeper()
{
    // Never destroyed: the helper runs until the process ends.
    static Keeper* k = new Keeper;
    return *k;
}

// Lets go of a kept lock; with the keeper's mutex held.
void letGo(Kept& kept)
{
    int expected = Held;
    if (kept.state.compare_exchange_strong(expected, Releasing)) {
        ::flock(kept.own.get(), LOCK_UN);
        kept.state.store(Free);
    }
}

// Whether some thread holds a lock through this; lets go of those kept
// longer than a moment past their session. With the keeper's mutex held.
bool lookAtThreads(Keeper& k)
{
    bool busy = false;
    const int64_t now = nowNs();
    for (Kept* kept : k.threads) {
        const int state = kept->state.load();
        if (state == Held && now - kept->idleNs.load() >= kIdleNs)
            letGo(*kept);
        busy = busy || kept->state.load() != Free;
    }
    return busy;
}

void helper()
{
    Keeper& k = keeper();
    std::unique_lock guard(k.mutex);
    for (;;) {
        if (lookAtThreads(k)) {
            k.wake.wait_for(guard, std::chrono::nanoseconds(kIdleNs));
            continue;
        }
        // Asleep only once no lock was kept meanwhile: a thread that keeps
        // one after this either sees the helper asleep and wakes it, or is
        // seen by the look that follows.
        k.helperAsleep = true;
        if (lookAtThreads(k)) {
            k.helperAsleep = false;
            continue;
        }
        k.wake.wait(guard, [&] { return !k.helperAsleep.load(); });
    }
}

// This thread's entry, known to the helper while the thread lives.
struct ThreadKept {
    Kept kept;
    ThreadKept()
    {
        const std::lock_guard guard(keeper().mutex);
        keeper().threads.push_back(&kept);
    }
    ~ThreadKept()
    {
        Keeper& k = keeper();
        const std::lock_guard guard(k.mutex);
        letGo(kept);
        std::erase(k.threads, &kept);
    }
    ThreadKept(const ThreadKept&) = delete;
    ThreadKept& operator=(const ThreadKept&) = delete;
};

Kept& thisThread()
{
    thread_local ThreadKept mine;
    return mine.kept;
}

} // namespace

bool lockStillHeld(int lock)
{
    Kept& kept = thisThread();
    if (kept.lock != lock)
        return false;
    int expected = Held;
    if (kept.state.compare_exchange_strong(expected, Owned))
        return true;
    // The helper is letting it go: done once its mutex is free.
    if (expected == Releasing) {
        const std::lock_guard guard(keeper().mutex);
    }
    return false;
}

void lockTaken(int lock)
{
    Kept& kept = thisThread();
    if (kept.lock != lock || !kept.own.valid()) {
        kept.own = Fd(::fcntl(lock, F_DUPFD_CLOEXEC, 0));
        kept.lock = kept.own.valid() ? lock : -1;
    }
    kept.sinceNs = nowNs();
    kept.state.store(Owned);
}

bool keepLockAfterSession(int lock)
{
    Kept& kept = thisThread();
    const int64_t now = nowNs();
    if (kept.state.load() != Owned || kept.lock != lock || now - kept.sinceNs >= kLongestNs) {
        kept.state.store(Free);
        return false;
    }
    kept.idleNs.store(now);
    kept.state.store(Held);
    Keeper& k = keeper();
    if (k.helperAsleep.load() || !k.helperStarted.load()) {
        const std::lock_guard guard(k.mutex);
        if (!k.helperStarted) {
            std::thread(helper).detach();
            k.helperStarted = true;
        }
        k.helperAsleep = false;
        k.wake.notify_one();
    }
    return true;
}

void letGoOfKeptLock()
{
    Kept& kept = thisThread();
    const std::lock_guard guard(keeper().mutex);
    letGo(kept);
    kept.state.store(Free);
    kept.own = Fd();
    kept.lock = -1;
}

} // namespace rlx::detail
