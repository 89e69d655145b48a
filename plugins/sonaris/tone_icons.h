#pragma once
// The small pictures of the ring-tone lists (a note, and the marked note of
// the active tone or entry) and the plug-in's own icons.

#include <QIcon>

namespace sonaris {

QIcon toneIcon(bool active);
// An icon of the plug-in's module at 16 x 16.
QIcon moduleIcon(unsigned id);

} // namespace sonaris
