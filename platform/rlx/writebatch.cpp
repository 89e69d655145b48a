// A process's pending writes per phone image, and its book marker.

#include "platform/rlx/writebatch_p.h"

#include "platform/rlx/imagefs_p.h"
#include "platform/rlx/imagelock_p.h"
#include "platform/rlx/walklock_p.h"
#include "platform/system/deferred_sync.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rlx::detail {

namespace {

thread_local int openSessions = 0;

// How many unnamed files a marker is given to cover at a time: a few at
// first, more as a process goes on making entries (one wait for the disk
// per batch).
constexpr int kFirstBatch = 4;
constexpr int kLargestBatch = 128;

// One image's pending writes in this process.
struct PendingImage {
    ImageId id;
    Fd root;
    Fd staging;         // the staging folder the marker is in
    Fd marker;          // locked while held
    QByteArray markerName;
    int64_t markerSize = 0;   // the identities written into the marker
    std::vector<Fd> covered;  // unnamed files it covers, not handed out yet
    int nextBatch = kFirstBatch;
    bool uncoverable = false; // the image's files can't be covered
};

struct Pending {
    QMutex mutex;
    std::map<QString, std::unique_ptr<PendingImage>> images;
};

// This process's pending writes.
Pending& pending()
{
    // Never destroyed: the flushes that run as the process ends use it.
    static Pending* p = new Pending;
    return *p;
}

QString flushKey(const QString& dir)
{
    return QStringLiteral("phone image ") + dir;
}

Fd duplicate(int fd)
{
    return Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

// Puts the image's writes on the disk, then lets go of the marker and the
// emptied staging folder, under the image's lock so that no session is half
// way through a change meanwhile.
bool flushImage(PendingImage& image)
{
    // The lock this thread's walk holds would keep the flush waiting; one
    // that a session of this thread holds is not waited for.
    if (openSessions == 0)
        letGoOfWalkLock();
    Fd lock;
    ImageId lockFile;
    const bool locked =
        lockImageAt(image.root.get(), lock, lockFile, openSessions == 0) == LockTaken::Yes;
    const bool synced = ::syncfs(image.root.get()) == 0;
    // A marker whose writes did not reach the disk, or that a session may be
    // relying on now, is left for a later session to find without its holder.
    if (synced && locked && image.marker.valid())
        ::unlinkat(image.staging.get(), image.markerName.constData(), 0);
    image.marker = Fd();
    if (locked) {
        // Fails while files are left in it (ENOTEMPTY), which keeps them.
        ::unlinkat(image.root.get(), kStagingFolderName, AT_REMOVEDIR);
        ::flock(lock.get(), LOCK_UN);
    }
    return synced;
}

bool flushPending(const QString& dir)
{
    std::unique_ptr<PendingImage> image;
    {
        QMutexLocker guard(&pending().mutex);
        const auto it = pending().images.find(dir);
        if (it == pending().images.end())
            return true;
        image = std::move(it->second);
        pending().images.erase(it);
    }
    return flushImage(*image);
}

// This process's pending writes to the image `dir` open as `root`, made when
// there are none. A different image now at the same path has its
// predecessor's writes flushed first. Called with the mutex held.
PendingImage* pendingImage(const QString& dir, ImageId id, int root)
{
    auto& slot = pending().images[dir];
    if (slot && slot->id != id) {
        flushImage(*slot);
        slot.reset();
    }
    if (!slot) {
        auto image = std::make_unique<PendingImage>();
        image->id = id;
        image->root = duplicate(root);
        if (!image->root.valid())
            return nullptr;
        slot = std::move(image);
        platform::deferSync(flushKey(dir), [dir] { return flushPending(dir); });
    }
    return slot.get();
}

} // namespace

void forgetPendingWritesOfParent()
{
    // Their marker and files are the parent's to use and to let go of.
    pending().images.clear();
}

bool bookMarkerHeld(const QString& dir, ImageId id)
{
    QMutexLocker guard(&pending().mutex);
    const auto it = pending().images.find(dir);
    return it != pending().images.end() && it->second->id == id && it->second->marker.valid();
}

bool holdBookMarker(const QString& dir, ImageId id, int root, int staging)
{
    QMutexLocker guard(&pending().mutex);
    PendingImage* image = pendingImage(dir, id, root);
    if (!image)
        return false;
    if (image->marker.valid())
        return true;
    Fd folder = duplicate(staging);
    if (!folder.valid())
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name =
            kMarkerLetter + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        Fd marker(::openat(staging, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!marker.valid()) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Held before it is on the disk: a session that finds it meanwhile
        // sees a live process.
        if (::flock(marker.get(), LOCK_EX | LOCK_NB) != 0 || ::fsync(marker.get()) != 0 ||
            ::fsync(staging) != 0) {
            ::unlinkat(staging, name.constData(), 0);
            return false;
        }
        image->staging = std::move(folder);
        image->marker = std::move(marker);
        image->markerName = name;
        image->markerSize = 0;
        image->covered.clear();
        return true;
    }
    return false;
}

bool heldMarker(int staging, const QString& name)
{
    const QByteArray encoded = QFile::encodeName(name);
    {
        QMutexLocker guard(&pending().mutex);
        for (const auto& [dir, image] : pending().images)
            if (image->marker.valid() && image->markerName == encoded)
                return true;
    }
    const Fd marker(::openat(staging, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!marker.valid() || ::fstat(marker.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::flock(marker.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

std::optional<uint32_t> generationOf(int fd)
{
    // The kernel writes an int.
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return std::nullopt;
    return static_cast<uint32_t>(generation);
}

namespace {

bool writeAllAt(int fd, const QByteArray& bytes, int64_t at)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Makes the next batch of unnamed files, their identities written into the
// marker ("inode generation" a line) and on the disk.
bool coverMoreFiles(PendingImage& image)
{
    std::vector<Fd> files;
    QByteArray lines;
    for (int i = 0; i < image.nextBatch; ++i) {
        Fd file(::openat(image.root.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        struct stat st {};
        const auto generation =
            file.valid() && ::fstat(file.get(), &st) == 0 ? generationOf(file.get()) : std::nullopt;
        if (!generation)
            break;
        lines += QByteArray::number(static_cast<quint64>(st.st_ino)) + ' ' + QByteArray::number(*generation) + '\n';
        files.push_back(std::move(file));
    }
    if (files.empty()) {
        image.uncoverable = true;
        return false;
    }
    if (!writeAllAt(image.marker.get(), lines, image.markerSize) || ::fdatasync(image.marker.get()) != 0)
        return false;
    image.markerSize += lines.size();
    image.nextBatch = std::min(image.nextBatch * 2, kLargestBatch);
    image.covered = std::move(files);
    return true;
}

} // namespace

Fd coveredNewFile(const QString& dir, ImageId id)
{
    QMutexLocker guard(&pending().mutex);
    const auto it = pending().images.find(dir);
    if (it == pending().images.end() || it->second->id != id || !it->second->marker.valid())
        return Fd();
    PendingImage& image = *it->second;
    if (image.covered.empty() && (image.uncoverable || !coverMoreFiles(image)))
        return Fd();
    Fd file = std::move(image.covered.back());
    image.covered.pop_back();
    return file;
}

std::vector<CoveredFile> coveredFilesOf(const QByteArray& marker)
{
    std::vector<CoveredFile> files;
    const QByteArrayView all(marker);
    // Only whole lines: one cut off by the writer's end named no file it
    // handed out.
    for (qsizetype from = 0, end = 0; (end = all.indexOf('\n', from)) >= 0; from = end + 1) {
        const QByteArrayView line = all.sliced(from, end - from);
        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        bool inodeOk = false;
        bool generationOk = false;
        const qulonglong inode = line.first(space).toULongLong(&inodeOk);
        const uint generation = line.sliced(space + 1).toUInt(&generationOk);
        if (inodeOk && generationOk)
            files.push_back(CoveredFile{static_cast<ino_t>(inode), generation});
    }
    return files;
}

void syncImageLater(const QString& dir, ImageId id, int root)
{
    QMutexLocker guard(&pending().mutex);
    if (!pendingImage(dir, id, root))
        ::syncfs(root);
}

void sessionOpened()
{
    ++openSessions;
}

void sessionClosed()
{
    --openSessions;
}

bool sessionOpenOnThisThread()
{
    return openSessions > 0;
}

} // namespace rlx::detail
