#pragma once
// Opening and reading a file a user named when it is a plain file: a device
// (/dev/zero), a pipe or a folder is refused before anything is read, and
// opening never waits (a pipe without a writer would keep open() waiting for
// ever). A whole read takes no more than its limit, whatever size the file
// claims.

#include <QByteArray>
#include <QString>

class QFile;
struct stat;

namespace platform {

enum class ReadStatus {
    Ok,
    NotFound,    // missing, or cannot be opened (the reason in `error`)
    NotRegular,  // a device, pipe, socket or folder
    TooLarge,    // more than the limit
    Failed,      // a read failed
};

// The reason that comes with a status other than Ok, in words a user can
// act on: "no such file", "no such folder" (the file's folder is missing),
// "it is a folder", "it is a pipe", "it is a device", "it is a socket",
// "it holds 300000000 bytes, more than the 268435456 bytes that are read",
// or the system's reason ("Permission denied").

// Opens `path` for reading into `file` (which must not be open) when it is a
// regular file; otherwise NotFound or NotRegular and, in `error`, the
// reason. The file read is the one checked, so a name that changes between
// the check and the read cannot slip anything else in.
ReadStatus openRegularFile(const QString& path, QFile& file, QString* error = nullptr);

// The bytes of `path` into `out` when it is a regular file of at most
// `maxBytes`; otherwise a status and, in `error`, the reason. A file whose
// size is over the limit is refused before anything is read.
ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error = nullptr);

// Whether `path` is a regular file that can be opened for reading, for a
// reader that opens it by its name itself (a database); the reason as above.
ReadStatus checkRegularFile(const QString& path, QString* error = nullptr);

// Which file stands at a path, and as last written: equal identities taken
// at two moments mean that no one replaced or wrote the file in between
// (for a folder: that no name in it was made, replaced or removed), once
// the file has settled (below). A path where nothing stands has the
// identity of a missing file.
struct FileIdentity {
    bool exists = false;
    bool regular = false; // a plain file, not a device, pipe or folder
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;
    qint64 ctimeSec = 0; // the last change of the file or its entry
    qint64 ctimeNsec = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity fileIdentity(const QString& path);
// The identity of the file `st` describes (from stat, fstat or fstatat).
FileIdentity fileIdentity(const struct stat& st);

} // namespace platform
