#pragma once
// The lock file that orders the writers of the registry file.
//
// The lock is the system's lock on the open lock file (flock): the system
// drops it when its holder ends, however it ends, so a lock left behind is
// never taken over by guessing from the file's content or age (a writer
// that has just made the file and not yet written it would lose its lock to
// such a guess, and two writers would save over each other). The
// holder writes its process id, program and host into the file for the
// message of a writer that waits in vain, and removes the file while it
// still holds the lock; a writer that locked a file removed meanwhile tries
// again. A writer waits a bounded time and then gives up with a reason; a
// folder or a link in the lock's place fails at once.

#include <QString>

#include <chrono>

namespace registry {

class StoreLock {
public:
    StoreLock(const QString& path, std::chrono::milliseconds wait);
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

    bool locked() const { return m_fd >= 0; }
    // Another holder kept the lock for the whole wait; false when the lock
    // was taken or could not be tried (see problem()).
    bool heldByAnother() const { return m_held; }
    // Why the lock was not taken; empty when it was.
    const QString& problem() const { return m_problem; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_held = false;
    QString m_problem;
};

} // namespace registry
