#pragma once
// The bitmap that windows draw: CBmp with drawing on a painter.

#include "platform/imagekit/bitmap.h"

class QPainter;

namespace imagekit {

class CWinBmp : public CBmp {
public:
    // Draws the picture with its top-left corner at (x, y), one pixel per
    // unit of the painter's coordinates; a scaling transform of the painter
    // scales it by nearest neighbour.
    void Draw(QPainter& painter, int x, int y) const;
    // Draws the picture into the rectangle, scaled by nearest neighbour.
    void StretchDraw(QPainter& painter, int x, int y, int width, int height) const;
};

} // namespace imagekit
