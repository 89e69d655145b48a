#include "platform/system/paths.h"

#include "platform/system/deferred_sync.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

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

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return writeFileAtomically(path, [&](const PieceWriter& write) { write(data); }, error);
}

bool writeFileAtomically(const QString& path, const std::function<void(const PieceWriter&)>& produce,
                         QString* error)
{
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
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(path);
        bool ok = device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        produce([&](QByteArrayView piece) {
            if (ok && device.write(piece.data(), piece.size()) != piece.size())
                ok = false;
        });
        ok = ok && device.flush();
        if (!ok && error)
            *error = device.errorString();
        return ok;
    }
    QDir().mkpath(target.absolutePath());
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

} // namespace platform
