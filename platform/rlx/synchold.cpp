// One sync at a time on a phone image: a whole-file lock on the image's
// folder itself, apart from ".lock" that each call takes, so calls of this
// and every other program go on meanwhile, and removing or replacing ".lock"
// (or any file in the folder) leaves the hold as it is. The lock is checked
// to be on the folder the path leads to once it is granted.

#include "platform/rlx/rlx.h"
#include "platform/rlx/imagelock_p.h"
#include "platform/rlx/server_p.h"

#include "platform/system/fd.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace rlx {

namespace {

// This process's hold: the folder locked by the first object, which later
// ones share while it lives.
struct ProcessHold {
    std::mutex mutex;
    int fd = -1;
};

ProcessHold& processHold()
{
    static ProcessHold hold;
    return hold;
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat open {};
    struct stat there {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &there) == 0 && open.st_dev == there.st_dev
           && open.st_ino == there.st_ino;
}

} // namespace

namespace detail {

void forgetSyncHoldOfParent()
{
    // The child's copy of the parent's folder is closed, which lets go of
    // nothing the parent holds; the child's own sync waits as any other
    // program's.
    ProcessHold& own = processHold();
    if (own.fd >= 0)
        ::close(std::exchange(own.fd, -1));
}

} // namespace detail

ImageSyncHold::ImageSyncHold(const std::function<bool()>& keepWaiting)
{
    detail::forgetParentsImagesInChildren();
    using Clock = std::chrono::steady_clock;
    const QString dir = detail::servedImageDir();
    const QByteArray path = QFile::encodeName(dir);
    const ImageWaits& waits = imageWaits();
    const Clock::time_point start = Clock::now();
    ProcessHold& own = processHold();
    {
        // A sync of this process holds the image already.
        const std::lock_guard guard(own.mutex);
        if (own.fd >= 0 && sameFile(own.fd, path)) {
            m_held = m_shared = true;
            return;
        }
    }
    for (;;) {
        // A phone image that is not there is the calls' to tell of; the
        // sync then holds nothing.
        platform::Fd folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid())
            return;
        const int error = detail::tryLock(folder.get());
        if (error == 0) {
            if (sameFile(folder.get(), path)) {
                m_fd = folder.release();
                m_held = true;
                const std::lock_guard guard(own.mutex);
                if (own.fd < 0)
                    own.fd = m_fd;
                return;
            }
            // Another folder took the path's place: its lock is the one.
            continue;
        }
        if (error != EWOULDBLOCK)
            return;
        if (!m_waited && waits.told)
            waits.told(QStringLiteral("Waiting for another sync of the phone %1 to end.").arg(dir));
        m_waited = true;
        if (Clock::now() - start >= waits.limit || !keepWaiting())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ImageSyncHold::~ImageSyncHold()
{
    release();
}

void ImageSyncHold::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_shared)
        return;
    ProcessHold& own = processHold();
    const std::lock_guard guard(own.mutex);
    if (own.fd == m_fd)
        own.fd = -1;
    ::close(std::exchange(m_fd, -1));
}

} // namespace rlx
