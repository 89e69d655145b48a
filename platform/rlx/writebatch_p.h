#pragma once
// What a process writes to a phone image without waiting for the disk, and
// the marker that tells the image's later sessions when such writes were cut
// off.
//
// A session's files reach the disk together with the process's other pending
// writes (platform::flushDeferredWrites: before a record such as the contact
// snapshot is written, and when the process ends). While a process changes
// the phone book, info.log is rewritten in place, not replaced (a new file
// per change would make and delete a file for every card). A change cut off
// between its card and info.log is found by the process's marker: a file in
// the staging folder that the process keeps locked, on the disk before the
// first change it covers and removed once the changes are. A marker that no
// process holds (its process was killed, or the system went down) makes the
// session that finds it count the book again. The marker also covers the new
// cards and calendar entries whose bytes are not sent to the disk before
// their names: it holds the identities of the unnamed files they are made
// of, on the disk before any of them is named, and that session takes away
// such a file that a power cut left empty. An entry any other process made
// never has one of those identities, so it is left as it is.

#include "platform/rlx/imagefs_p.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rlx::detail {

// Marker names in the staging folder begin with this letter.
inline constexpr char kMarkerLetter = 'b';

// This process holds a marker in the image `dir`.
bool bookMarkerHeld(const QString& dir, ImageId id);
// Makes sure this process holds a marker in the staging folder `staging` of
// the image `dir` (open as `root`). False when the marker can't be made
// durable.
bool holdBookMarker(const QString& dir, ImageId id, int root, int staging);

// The entry `name` of the staging folder is a marker a live process holds.
bool heldMarker(int staging, const QString& name);

// The generation of the file open as `fd`; none where the file system
// does not tell it.
std::optional<uint32_t> generationOf(int fd);
// An unnamed new file of the image `dir` for a new card or calendar entry,
// covered by this process's marker there: its identity is on the disk in the
// marker before the file is handed out. Invalid where the process holds no
// marker in the image or the file system can't tell a file's generation.
Fd coveredNewFile(const QString& dir, ImageId id);
// The identities of the files a marker's bytes say it covers.
std::vector<CoveredFile> coveredFilesOf(const QByteArray& marker);

// After a session of the image `dir` (open as `root`) wrote files: they are
// made durable with the process's other pending writes, which then also
// removes this process's marker and takes the emptied staging folder away.
void syncImageLater(const QString& dir, ImageId id, int root);

// In a forked child: the pending writes are the parent's.
void forgetPendingWritesOfParent();

// Sessions open on this thread: a flush run inside one does not wait for the
// image's lock, which the thread already holds.
void sessionOpened();
void sessionClosed();
bool sessionOpenOnThisThread();

} // namespace rlx::detail
