#include "platform/system/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

ReadStatus failWith(ReadStatus status, const QString& reason, QString* text)
{
    if (text)
        *text = reason;
    return status;
}

// Why `path` could not be opened with `error`.
QString openFailure(const QString& path, int error)
{
    if (error == ENOENT)
        return QFileInfo(path).absoluteDir().exists() ? QStringLiteral("no such file")
                                                      : QStringLiteral("no such folder");
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands at a path that is not a regular file.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is a device");
}

// A file over the limit: its size, or where it grew while read, that it
// went beyond the limit.
QString tooLarge(qint64 size, qint64 maxBytes, bool grew)
{
    if (grew)
        return QStringLiteral("it holds more than the %1 bytes that are read").arg(maxBytes);
    return QStringLiteral("it holds %1 bytes, more than the %2 bytes that are read").arg(size).arg(maxBytes);
}

// A descriptor of `path` open for reading when it is a regular file, with
// its size in `size`; -1 with the status set otherwise.
int openRegular(const QString& path, qint64* size, ReadStatus* status, QString* error)
{
    if (path.isEmpty()) {
        *status = failWith(ReadStatus::NotFound, QStringLiteral("no such file"), error);
        return -1;
    }
    // Without blocking: opening a pipe would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *status = failWith(ReadStatus::NotFound, openFailure(path, errno), error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *status = failWith(ReadStatus::Failed, QString::fromLocal8Bit(std::strerror(errno)), error);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        *status = failWith(ReadStatus::NotRegular, kindOf(st.st_mode), error);
        return -1;
    }
    // Reads of a regular file wait as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = st.st_size;
    *status = ReadStatus::Ok;
    return fd;
}

} // namespace

ReadStatus openRegularFile(const QString& path, QFile& file, QString* error)
{
    qint64 size = 0;
    ReadStatus status = ReadStatus::Ok;
    const int fd = openRegular(path, &size, &status, error);
    if (fd < 0)
        return status;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file.errorString();
        ::close(fd);
        return ReadStatus::NotFound;
    }
    return ReadStatus::Ok;
}

ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error)
{
    out->clear();
    qint64 size = 0;
    ReadStatus status = ReadStatus::Ok;
    const int fd = openRegular(path, &size, &status, error);
    if (fd < 0)
        return status;
    if (size > maxBytes) {
        ::close(fd);
        return failWith(ReadStatus::TooLarge, tooLarge(size, maxBytes, false), error);
    }
    // The size is a hint only: the file may grow or shrink while it is read.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(std::max<qint64>(size, 0), maxBytes) + 1));
    qint64 have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes)
                break;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(have * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return failWith(ReadStatus::Failed, QString::fromLocal8Bit(std::strerror(e)), error);
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > maxBytes)
        return failWith(ReadStatus::TooLarge, tooLarge(have, maxBytes, true), error);
    bytes.resize(static_cast<qsizetype>(have));
    *out = std::move(bytes);
    return ReadStatus::Ok;
}

ReadStatus checkRegularFile(const QString& path, QString* error)
{
    qint64 size = 0;
    ReadStatus status = ReadStatus::Ok;
    const int fd = openRegular(path, &size, &status, error);
    if (fd >= 0)
        ::close(fd);
    return status;
}

FileIdentity fileIdentity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileIdentity{};
    return fileIdentity(st);
}

FileIdentity fileIdentity(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.mtimeSec = qint64(st.st_mtim.tv_sec);
    id.mtimeNsec = qint64(st.st_mtim.tv_nsec);
    id.ctimeSec = qint64(st.st_ctim.tv_sec);
    id.ctimeNsec = qint64(st.st_ctim.tv_nsec);
    return id;
}

} // namespace platform
