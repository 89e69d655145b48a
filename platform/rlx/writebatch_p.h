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
// their names: that session takes away those a power cut left empty.

#include "platform/rlx/imagefs_p.h"

#include <QString>

#include <functional>

namespace rlx::detail {

// Marker names in the staging folder begin with this letter.
inline constexpr char kMarkerLetter = 'b';

// This process holds a marker in the image `dir`.
bool bookMarkerHeld(const QString& dir, ImageId id);
// Makes sure this process holds a marker in the staging folder `staging` of
// the image `dir` (open as `root`); `changing` runs before the folder is
// changed. False when the marker can't be made durable.
bool holdBookMarker(const QString& dir, ImageId id, int root, int staging, const std::function<void()>& changing);

// The entry `name` of the staging folder is a marker a live process holds.
bool heldMarker(int staging, const QString& name);

// After a session of the image `dir` (open as `root`) wrote files: they are
// made durable with the process's other pending writes, which then also
// removes this process's marker and takes the emptied staging folder away.
void syncImageLater(const QString& dir, ImageId id, int root);

// Sessions open on this thread: a flush run inside one does not wait for the
// image's lock, which the thread already holds.
void sessionOpened();
void sessionClosed();
bool sessionOpenOnThisThread();

} // namespace rlx::detail
