// The image's folder and lock file, held open per thread between sessions.

#include "platform/rlx/imagehandles_p.h"

#include "platform/rlx/walklock_p.h"
#include "platform/system/forked.h"
#include "platform/system/regular_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace rlx::detail {

namespace {

// This thread's handles of the image it used last. Stale once the path
// leads to another folder (another device and inode; the folder held open
// keeps its inode from being given to a new one) or another file stands at
// ".lock" (looked at unless the folder's entries are as last seen).
struct ThreadImage {
    // The process that opened them: a process forked from it shares their
    // open files, the lock's included, and opens its own (its fork
    // generation).
    uint64_t process = 0;
    QString dir;
    dev_t device = 0;
    ino_t inode = 0;
    Fd root;
    dev_t lockDevice = 0;
    ino_t lockInode = 0;
    Fd lock;
    // The staging folder as the last session left it without leftovers.
    // Stale once anyone changes the folder: every writer of this system
    // sets a new change mark in the lock file first, and another program's
    // change moves the folder's identity (made, removed, or its times; seen
    // by the first session after the walk took the lock).
    std::optional<StagingSeen> clean;
    // The folder as last seen, and whether it had settled then; what was
    // learnt of its entries holds while it is the same.
    platform::FileIdentity folder;
    bool still = false;
    bool noPlanFile = false;
    // The last session checked the handles with the thread's walk holding
    // the lock, and what it found of the folder's entries: while the walk
    // holds it on, nobody else changes the image, so the sessions after it
    // need not look again (the walk lets the lock go every few ms, and the
    // first session after that checks anew).
    bool checkedInHold = false;
    bool entriesUnchangedInHold = false;
};

thread_local ThreadImage threadImage;

// Whether the image folder `st` has the entries `mine` last saw; `mine`
// then knows the folder as it is now.
bool sameEntries(ThreadImage& mine, const struct stat& st)
{
    const platform::FileIdentity folder = platform::fileIdentity(st);
    if (mine.still && folder == mine.folder)
        return true;
    mine.folder = folder;
    mine.still = platform::settled(folder);
    mine.noPlanFile = false;
    return false;
}

// The lock file `.lock` of the folder `root`, made when missing; invalid
// when it can't be opened or is not a regular file.
Fd openLock(int root, struct stat* st)
{
    Fd lock(::openat(root, ".lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!lock.valid() || ::fstat(lock.get(), st) != 0 || !S_ISREG(st->st_mode))
        return Fd();
    return lock;
}

} // namespace

bool StagingSeen::operator==(const StagingSeen& other) const
{
    return mark == other.mark && folder == other.folder;
}

ImageHandles::ImageHandles(const QString& dir, bool ofThread)
{
    const QByteArray path = fsName(dir);
    ThreadImage& mine = threadImage;
    const bool thread = ofThread && mine.root.valid() && mine.process == platform::forkGeneration() && mine.dir == dir;
    const bool inHold = thread && mine.lock.valid() && walkHoldsLockBetweenSessions(mine.lock.get());
    if (inHold && mine.checkedInHold) {
        m_root = mine.root.get();
        m_id = ImageId{mine.device, mine.inode};
        m_ofThread = true;
        m_entriesUnchanged = mine.entriesUnchangedInHold;
        m_lock = mine.lock.get();
        return;
    }
    mine.checkedInHold = false;
    struct stat st {};
    if (thread && ::stat(path.constData(), &st) == 0 && st.st_dev == mine.device && st.st_ino == mine.inode) {
        m_root = mine.root.get();
        m_entriesUnchanged = sameEntries(mine, st);
    } else {
        Fd root(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid() || ::fstat(root.get(), &st) != 0)
            return;
        if (ofThread) {
            // The lock the thread's walk holds on the image it used before goes
            // with it.
            letGoOfWalkLock();
            mine = ThreadImage();
            mine.process = platform::forkGeneration();
            mine.dir = dir;
            mine.device = st.st_dev;
            mine.inode = st.st_ino;
            mine.root = std::move(root);
            sameEntries(mine, st);
            m_root = mine.root.get();
        } else {
            m_ownRoot = std::move(root);
            m_root = m_ownRoot.get();
        }
    }
    m_id = ImageId{st.st_dev, st.st_ino};
    m_ofThread = ofThread;
    if (!ofThread) {
        m_ownLock = openLock(m_root, &st);
        m_lock = m_ownLock.get();
        return;
    }
    // The thread's lock file while it is still the one at its name: a lock
    // taken on another would not keep other processes out. Another file at
    // that name would have changed the folder's entries.
    if (mine.lock.valid()
        && (m_entriesUnchanged
            || (::fstatat(m_root, ".lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                && st.st_dev == mine.lockDevice && st.st_ino == mine.lockInode))) {
        m_lock = mine.lock.get();
        mine.checkedInHold = inHold;
        mine.entriesUnchangedInHold = m_entriesUnchanged;
        return;
    }
    letGoOfWalkLock();
    mine.lock = openLock(m_root, &st);
    mine.lockDevice = st.st_dev;
    mine.lockInode = st.st_ino;
    mine.clean.reset();
    m_lock = mine.lock.get();
}

bool ImageHandles::knownWithoutPlanFile() const
{
    return m_ofThread && m_entriesUnchanged && threadImage.noPlanFile;
}

void ImageHandles::noPlanFile()
{
    if (m_ofThread && threadImage.still)
        threadImage.noPlanFile = true;
}

StagingSeen ImageHandles::see() const
{
    StagingSeen seen;
    // The mark and after it the change count (image.cpp), in one read.
    uint64_t words[2] = {0, 0};
    const ssize_t got = ::pread(m_lock, words, sizeof words, 0);
    seen.mark = got >= static_cast<ssize_t>(sizeof words[0]) ? words[0] : 0;
    seen.count = got == static_cast<ssize_t>(sizeof words) ? words[1] : 0;
    struct stat st {};
    if (::fstatat(m_root, kStagingFolderName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        seen.folder = platform::fileIdentity(st);
    return seen;
}

bool ImageHandles::stagingUnchanged(bool heldByWalk)
{
    if (!m_ofThread || m_lock < 0)
        return false;
    // Held by the walk since the last session left the folder clean:
    // nobody else has touched it.
    if (heldByWalk && threadImage.clean)
        m_seen = *threadImage.clean;
    else
        m_seen = see();
    m_seenValid = true;
    return threadImage.clean && *threadImage.clean == m_seen;
}

void ImageHandles::stagingLeft(bool clean, bool changedBySession)
{
    if (!m_ofThread || m_lock < 0)
        return;
    if (!clean || (!m_seenValid && !changedBySession)) {
        threadImage.clean.reset();
        return;
    }
    threadImage.clean = changedBySession ? see() : m_seen;
}

void markStagingChanged(int lock)
{
    const uint64_t mark = QRandomGenerator::global()->generate64();
    ::pwrite(lock, &mark, sizeof mark, 0);
}

} // namespace rlx::detail
