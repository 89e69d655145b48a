#pragma once
// The image folder and its lock file as a session uses them, held open by
// each thread for its next session of the same image; and what that
// thread's last session saw of the staging folder, so that most sessions
// need not look into it for leftovers.

#include "platform/rlx/imagefs_p.h"
#include "platform/system/regular_file.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <ctime>
#include <sys/types.h>

namespace rlx::detail {

// The staging folder as a session sees it (none when it is not there), and
// the change mark in the lock file.
struct StagingSeen {
    platform::FileIdentity folder;
    uint64_t mark = 0;
    // The image's change count, read with the mark (not compared).
    uint64_t count = 0;
    bool operator==(const StagingSeen& other) const;
};

class ImageHandles {
public:
    // The handles of the image folder `dir`: this thread's own ones while
    // the folder and the lock file are still the entries at those names
    // (not looked at again while the thread's walk has held the lock since
    // a session that looked), else opened anew and held for the thread's
    // next session, unless `ofThread` is false (a session already open on
    // this thread uses the thread's).
    ImageHandles(const QString& dir, bool ofThread);
    ImageHandles(const ImageHandles&) = delete;
    ImageHandles& operator=(const ImageHandles&) = delete;

    int root() const { return m_root; }
    // The handles are the thread's own, held between its sessions.
    bool ofThread() const { return m_ofThread; }
    ImageId id() const { return m_id; }
    // -1 when there is no lock file that can be used.
    int lock() const { return m_lock; }

    // The image holds no fault plan file, as a session found while the
    // entries stay unchanged; noPlanFile() records that it found none.
    bool knownWithoutPlanFile() const;
    void noPlanFile();

    // True when the staging folder is as this thread's last session of the
    // image left it, holding no leftovers: the same folder with the same
    // times, or still none, and the same change mark.
    // `heldByWalk`: the thread's walk held the lock since that session, so
    // that nobody else has touched the folder, the mark or the count.
    bool stagingUnchanged(bool heldByWalk = false);
    // The image's change count as stagingUnchanged() read it, and as the
    // session left it.
    std::optional<uint64_t> countSeen() const { return m_seenValid ? std::optional(m_seen.count) : std::nullopt; }
    void countLeft(uint64_t count) { m_seen.count = count; }
    // At a session's end: whether the staging folder holds no leftovers now
    // (false when that is not known), and whether the session changed it.
    void stagingLeft(bool clean, bool changedBySession);

private:
    StagingSeen see() const;

    Fd m_ownRoot;
    Fd m_ownLock;
    int m_root = -1;
    ImageId m_id;
    int m_lock = -1;
    bool m_ofThread = false;
    // The image folder's entries are as this thread's last session of the
    // image found them (or the thread's walk has held the lock since a
    // session that found so): the folder has the times it had then, when they had
    // already stood still for a while (times move in coarse steps, so an
    // entry made a moment after a look could leave them as they were). What
    // that session learnt of the entries holds.
    bool m_entriesUnchanged = false;
    StagingSeen m_seen;
    bool m_seenValid = false;
};

// Sets a new change mark of the staging folder in the lock file `lock`:
// whoever changes the folder does, under the image's lock.
void markStagingChanged(int lock);

} // namespace rlx::detail
