#include "platform/registry/registry_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

namespace registry {

namespace {

constexpr std::chrono::milliseconds kPoll{20};
// A lock file is written right after it is made; content that is still no
// lock's after this long never will be.
constexpr std::chrono::milliseconds kJunkGrace{50};

// The inode of a regular file at `path`; 0 when there is none, -1 for
// anything else in its place.
long long fileIdentity(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_ino) : -1;
}

} // namespace

StoreLock::StoreLock(const QString& path, std::chrono::milliseconds wait) : m_lock(path)
{
    QElapsedTimer clock;
    clock.start();
    long long junk = 0; // the lock file seen holding junk
    for (;;) {
        if (m_lock.tryLock(0))
            return;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_problem = QStringLiteral("cannot create the lock file %1").arg(path);
            return;
        }
        const long long identity = fileIdentity(path);
        if (identity < 0) {
            m_problem = QStringLiteral("%1 is in the way of the lock file: it is not a file").arg(path);
            return;
        }
        qint64 pid = 0;
        QString host, app;
        const bool readable = identity > 0 && m_lock.getLockInfo(&pid, &host, &app);
        if (identity > 0 && !readable) {
            if (junk == identity) {
                m_lock.removeStaleLockFile();
                junk = 0;
                continue;
            }
            junk = identity;
            QThread::msleep(static_cast<unsigned long>(kJunkGrace.count()));
            continue;
        }
        junk = 0;
        if (clock.elapsed() >= wait.count()) {
            m_problem = QStringLiteral("the registry stays locked by process %1 (%2 on %3); lock file %4")
                            .arg(pid)
                            .arg(app, host, path);
            return;
        }
        QThread::msleep(static_cast<unsigned long>(kPoll.count()));
    }
}

} // namespace registry
