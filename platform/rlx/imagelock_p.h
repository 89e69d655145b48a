#pragma once
// The image's lock as a session takes it, and what a thread keeps of the
// image from one of its sessions to the next.
//
// Every writer of the image (a session of any process, and the flush of a
// process's pending writes) adds one to the image's change count, kept in
// the lock file, under the lock and before its first change: a writer cut
// off has counted what it left. A thread keeps the image's folder and lock
// file open from one of its sessions to the next while the image's path
// leads to the same folder and ".lock" is the same file; what it learns of
// the image at some cost (which card numbers the book's names take) it keeps
// while, besides, the count is as its own sessions left it: all three looked
// at once each time it takes the lock. What is cheap to read (phone.ini,
// info.log, the fault plan, the staging folder) it keeps only while the lock
// stays taken, so that a change made by a program that takes no lock is
// seen too. File times are never asked. While the thread's walk keeps the
// lock between its sessions nobody else takes it: each of its sessions then
// looks only whether ".lock" is still the file whose lock it holds.

#include "platform/rlx/imagefs_p.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace rlx::detail {

// What the sessions of one hold of the lock keep of the image: read anew
// once the lock is taken again.
struct KeptInHold {
    std::optional<QByteArray> phoneIni;
    std::optional<QByteArray> info; // telecom/pb/info.log
    Fd infoFile;                    // the same, open to be written over
    std::optional<bool> planFile;   // faults.txt is there
    bool stagingClean = false;      // the staging folder holds no leftovers
};

// The image folder, its lock file and what the thread keeps of them.
struct KeptImage {
    uint64_t process = 0; // the fork generation that opened the files
    QString dir;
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
    // the thread's walk (walklock_p.h).
    ImageLock(const QString& dir, bool ofThread);
    ~ImageLock();
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;

    int root() const { return m_image->root.get(); }
    ImageId id() const { return m_image->id; }
    // -1 when there is no lock file that can be used.
    int lock() const { return m_image->lock.get(); }
    bool locked() const { return m_locked; }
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
    bool m_changed = false;
};

// The image's change count in its lock file `lock`, and one added to it by
// the caller, who holds the lock.
uint64_t readChangeCount(int lock);
uint64_t countImageChange(int lock);

} // namespace rlx::detail
