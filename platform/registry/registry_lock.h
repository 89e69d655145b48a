#pragma once
// The lock file that orders the writers of the registry file.
//
// A writer waits a bounded time for the lock and then gives up with a reason.
// A lock left behind by a process that is gone, or a lock file whose content
// no lock ever wrote, is taken over at once; a folder in the lock's place
// can never be taken and fails at once.

#include <QLockFile>
#include <QString>

#include <chrono>

namespace registry {

class StoreLock {
public:
    StoreLock(const QString& path, std::chrono::milliseconds wait);
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool locked() const { return m_lock.isLocked(); }
    // Why the lock was not taken; empty when it was.
    const QString& problem() const { return m_problem; }

private:
    QLockFile m_lock;
    QString m_problem;
};

} // namespace registry
