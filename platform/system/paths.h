#pragma once
// The stand-ins' state folder and the mapping of Windows paths to it.
//
// All state of the stand-in layers (registry file, phone image, PIM store,
// the folder behind drive "c:") lives under $CORVINA_HOME, by default
// ~/.local/share/corvina. Windows paths from settings and files pass through
// mapPath() and nowhere else: "c:\x\y" becomes "$CORVINA_HOME/drive_c/x/y".

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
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
// Why the state folder may not be used: it or its drive "c:" folder belongs
// to another user or may be written by others, who could then replace the
// files the program keeps there or plant links in their place. Empty when
// it may be used (a missing folder too: the program makes it). Without a
// home to put it in (stateHomeProblem), that is the problem.
QString stateFolderProblem();
// Why there is no state folder to use: CORVINA_HOME is not set and HOME
// names no folder (it is not set, not a full path, or no folder there).
// Empty when there is one.
QString stateHomeProblem();

// What a writer does where a link stands at the path. The program's own
// files (those of the state folder) are never written through one: a link
// planted there would make the program overwrite the file it points to, and
// a missing folder of theirs is made. A file the user names (an export,
// "Save as") may be a link of the user's own, and its target is written;
// its folder must be there: no folder the user did not ask for is made.
enum class AtLink { Refuse, Follow };

// Write `data` so that a crash leaves the old or the new file, never a mix:
// the new file is written beside the old one and renamed into its place.
// Writes left pending (deferred_sync.h) are made durable first. Creates
// missing parent folders of the program's own files (AtLink::Refuse). A
// device or pipe that stands at `path` is written directly (a pipe only
// while something reads from it). False (with `error` set) on failure, a
// link refused or a missing folder included. A plain file that holds those
// bytes already is left as it is (not written, nor replaced).
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         AtLink atLink = AtLink::Refuse);
// The same for content made in pieces, so that a large file is never held
// whole: `produce` hands each piece in order to the writer it is given. It
// runs twice where a file is there already and its bytes differ (compared,
// then written), so it must make the same pieces each time.
using PieceWriter = std::function<void(QByteArrayView piece)>;
bool writeFileAtomically(const QString& path, const std::function<void(const PieceWriter&)>& produce,
                         QString* error = nullptr, AtLink atLink = AtLink::Refuse);

// Opens `file` for a log that grows line by line (a trace of the program's
// own), at `path`: emptied first with `empty`, else written on at its end;
// made when missing. Only a plain file is written: a link, a pipe or a
// folder at `path` is refused, with the reason in `error`.
bool openLogFile(QFile& file, const QString& path, bool empty, QString* error = nullptr);

} // namespace platform
