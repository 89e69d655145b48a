// The image's lock taken by a session, its change count, and the image's
// files that each thread keeps open between its sessions.

#include "platform/rlx/imagelock_p.h"

#include "platform/rlx/rlx.h"
#include "platform/rlx/walklock_p.h"
#include "platform/rlx/writebatch_p.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rlx::detail {

namespace {

// The count's place in the lock file.
constexpr off_t kChangeCountAt = 8;

thread_local KeptImage threadImage;
// The innermost session holding a lock on this thread: the one whose image
// the functions of imagefs_p.h change.
thread_local ImageLock* innermost = nullptr;


// A program that waits for the lock holds this byte of ".lock" (an
// open-file-description lock, apart from the whole-file lock itself) while
// it waits, and nobody takes the lock while another holds the byte: a
// holder that lets go for a waiter does not take it back before the waiter
// had it.
constexpr off_t kPendingByte = 0;

// Once a wait for the lock has gone on this long, it says what it waits for.
constexpr auto kTellAfter = std::chrono::milliseconds(250);

rlx::ImageWaits& waits()
{
    static rlx::ImageWaits w;
    return w;
}

bool lockPendingByte(int lock, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kPendingByte;
    range.l_len = 1;
    int rc;
    while ((rc = ::fcntl(lock, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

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

// ".lock" of the folder `root` is still the file `file`: a lock on a file
// removed or replaced keeps nobody out.
bool lockFileStill(int root, ImageId file)
{
    struct stat st {};
    return ::fstatat(root, ".lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
           && ImageId{st.st_dev, st.st_ino} == file;
}

} // namespace

bool anotherWaitsForLock(int lock)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kPendingByte;
    range.l_len = 1;
    return ::fcntl(lock, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

LockTaken takeLockFile(int lock, bool wait)
{
    if (!anotherWaitsForLock(lock)) {
        if (const int error = tryLock(lock); error != EWOULDBLOCK)
            return error == 0 ? LockTaken::Yes : LockTaken::Failed;
    }
    if (!wait)
        return LockTaken::Busy;
    // Held, or another waits first: this one waits in turn, holding the
    // pending byte once the one before it has let go of it.
    using Clock = std::chrono::steady_clock;
    const rlx::ImageWaits& w = waits();
    const Clock::time_point start = Clock::now();
    bool pending = false;
    bool told = false;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (!pending)
            pending = lockPendingByte(lock, F_WRLCK);
        if (pending) {
            const int error = tryLock(lock);
            if (error != EWOULDBLOCK) {
                lockPendingByte(lock, F_UNLCK);
                return error == 0 ? LockTaken::Yes : LockTaken::Failed;
            }
        }
        const Clock::duration waited = Clock::now() - start;
        if (waited >= w.limit) {
            if (pending)
                lockPendingByte(lock, F_UNLCK);
            return LockTaken::GaveUp;
        }
        if (!told && waited >= kTellAfter && w.told) {
            told = true;
            w.told(QStringLiteral("Waiting for the phone: another program is using it."));
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

LockTaken lockImageAt(int root, Fd& lock, ImageId& file, bool wait)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!lock.valid() && !(lock = openLock(root, &file)).valid())
            return LockTaken::Failed;
        const LockTaken taken = takeLockFile(lock.get(), wait);
        if (taken != LockTaken::Yes)
            return taken;
        if (lockFileStill(root, file))
            return LockTaken::Yes;
        ::flock(lock.get(), LOCK_UN);
        lock = Fd();
    }
    return LockTaken::Failed;
}

namespace {

void childForked()
{
    // The child's copies of its parent's files are closed, which lets go of
    // nothing the parent holds.
    threadImage = KeptImage();
    innermost = nullptr;
    forgetWalkOfParent();
    forgetPendingWritesOfParent();
    forgetSyncHoldOfParent();
}

} // namespace

void forgetParentsImagesInChildren()
{
    static const bool registered = ::pthread_atfork(nullptr, nullptr, childForked) == 0;
    (void)registered;
}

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

ImageLock::ImageLock(const QString& dir, bool ofThread, bool mayRunAgain)
    : m_image(ofThread ? &threadImage : &m_own), m_ofThread(ofThread)
{
    forgetParentsImagesInChildren();
    KeptImage& mine = *m_image;
    if (ofThread && mine.root.valid() && mine.dir == dir && mine.lock.valid()
        && walkHoldsLockBetweenSessions(mine.lock.get())) {
        // Nobody else has taken the lock since the walk's last session. A
        // session that may run again asks whether the lock file was replaced
        // only before it changes anything (one question fewer per file read).
        if (mayRunAgain || lockFileStill(mine.root.get(), mine.lockFile)) {
            m_locked = walkHoldsLock(mine.lock.get());
            m_lockFileUnchecked = mayRunAgain && m_locked;
            m_outer = std::exchange(innermost, this);
            sessionOpened();
            return;
        }
        letGoOfWalkLock();
    }
    const QByteArray path = mine.root.valid() && mine.dir == dir ? mine.path : fsName(dir);
    for (int attempt = 0; attempt < 16 && !m_locked; ++attempt) {
        if (!mine.root.valid() || mine.dir != dir) {
            // The lock the thread's walk holds on the image before goes with it.
            if (ofThread)
                letGoOfWalkLock();
            mine = KeptImage();
            struct stat st {};
            Fd root(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!root.valid() || ::fstat(root.get(), &st) != 0)
                return;
            mine.dir = dir;
            mine.path = path;
            mine.id = ImageId{st.st_dev, st.st_ino};
            mine.root = std::move(root);
        }
        // The count is another file's when ".lock" was made anew: what the
        // thread learnt goes.
        const ImageId lockBefore = mine.lock.valid() ? mine.lockFile : ImageId();
        const LockTaken taken = lockImageAt(mine.root.get(), mine.lock, mine.lockFile, true);
        if (!(mine.lockFile == lockBefore))
            mine.view = 0;
        // The folder the path leads to once the lock is granted: a lock of
        // any other keeps nobody out. (The folder held open keeps its inode
        // from being given to a new one.)
        struct stat st {};
        const bool imageStill = ::stat(path.constData(), &st) == 0 && ImageId{st.st_dev, st.st_ino} == mine.id;
        m_locked = taken == LockTaken::Yes && imageStill;
        if (taken == LockTaken::Yes && !imageStill)
            ::flock(mine.lock.get(), LOCK_UN);
        if (!imageStill) {
            mine.root = Fd();
        } else if (!m_locked) {
            m_gaveUp = taken == LockTaken::GaveUp;
            return;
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
    if (m_lockFileUnchecked) {
        if (!lockFileStill(m_image->root.get(), m_image->lockFile))
            throw LockFileReplaced{};
        m_lockFileUnchecked = false;
    }
    m_changed = true;
    // The thread's own change: what it learnt stands.
    m_image->count = countImageChange(lock());
}

int tryLock(int fd)
{
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0 ? 0 : errno;
}

} // namespace rlx::detail

namespace rlx {

void setImageWaits(const ImageWaits& waits)
{
    detail::waits() = waits;
}

const ImageWaits& imageWaits()
{
    return detail::waits();
}

} // namespace rlx
