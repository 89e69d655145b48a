// The image's lock taken by a session, its change count, and the image's
// files that each thread keeps open between its sessions.

#include "platform/rlx/imagelock_p.h"

#include "platform/rlx/walklock_p.h"
#include "platform/rlx/writebatch_p.h"
#include "platform/system/forked.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rlx::detail {

namespace {

// The count's place in the lock file.
constexpr off_t kChangeCountAt = 8;

thread_local KeptImage threadImage;
// The innermost session holding a lock on this thread: the one whose image
// the functions of imagefs_p.h change.
thread_local ImageLock* innermost = nullptr;


// The lock file ".lock" of the folder `root`, made when missing; invalid
// when it can't be opened or is not a regular file.
Fd openLock(int root, ImageId* file)
{
    struct stat st {};
    Fd lock(::openat(root, ".lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!lock.valid() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fd();
    *file = ImageId{st.st_dev, st.st_ino};
    return lock;
}

// ".lock" is still the file the lock is open as: a lock on a file removed
// or replaced keeps nobody out.
bool lockFileStill(const KeptImage& image)
{
    struct stat st {};
    return ::fstatat(image.root.get(), ".lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
           && ImageId{st.st_dev, st.st_ino} == image.lockFile;
}

} // namespace

uint64_t readChangeCount(int lock)
{
    uint64_t count = 0;
    if (::pread(lock, &count, sizeof count, kChangeCountAt) != static_cast<ssize_t>(sizeof count))
        count = 0;
    return count;
}

uint64_t countImageChange(int lock)
{
    // The lock file is open for writing: only a full disk refuses the count
    // (its first write), and then the change it counts fails too.
    const uint64_t count = readChangeCount(lock) + 1;
    const ssize_t written = ::pwrite(lock, &count, sizeof count, kChangeCountAt);
    return written == static_cast<ssize_t>(sizeof count) ? count : count - 1;
}

void noteImageChange()
{
    if (innermost)
        innermost->changing();
}

ImageLock::ImageLock(const QString& dir, bool ofThread)
    : m_image(ofThread ? &threadImage : &m_own), m_ofThread(ofThread)
{
    KeptImage& mine = *m_image;
    const bool same = mine.root.valid() && mine.process == platform::forkGeneration() && mine.dir == dir;
    if (ofThread && same && mine.lock.valid() && walkHoldsLockBetweenSessions(mine.lock.get())) {
        // Nobody else has taken the lock since the walk's last session.
        if (lockFileStill(mine)) {
            m_locked = walkHoldsLock(mine.lock.get());
            m_outer = std::exchange(innermost, this);
            sessionOpened();
            return;
        }
        letGoOfWalkLock();
    }
    const QByteArray path = fsName(dir);
    for (int attempt = 0; attempt < 16 && !m_locked; ++attempt) {
        if (!mine.root.valid() || mine.process != platform::forkGeneration() || mine.dir != dir) {
            // The lock the thread's walk holds on the image before goes with it.
            if (ofThread)
                letGoOfWalkLock();
            mine = KeptImage();
            struct stat st {};
            Fd root(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!root.valid() || ::fstat(root.get(), &st) != 0)
                return;
            mine.process = platform::forkGeneration();
            mine.dir = dir;
            mine.id = ImageId{st.st_dev, st.st_ino};
            mine.root = std::move(root);
        }
        if (!mine.lock.valid()) {
            mine.view = 0;
            if (!(mine.lock = openLock(mine.root.get(), &mine.lockFile)).valid())
                return;
        }
        int taken = 0;
        while ((taken = ::flock(mine.lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (taken != 0)
            return;
        // The folder the path leads to and the file ".lock" is once the lock
        // is granted: a lock of any other keeps nobody out. (The folder held
        // open keeps its inode from being given to a new one.)
        struct stat st {};
        const bool imageStill = ::stat(path.constData(), &st) == 0 && ImageId{st.st_dev, st.st_ino} == mine.id;
        m_locked = imageStill && lockFileStill(mine);
        if (!m_locked) {
            ::flock(mine.lock.get(), LOCK_UN);
            (imageStill ? mine.lock : mine.root) = Fd();
        }
    }
    if (!m_locked)
        return;
    if (ofThread)
        lockTaken(mine.lock.get());
    // Anyone else's change has moved the count since the thread's last
    // session: what it learnt of the image goes.
    if (const uint64_t count = readChangeCount(mine.lock.get()); mine.view == 0 || count != mine.count) {
        static std::atomic<uint64_t> views{0};
        mine.view = ++views;
        mine.count = count;
    }
    mine.kept = KeptInHold();
    m_outer = std::exchange(innermost, this);
    sessionOpened();
}

ImageLock::~ImageLock()
{
    if (!m_locked)
        return;
    innermost = m_outer;
    sessionClosed();
    if (m_ofThread)
        sessionEnds(lock());
    else
        ::flock(lock(), LOCK_UN);
}

void ImageLock::changing()
{
    if (m_changed || !m_locked)
        return;
    m_changed = true;
    // The thread's own change: what it learnt stands.
    m_image->count = countImageChange(lock());
}

} // namespace rlx::detail
