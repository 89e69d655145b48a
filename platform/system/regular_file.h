#pragma once
// Reading a file a user named, whole, when it is a plain file of bounded
// size: a device (/dev/zero), a pipe or a folder is refused before anything
// is read, and no more than the limit is ever read, whatever size the file
// claims.

#include <QByteArray>
#include <QString>

namespace platform {

enum class ReadStatus {
    Ok,
    NotFound,    // missing, or cannot be opened (the reason in `error`)
    NotRegular,  // a device, pipe, socket or folder
    TooLarge,    // more than the limit
    Failed,      // a read failed
};

// The bytes of `path` into `out` when it is a regular file of at most
// `maxBytes`; otherwise a status and, in `error`, the system's reason.
ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error = nullptr);

} // namespace platform
