// The image's folder and lock file, kept per thread between sessions.

#include "platform/rlx/imagehandles_p.h"

#include "platform/rlx/walklock_p.h"
#include "platform/system/regular_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace rlx::detail {

namespace {

// This thread's handles of the image it used last.
struct KeptImage {
    // The process that opened them: a process forked from it shares their
    // open files, the lock's included, and opens its own.
    pid_t process = 0;
    QString dir;
    dev_t device = 0;
    ino_t inode = 0;
    Fd root;
    dev_t lockDevice = 0;
    ino_t lockInode = 0;
    Fd lock;
    // The staging folder as the last session left it without leftovers.
    std::optional<StagingSeen> clean;
    // The folder as last seen, and whether it had settled then; what was
    // learnt of its entries holds while it is the same.
    platform::FileIdentity folder;
    bool still = false;
    bool noPlanFile = false;
};

thread_local KeptImage keptImage;

// Whether the image folder `st` has the entries `kept` last saw; `kept`
// then knows the folder as it is now.
bool sameEntries(KeptImage& kept, const struct stat& st)
{
    const platform::FileIdentity folder = platform::fileIdentity(st);
    if (kept.still && folder == kept.folder)
        return true;
    kept.folder = folder;
    kept.still = platform::settled(folder);
    kept.noPlanFile = false;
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

ImageHandles::ImageHandles(const QString& dir, bool keep)
{
    const QByteArray path = fsName(dir);
    KeptImage& kept = keptImage;
    struct stat st {};
    if (keep && kept.root.valid() && kept.process == ::getpid() && kept.dir == dir && ::stat(path.constData(), &st) == 0
        && st.st_dev == kept.device && st.st_ino == kept.inode) {
        m_root = kept.root.get();
        m_entriesUnchanged = sameEntries(kept, st);
    } else {
        Fd root(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid() || ::fstat(root.get(), &st) != 0)
            return;
        if (keep) {
            // The lock kept on the image the thread used before goes with it.
            letGoOfWalkLock();
            kept = KeptImage();
            kept.process = ::getpid();
            kept.dir = dir;
            kept.device = st.st_dev;
            kept.inode = st.st_ino;
            kept.root = std::move(root);
            sameEntries(kept, st);
            m_root = kept.root.get();
        } else {
            m_ownRoot = std::move(root);
            m_root = m_ownRoot.get();
        }
    }
    m_id = ImageId{st.st_dev, st.st_ino};
    m_kept = keep;
    if (!keep) {
        m_ownLock = openLock(m_root, &st);
        m_lock = m_ownLock.get();
        return;
    }
    // The kept lock file while it is still the one at its name: a lock
    // taken on another would not keep other processes out. Another file at
    // that name would have changed the folder's entries.
    if (kept.lock.valid()
        && (m_entriesUnchanged
            || (::fstatat(m_root, ".lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                && st.st_dev == kept.lockDevice && st.st_ino == kept.lockInode))) {
        m_lock = kept.lock.get();
        return;
    }
    letGoOfWalkLock();
    kept.lock = openLock(m_root, &st);
    kept.lockDevice = st.st_dev;
    kept.lockInode = st.st_ino;
    kept.clean.reset();
    m_lock = kept.lock.get();
}

bool ImageHandles::knownWithoutPlanFile() const
{
    return m_kept && m_entriesUnchanged && keptImage.noPlanFile;
}

void ImageHandles::noPlanFile()
{
    if (m_kept && keptImage.still)
        keptImage.noPlanFile = true;
}

StagingSeen ImageHandles::see(const StagingSeen* marks) const
{
    StagingSeen seen;
    if (marks) {
        seen.mark = marks->mark;
        seen.count = marks->count;
    } else {
        // The mark and after it the change count (image.cpp), in one read.
        uint64_t words[2] = {0, 0};
        const ssize_t got = ::pread(m_lock, words, sizeof words, 0);
        seen.mark = got >= static_cast<ssize_t>(sizeof words[0]) ? words[0] : 0;
        seen.count = got == static_cast<ssize_t>(sizeof words) ? words[1] : 0;
    }
    struct stat st {};
    if (::fstatat(m_root, kStagingFolderName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        seen.folder = platform::fileIdentity(st);
    return seen;
}

bool ImageHandles::stagingUnchanged(bool lockKept)
{
    if (!m_kept || m_lock < 0)
        return false;
    m_seen = see(lockKept && keptImage.clean ? &*keptImage.clean : nullptr);
    m_seenValid = true;
    return keptImage.clean && *keptImage.clean == m_seen;
}

void ImageHandles::stagingLeft(bool clean, bool changedBySession)
{
    if (!m_kept || m_lock < 0)
        return;
    if (!clean || (!m_seenValid && !changedBySession)) {
        keptImage.clean.reset();
        return;
    }
    keptImage.clean = changedBySession ? see() : m_seen;
}

void markStagingChanged(int lock)
{
    const uint64_t mark = QRandomGenerator::global()->generate64();
    ::pwrite(lock, &mark, sizeof mark, 0);
}

} // namespace rlx::detail
