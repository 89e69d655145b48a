#pragma once
// The small pictures of the ring-tone lists: a note, and the marked note of
// the active tone or entry.

#include <QIcon>

namespace sonaris {

QIcon toneIcon(bool active);

} // namespace sonaris
