#include "platform/system/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

ReadStatus failWith(ReadStatus status, int error, QString* text)
{
    if (text)
        *text = QString::fromLocal8Bit(std::strerror(error));
    return status;
}

// A descriptor of `path` open for reading when it is a regular file, with
// its size in `size`; -1 with the status set otherwise.
int openRegular(const QString& path, qint64* size, ReadStatus* status, QString* error)
{
    if (path.isEmpty()) {
        *status = failWith(ReadStatus::NotFound, ENOENT, error);
        return -1;
    }
    // Without blocking: opening a pipe would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *status = failWith(ReadStatus::NotFound, errno, error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *status = failWith(ReadStatus::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : ENODEV, error);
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
            return failWith(ReadStatus::Failed, e, error);
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > maxBytes)
        return failWith(ReadStatus::TooLarge, EFBIG, error);
    bytes.resize(static_cast<qsizetype>(have));
    *out = std::move(bytes);
    return ReadStatus::Ok;
}

FileIdentity fileIdentity(const QString& path)
{
    FileIdentity id;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.mtimeSec = qint64(st.st_mtim.tv_sec);
    id.mtimeNsec = qint64(st.st_mtim.tv_nsec);
    return id;
}

} // namespace platform
