#pragma once
// The image's lock as a session takes it, and what a thread keeps of the
// image from one of its sessions to the next.
//
// The rule: each call takes the whole-file lock of ".lock" (a lock on the
// file that is at that path once the lock is granted), and a program that
// has to wait for it holds the pending byte of ".lock" meanwhile, so that a
// holder sees the waiter and nobody takes the lock before it. Every change
// of the phone's entries or settings raises the change count at byte 8 of
// ".lock" before it is made, under the lock. What a thread learns of the
// image is kept either under the count (which card numbers the book's names
// take in another letter case: kept while the count is as the thread's own
// sessions left it) or only while the lock stays taken (phone.ini, info.log,
// the fault plan, the staging folder: read anew each time the lock is
// taken, so that a change made by a program that takes no lock is seen
// too). File times are never asked.

#include "platform/rlx/imagefs_p.h"
#include "platform/rlx/settings_p.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rlx::detail {

// What the sessions of one hold of the lock keep of the image: read anew
// once the lock is taken again.
struct KeptInHold {
    std::optional<QByteArray> phoneIni;
    // phoneIni's settings and generation, worked out on first use.
    std::optional<Settings> iniSettings;
    std::optional<int32_t> iniGeneration;
    std::optional<QByteArray> info; // telecom/pb/info.log
    Fd infoFile;                    // the same, open to be written over
    std::optional<bool> planFile;   // faults.txt is there
    bool stagingClean = false;      // the staging folder holds no leftovers
    // Folders of the image opened by a read ("telecom/pb"), each once.
    std::vector<std::pair<QString, Fd>> folders;
};

// The image folder, its lock file and what the thread keeps of them.
struct KeptImage {
    QString dir;
    QByteArray path; // dir as the file system takes it
    ImageId id;
    Fd root;
    Fd lock;
    ImageId lockFile; // which file the lock is open as
    uint64_t count = 0; // the change count as the thread's sessions left it
    uint64_t view = 0;
    KeptInHold kept;
};

class ImageLock {
public:
    // Takes the lock of the image in `dir`: with the thread's own files, kept
    // open for its next session, unless `ofThread` is false (a session already
    // open on this thread has them), and kept taken between the sessions of
    // the thread's walk (walklock_p.h). With `mayRunAgain`, a session of the
    // walk checks that ".lock" is still the file it holds only before its
    // first change (most sessions of a walk only read): when it is not, the
    // change throws LockFileReplaced, and the caller runs the session again
    // from its start, which takes the new file's lock.
    ImageLock(const QString& dir, bool ofThread, bool mayRunAgain = false);
    ~ImageLock();
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;

    int root() const { return m_image->root.get(); }
    ImageId id() const { return m_image->id; }
    // -1 when there is no lock file that can be used.
    int lock() const { return m_image->lock.get(); }
    bool locked() const { return m_locked; }
    // The lock stayed another program's for longer than this process waits
    // (rlx::ImageWaits).
    bool gaveUp() const { return m_gaveUp; }
    KeptInHold& kept() const { return m_image->kept; }
    // A number that stays while nobody but this thread has changed the image
    // since: what the thread learns of the image is kept under it. 0 where
    // nothing is kept.
    uint64_t view() const { return m_locked && m_ofThread ? m_image->view : 0; }
    // Before the session's first change of the image: the count goes up.
    void changing();

private:
    KeptImage* m_image;
    KeptImage m_own; // the files of a session that does not use the thread's
    ImageLock* m_outer = nullptr;
    bool m_ofThread;
    bool m_locked = false;
    bool m_gaveUp = false;
    bool m_changed = false;
    bool m_lockFileUnchecked = false;
};

// Thrown before a session's first change when the lock file it holds is no
// longer the one at its path (ImageLock's `mayRunAgain`): nothing has been
// changed yet.
struct LockFileReplaced {};

enum class LockTaken {
    Yes,
    Busy,   // another holds it or waits for it, and the caller would not wait
    GaveUp, // waited for as long as this process waits
    Failed, // no lock file that can be locked
};

// Takes the lock of the lock file open as `lock`; with `wait`, waits for it
// in turn, holding the pending byte meanwhile and saying so once the wait
// lasts (rlx::ImageWaits).
LockTaken takeLockFile(int lock, bool wait);
// Takes the lock of ".lock" in the folder `root`: the file open as `lock`
// (opened, with its identity in `file`, when invalid), checked to be the
// file at that path once taken, and opened again where it is not.
LockTaken lockImageAt(int root, Fd& lock, ImageId& file, bool wait);
// Another program waits for the lock of the lock file open as `lock`.
bool anotherWaitsForLock(int lock);
// An exclusive flock of `fd` without waiting: 0 when taken, else errno
// (EWOULDBLOCK while another holds it).
int tryLock(int fd);

// A process forked from this one starts with none of the image files,
// walk holds, pending writes or sync hold of its parent: they belong to open files
// the parent shares, which the child must neither use nor let go of.
// (Registered before the first session.)
void forgetParentsImagesInChildren();
// In a forked child: the sync hold is the parent's (synchold.cpp).
void forgetSyncHoldOfParent();

// The image's change count in its lock file `lock`, and one added to it by
// the caller, who holds the lock.
uint64_t readChangeCount(int lock);
uint64_t countImageChange(int lock);

} // namespace rlx::detail
