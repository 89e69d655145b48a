#include "platform/system/private_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Hidden, so that a look at the folder's files shows its owner's alone.
constexpr char kMark[] = ".owner.lock";
constexpr char kNewMark[] = ".owner.lock.new";
constexpr qint64 kUnmarkedAgeSecs = 3600;

// What the system knows of the folder at `path`; none when there is no
// folder there, or (without `follow`) a link stands there.
std::optional<struct stat> folderAt(const QString& path, bool follow)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if ((follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return st;
}

// A folder itself (no link to one) of this user; private: with no rights
// for anyone else.
bool ownFolder(const QString& path, bool privateOnly)
{
    const std::optional<struct stat> st = folderAt(path, false);
    return st && st->st_uid == ::geteuid() && (!privateOnly || (st->st_mode & (S_IRWXG | S_IRWXO)) == 0);
}

// Marks a new folder as this process's: the mark is made and locked under
// another name and only then given its own, so that no other process finds
// it free while this one lives. The mark's descriptor, or -1.
int markFolder(const QString& folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    int fd = ::openat(dir, kNewMark, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::renameat(dir, kNewMark, dir, kMark) != 0)) {
        ::unlinkat(dir, kNewMark, 0);
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        // For a person looking: the process that owns the folder.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
    }
    ::close(dir);
    return fd;
}

// Whether the process that made the folder at `path` is gone: its mark is
// free, or it has none and is older than a start could take.
bool ownerGone(const QString& path, const QDateTime& unmarkedBefore)
{
    const int fd = ::open(QFile::encodeName(path + u'/' + QLatin1String(kMark)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT && QFileInfo(path).lastModified() < unmarkedBefore;
    // Locking the mark takes nothing from its owner: a mark still held is
    // not given, and a free one's folder is removed next.
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

// Removes the folders under `root` named for `prefix` that this user's
// processes made and left behind when they ended.
void removeLeftFolders(const QString& root, const QString& prefix)
{
    if (root.isEmpty())
        return;
    const QDateTime unmarkedBefore = QDateTime::currentDateTimeUtc().addSecs(-kUnmarkedAgeSecs);
    const QFileInfoList entries = QDir(root).entryInfoList({prefix + QStringLiteral("-??????")},
                                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks |
                                                               QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // Only this user's own folders: another user's are not ours to judge,
        // and a link is never followed.
        if (ownFolder(path, false) && ownerGone(path, unmarkedBefore))
            QDir(path).removeRecursively();
    }
}

// Each prefix under each temporary folder is looked at once per process as
// owners are made; each folder made looks again.
void removeLeftFoldersOnce(const QString& root, const QString& prefix)
{
    static std::mutex mutex;
    static QSet<QString> done;
    {
        const std::lock_guard lock(mutex);
        const QString key = root + u'\n' + prefix;
        if (done.contains(key))
            return;
        done.insert(key);
    }
    removeLeftFolders(root, prefix);
}

// Whether the group `gid` is `uid`'s own private group: named as the user
// and listing no member besides (the convention of systems that give each
// user a group of their own, where a umask of 002 makes folders group
// writable). Writing rights of such a group give no one else a way in.
bool ownPrivateGroup(uid_t uid, gid_t gid)
{
    const struct passwd* user = ::getpwuid(uid);
    if (!user || !user->pw_name)
        return false;
    const QByteArray userName(user->pw_name);
    const struct group* group = ::getgrgid(gid);
    if (!group || !group->gr_name || userName != group->gr_name)
        return false;
    for (char** member = group->gr_mem; member && *member; ++member)
        if (userName != *member)
            return false;
    return true;
}

} // namespace

bool isPrivateFolder(const QString& path)
{
    return ownFolder(path, true);
}

QString openToOthers(const QString& path)
{
    const std::optional<struct stat> st = folderAt(path, true);
    if (!st)
        return {};
    // Root may change anything in any case; any other owner is someone else.
    if (st->st_uid != ::geteuid() && st->st_uid != 0)
        return QStringLiteral("%1 belongs to another user (user id %2)").arg(path).arg(st->st_uid);
    const bool groupMayWrite = (st->st_mode & S_IWGRP) != 0 && !ownPrivateGroup(st->st_uid, st->st_gid);
    if ((st->st_mode & S_IWOTH) != 0 || groupMayWrite)
        return QStringLiteral("other users may write into %1 (its mode is %2)")
            .arg(path, QStringLiteral("%1").arg(st->st_mode & 07777, 4, 8, QLatin1Char('0')));
    return {};
}

QString PrivateFolder::markName()
{
    return QLatin1String(kMark);
}

PrivateFolder::PrivateFolder(QString prefix)
    : m_prefix(std::move(prefix))
{
    removeLeftFoldersOnce(QDir::tempPath(), m_prefix);
}

PrivateFolder::~PrivateFolder()
{
    giveUp();
}

void PrivateFolder::giveUp()
{
    // Only a folder of this user is emptied (its own links are removed, not
    // followed): removing through a link planted in its place would remove
    // the files the link points to.
    if (!m_path.isEmpty() && ownFolder(m_path, false))
        QDir(m_path).removeRecursively();
    m_path.clear();
    if (m_mark >= 0) {
        ::close(m_mark);
        m_mark = -1;
    }
}

std::optional<QString> PrivateFolder::path()
{
    if (!m_path.isEmpty() && !isPrivateFolder(m_path))
        giveUp();
    if (m_path.isEmpty()) {
        // Empty when the temporary folder named is missing: never the root.
        const QString root = QDir::tempPath();
        if (root.isEmpty())
            return std::nullopt;
        // mkdtemp makes a new folder of mode 0700 and never takes one that
        // is there already, nor follows a link in its place.
        QByteArray name = QFile::encodeName(root + u'/' + m_prefix + QStringLiteral("-XXXXXX"));
        if (!::mkdtemp(name.data()))
            return std::nullopt;
        m_path = QFile::decodeName(name);
        if (!isPrivateFolder(m_path)) {
            // Made, yet not as asked (a file system without owners or modes):
            // not used.
            ::rmdir(name.constData());
            m_path.clear();
            return std::nullopt;
        }
        // Without a mark the folder still goes, by its age, once left.
        m_mark = markFolder(m_path);
        removeLeftFolders(root, m_prefix);
    }
    return m_path + u'/';
}

} // namespace platform
