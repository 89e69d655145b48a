#include "platform/registry/registry_lock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {

namespace {

constexpr std::chrono::milliseconds kPoll{5};

// The holder's lines: process id, program, host.
QByteArray holderText()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
           + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Who holds the lock, as its file says.
QString holderOf(const QByteArray& path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("another process");
    const QList<QByteArray> lines = f.read(4096).split('\n');
    if (lines.size() < 3 || lines[0].isEmpty())
        return QStringLiteral("another process");
    return QStringLiteral("process %1 (%2 on %3)")
        .arg(QString::fromUtf8(lines[0]), QString::fromUtf8(lines[1]), QString::fromUtf8(lines[2]));
}

// Something else at the lock file's name, which no lock is taken on: what
// it is and what to do.
QString inTheWay(const QString& path, const QString& what)
{
    return QStringLiteral("%1 is in the way of the lock file: it is %2, not a file; remove it").arg(path, what);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

StoreLock::StoreLock(const QString& path, std::chrono::milliseconds wait) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            m_problem = errno == EISDIR || errno == ELOOP
                            ? inTheWay(path, errno == ELOOP ? QStringLiteral("a link") : QStringLiteral("a folder"))
                            : QStringLiteral("cannot create the lock file %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            m_problem = inTheWay(path, QStringLiteral("no plain file"));
            return;
        }
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            // The file locked must still be the one at the path: its last
            // holder removes it before letting go.
            struct stat now {};
            if (::stat(native.constData(), &now) == 0 && sameFile(now, opened)) {
                // The content only serves the message of a writer that waits
                // in vain.
                const QByteArray text = holderText();
                [[maybe_unused]] const bool told =
                    ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
                m_fd = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            m_problem = QStringLiteral("cannot lock the lock file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
            return;
        }
        if (clock.elapsed() >= wait.count()) {
            m_held = true;
            m_problem = QStringLiteral("the registry stays locked by %1; lock file %2").arg(holderOf(native), path);
            return;
        }
        QThread::msleep(static_cast<unsigned long>(kPoll.count()));
    }
}

StoreLock::~StoreLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: a waiter that then gets the lock on this
    // file sees it gone and tries again on the next one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

} // namespace registry
