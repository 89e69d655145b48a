#pragma once
// The small pictures of the ring-tone lists (a note, and the marked note of
// the active tone or entry), the picture of playing on the PC and the
// plug-in's own icons.

#include <QIcon>

namespace sonaris {

QIcon toneIcon(bool active);
// The picture over the panels that play on the PC: a screen with a note
// on it, 32 x 32; a picture, not a button.
QIcon pcPlayPicture();
// An icon of the plug-in's module at 16 x 16.
QIcon moduleIcon(unsigned id);

} // namespace sonaris
