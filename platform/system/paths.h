#pragma once
// The stand-ins' state folder and the mapping of Windows paths to it.
//
// All state of the stand-in layers (registry file, phone image, PIM store,
// the folder behind drive "c:") lives under $CORVINA_HOME, by default
// ~/.local/share/corvina. Windows paths from settings and files pass through
// mapPath() and nowhere else: "c:\x\y" becomes "$CORVINA_HOME/drive_c/x/y".

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace platform {

QString stateHome();
// Folder that stands for drive `letter` (lower case), created on demand.
QString driveFolder(QChar letter);
// Map a Windows path to a local one: a drive letter to its folder, "\" to "/".
// A path with a drive stays inside the drive's folder: "." and ".." are
// resolved, and a ".." that would climb out of it gives an empty path (no
// file). A path without a drive stays relative.
QString mapPath(const QString& windowsPath);

// Write `data` so that a crash leaves the old or the new file, never a mix.
// Writes left pending (deferred_sync.h) are made durable first. Creates
// missing parent folders. A device or pipe that stands at `path` is
// written directly. False (with `error` set) on failure.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same for content made in pieces, so that a large file is never held
// whole: `produce` hands each piece in order to the writer it is given.
using PieceWriter = std::function<void(QByteArrayView piece)>;
bool writeFileAtomically(const QString& path, const std::function<void(const PieceWriter&)>& produce,
                         QString* error = nullptr);

} // namespace platform
