// One sync at a time on a phone image: a lock of its own kind on a byte of
// the image's ".lock" (an open-file-description lock, apart from the whole
// file lock each call takes, so calls of this and every other program go on
// meanwhile), held by the process whose sync runs.

#include "platform/rlx/rlx.h"
#include "platform/rlx/server_p.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace rlx {

namespace {

// The byte the hold locks: past the change count, which no call locks.
constexpr off_t kSyncByte = 64;

bool lockByte(int fd, short type, bool wait)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kSyncByte;
    range.l_len = 1;
    int rc;
    while ((rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

} // namespace

ImageSyncHold::ImageSyncHold(const std::function<bool()>& keepWaiting)
{
    const QByteArray path = QFile::encodeName(detail::servedImageDir() + QStringLiteral("/.lock"));
    // A lock file the image lacks, or one no regular file, is the calls'
    // to tell of; the sync then holds nothing.
    m_fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return;
    using namespace std::chrono_literals;
    while (!lockByte(m_fd, F_WRLCK, false)) {
        if (errno != EAGAIN && errno != EACCES) {
            release();
            return;
        }
        m_waited = true;
        if (!keepWaiting()) {
            release();
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    m_held = true;
}

ImageSyncHold::~ImageSyncHold()
{
    release();
}

void ImageSyncHold::release()
{
    if (m_fd >= 0) {
        if (m_held)
            lockByte(m_fd, F_UNLCK, false);
        ::close(m_fd);
    }
    m_fd = -1;
    m_held = false;
}

} // namespace rlx
