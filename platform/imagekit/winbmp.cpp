/*
 * Paints the bitmap unsmoothed; Draw is StretchDraw at the picture's own size, so both share its
 * checks.
 */
#include "platform/imagekit/winbmp.h"

#include <QPainter>

namespace imagekit {

void CWinBmp::Draw(QPainter& painter, int x, int y) const
{
    StretchDraw(painter, x, y, GetWidth(), GetHeight());
}

void CWinBmp::StretchDraw(QPainter& painter, int x, int y, int width, int height) const
{
    if (IsEmpty() || width <= 0 || height <= 0)
        return;
    // Saved and restored so that the caller's smoothing hint survives.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x, y, width, height), m_image);
    painter.restore();
}

} // namespace imagekit
