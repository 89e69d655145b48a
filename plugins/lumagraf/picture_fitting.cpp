/*
 * Computes the cut picture and its black-and-white version from bitmaps and numbers, keeping no
 * state between calls. The result of CutPicture is the input of BlackAndWhite, which makes a grey
 * copy and has FloydSteinberg map its tones and spread the rounding errors. Both work in local
 * bitmaps and fill the caller's last, so the source picture stays unchanged.
 */
#include "plugins/lumagraf/picture_fitting.h"

#include <algorithm>
#include <cmath>

namespace lumagraf {

using imagekit::CTextException;
using imagekit::CWinBmp;

// Equal distances from the middle give reciprocal factors: 26 gives about 2, 14 about 0.5.
double ContrastFactor(int contrastPosition)
{
    return std::pow(10.0, (contrastPosition - kSliderMiddle) * 0.05);
}

double Brightness(int brightnessPosition)
{
    return brightnessPosition - kSliderMiddle;
}

int ToneMap(int grey, double contrast, double brightness)
{
    // Contrast turns around grey 128, which it leaves in place. Grey 100 with contrast 2 and
    // brightness 5 gives 60 - 56 = 4, so 132.
    const double v = std::clamp(brightness * 12 + contrast * (grey - 128), -128.0, 127.0);
    return int(v + 128);
}

void DistributeError(unsigned char* pixel, int error)
{
    *pixel = static_cast<unsigned char>(std::clamp(*pixel + error, 0, 255));
}

void FloydSteinberg(CWinBmp& picture, double contrast, double brightness)
{
    if (picture.GetBitsPerPixel() != 8)
        throw CTextException(QStringLiteral("Black and white needs a grey picture of 8 bits per pixel."));
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    uint8_t* const* lines = picture.GetLineArray();

    // The mapping depends on the grey value alone: one table serves.
    unsigned char tone[256];
    for (int p = 0; p < 256; ++p)
        tone[p] = static_cast<unsigned char>(ToneMap(p, contrast, brightness));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            lines[i][j] = tone[lines[i][j]];

    // Each share is truncated on its own, so the shares of an error can sum
    // to less than the error.
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const int old = lines[i][j];
            const int now = old >= 128 ? 255 : 0;
            lines[i][j] = static_cast<uint8_t>(now);
            const int e = old - now;
            // Only 0 and 255 leave no error to spread.
            if (e == 0)
                continue;
            // The shares are 7, 5, 1 and 3 sixteenths and go only to pixels not yet visited; those
            // beyond an edge are dropped. Grey 100 turns to 0 with error 100, giving 43 right, 31
            // below, 6 below right and 18 below left, 98 in all.
            if (j < w - 1)
                DistributeError(&lines[i][j + 1], int(e * 0.4375));
            if (i < h - 1) {
                DistributeError(&lines[i + 1][j], int(e * 0.3125));
                if (j < w - 1)
                    DistributeError(&lines[i + 1][j + 1], int(e * 0.0625));
                if (j > 0)
                    DistributeError(&lines[i + 1][j - 1], int(e * 0.1875));
            }
        }
    }
}

void CutPicture(CWinBmp& cut, const CWinBmp& loaded, const std::optional<CutRect>& rect, int phoneWidth,
                int phoneHeight)
{
    if (loaded.IsEmpty())
        throw CTextException(QStringLiteral("There is no picture to cut."));
    CWinBmp result;
    std::optional<CutRect> inside;
    if (rect) {
        const CutRect r{std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, loaded.GetWidth()),
                        std::min(rect->bottom, loaded.GetHeight())};
        // A rectangle wholly outside ends up with its sides crossed or equal, and the whole
        // picture is used.
        if (r.left < r.right && r.top < r.bottom)
            inside = r;
    }
    if (inside)
        result.CreateCropped(loaded, inside->left, inside->right, inside->top, inside->bottom);
    else
        result.CreateCopy(loaded, 0);
    // One side too large is enough, and then both take the phone's size: for 101 x 80, a 150 x 40
    // cut becomes 101 x 80.
    if (result.GetWidth() > phoneWidth || result.GetHeight() > phoneHeight)
        result.ResizeBilinear(phoneWidth, phoneHeight);
    cut = result;
}

void BlackAndWhite(CWinBmp& blackAndWhite, const CWinBmp& cut, double contrast, double brightness)
{
    CWinBmp grey;
    grey.CreateGrayscaleCopy(cut);
    FloydSteinberg(grey, contrast, brightness);
    blackAndWhite.CreateCopy(grey, 32);
}

} // namespace lumagraf
