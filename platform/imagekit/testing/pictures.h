#pragma once
// Pictures for tests, made pixel by pixel.

#include "platform/imagekit/winbmp.h"

#include <functional>

namespace imagekit::testing {

// A 32-bit picture whose pixel (x, y) has the colour the function gives.
inline CWinBmp filledPicture(int width, int height, const std::function<QRgb(int, int)>& colour)
{
    CWinBmp bmp;
    bmp.Create(width, height, 32);
    uint8_t* const* lines = bmp.GetLineArray();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb*>(lines[y])[x] = colour(x, y);
    return bmp;
}

} // namespace imagekit::testing
