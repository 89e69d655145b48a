#include "platform/system/paths.h"

#include "platform/system/deferred_sync.h"
#include "platform/system/private_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString stateHome()
{
    const QByteArray env = qgetenv("CORVINA_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/share/corvina");
}

QString driveFolder(QChar letter)
{
    const QString dir = stateHome() + QStringLiteral("/drive_") + letter.toLower();
    QDir().mkpath(dir);
    return dir;
}

QString mapPath(const QString& windowsPath)
{
    QString p = windowsPath;
    // A path rooted with one backslash and no drive lies on the current
    // drive, which is always C: here (an empty program folder gives these).
    if (p.startsWith(u'\\') && !p.startsWith(QStringLiteral("\\\\")))
        p.prepend(QStringLiteral("c:"));
    p.replace(u'\\', u'/');
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter()) {
        // "." and ".." are resolved here, so that no path leads out of the
        // drive's folder.
        QStringList kept;
        for (const QString& part : p.mid(2).split(u'/', Qt::SkipEmptyParts)) {
            if (part == u"..") {
                if (kept.isEmpty())
                    return {};
                kept.removeLast();
            } else if (part != u".") {
                kept.append(part);
            }
        }
        const QString base = driveFolder(p[0]);
        return kept.isEmpty() ? base : base + u'/' + kept.join(u'/');
    }
    return p;
}

QString stateHomeProblem()
{
    if (!qgetenv("CORVINA_HOME").isEmpty())
        return {};
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    const QString choose =
        QStringLiteral("Set HOME to your home folder, or CORVINA_HOME to the folder for the "
                       "state of Corvina's programs.");
    if (home.isEmpty())
        return QStringLiteral(
                   "There is no folder for the state of Corvina's programs: neither CORVINA_HOME nor HOME "
                   "is set. ") +
               choose;
    const QFileInfo folder(home);
    if (!folder.isAbsolute() || !folder.isDir())
        return QStringLiteral(
                   "There is no folder for the state of Corvina's programs: CORVINA_HOME is not set, and "
                   "HOME names %1, which is %2. ")
                   .arg(home, !folder.isAbsolute() ? QStringLiteral("not a full path")
                              : folder.exists()    ? QStringLiteral("not a folder")
                                                   : QStringLiteral("no folder that exists")) +
               choose;
    return {};
}

QString stateFolderProblem()
{
    if (const QString why = stateHomeProblem(); !why.isEmpty())
        return why;
    const QString home = stateHome();
    for (const QString& folder : {home, home + QStringLiteral("/drive_c")}) {
        const QString why = openToOthers(folder);
        if (!why.isEmpty())
            return QStringLiteral("The state folder %1 is not safe to use: %2, so that the files kept there could be "
                                  "changed or replaced by others. Make it writable by its owner alone (chmod go-w) "
                                  "or choose a folder of your own with CORVINA_HOME.")
                .arg(home, why);
    }
    return {};
}

namespace {

QString linkRefused(const QString& path)
{
    return QStringLiteral("%1 is a link, which is left as it is: the file is not written through it").arg(path);
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Writes to the device or pipe at `path`. A pipe is opened without
// waiting: with nothing reading from it, the open would wait for ever.
bool writeDevice(const QString& path, const std::function<void(const PieceWriter&)>& produce, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno == ENXIO ? QStringLiteral("it is a pipe that nothing reads from")
                                    : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Written as any file: a full pipe waits for its reader.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile device;
    bool ok = device.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    if (!ok)
        ::close(fd);
    produce([&](QByteArrayView piece) {
        if (ok && device.write(piece.data(), piece.size()) != piece.size())
            ok = false;
    });
    ok = ok && device.flush();
    if (!ok && error)
        *error = device.errorString();
    return ok;
}

// Whether the plain file at `path` holds exactly the bytes `produce` makes:
// a file rewritten with what it holds already is left as it is.
bool holdsAlready(const QString& path, const std::function<void(const PieceWriter&)>& produce)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int64_t left = same ? int64_t(st.st_size) : 0;
    // The file is read in blocks, not a read per piece: a snapshot comes in
    // a piece per line.
    constexpr qsizetype kBlock = 64 * 1024;
    QByteArray held;
    qsizetype at = 0; // held[at..] is read and not yet compared
    produce([&](QByteArrayView piece) {
        if (!same || piece.isEmpty())
            return;
        if (piece.size() > left) {
            same = false;
            return;
        }
        if (held.size() - at < piece.size()) {
            held.remove(0, at);
            at = 0;
            qsizetype have = held.size();
            held.resize(std::max(have + kBlock, piece.size()));
            while (have < piece.size()) {
                const ssize_t n = ::read(fd, held.data() + have, size_t(held.size() - have));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                have += n;
            }
            held.resize(have);
        }
        same = held.size() - at >= piece.size() && QByteArrayView(held).sliced(at, piece.size()) == piece;
        at += piece.size();
        left -= piece.size();
    });
    ::close(fd);
    return same && left == 0;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error, AtLink atLink)
{
    return writeFileAtomically(path, [&](const PieceWriter& write) { write(data); }, error, atLink);
}

bool writeFileAtomically(const QString& path, const std::function<void(const PieceWriter&)>& produce,
                         QString* error, AtLink atLink)
{
    if (atLink == AtLink::Refuse && isLink(path)) {
        if (error)
            *error = linkRefused(path);
        return false;
    }
    // The file may record what earlier writes left for the disk to take in
    // its own time: those reach the disk first, and a record of writes that
    // did not is not written.
    if (!flushDeferredWrites()) {
        if (error)
            *error = QStringLiteral("Files written before could not be saved to the disk.");
        return false;
    }
    const QFileInfo target(path);
    // A device or a pipe cannot be replaced by another file: it is written
    // as it is, and its own error (such as a full device) is the one told.
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeDevice(path, produce, error);
    if (atLink == AtLink::Refuse) {
        QDir().mkpath(target.absolutePath());
    } else if (const QFileInfo folder(target.absolutePath()); !folder.isDir()) {
        if (error)
            *error = folder.exists() ? QStringLiteral("%1 is not a folder").arg(folder.filePath())
                                     : QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
        return false;
    }
    // What the file holds already is not written again: a re-run that
    // changes nothing leaves its files as they were, and the disk idle.
    if (target.isFile() && holdsAlready(path, produce))
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool written = true;
    produce([&](QByteArrayView piece) {
        if (written && file.write(piece.data(), piece.size()) != piece.size())
            written = false;
    });
    if (!written) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool openLogFile(QFile& file, const QString& path, bool empty, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Without blocking: a pipe at the path would wait for a reader.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int why = errno;
        return fail(why == ELOOP ? linkRefused(path)
                                 : QStringLiteral("cannot open %1: %2")
                                       .arg(path, QString::fromLocal8Bit(std::strerror(why))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 is not a plain file").arg(path));
    }
    if (empty && ::ftruncate(fd, 0) != 0) {
        const int why = errno;
        ::close(fd);
        return fail(QStringLiteral("cannot empty %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(why))));
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

} // namespace platform
