#pragma once
// Fitting a picture to the phone and turning it into black and white: the
// computation behind the picture editor's Cut, Black&White and sliders, on
// the image kit's bitmaps.
//
// - The cut takes the rectangle out of the loaded picture (or all of it)
//   and, when the result is wider or higher than the phone's picture,
//   resizes it to exactly the phone's size, aspect or not; it never
//   enlarges.
// - Black and white is a grey copy, a tone mapping by the contrast factor
//   and the brightness, and Floyd-Steinberg error diffusion with integer
//   shares, rows top down and each row left to right.
// - Slider positions run from 0 to 40; 20, the middle, leaves the tones as
//   they are.

#include "platform/imagekit/winbmp.h"
#include "plugins/common/export.h"

#include <optional>

namespace lumagraf {

inline constexpr int kSliderMiddle = 20;

// 10 to the power (position - 20) x 0.05: 0.1 at 0, 1 at 20, 10 at 40.
double ContrastFactor(int contrastPosition);
// position - 20, from -20 to +20; the tone mapping multiplies it by 12.
double Brightness(int brightnessPosition);

// One grey value through the tone mapping: v = brightness x 12 +
// contrast x (grey - 128) in floating point, held to -128..127, then
// v + 128 truncated toward zero.
int ToneMap(int grey, double contrast, double brightness);

// Adds the error to the pixel, held to 0..255.
void DistributeError(unsigned char* pixel, int error);

// Tone mapping and error diffusion in place on an 8-bit grey picture (index
// = grey value); afterwards it holds only 0 and 255. Raises
// imagekit::CTextException for a picture of another depth.
void FloydSteinberg(imagekit::CWinBmp& picture, double contrast, double brightness);

// A rectangle of picture pixels as the canvas gives it; right and bottom
// are the column and row after it.
struct CutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The cut picture of the loaded one for a phone picture of phoneWidth x
// phoneHeight. A rectangle reaching past the picture's edge is limited to
// the picture; one with nothing inside it counts as none. Raises
// imagekit::CTextException for an empty loaded picture or a phone size the
// kit will not make (0, negative, huge); `cut` then keeps what it held.
PLUGIN_EXPORT void CutPicture(imagekit::CWinBmp& cut, const imagekit::CWinBmp& loaded,
                              const std::optional<CutRect>& rect, int phoneWidth, int phoneHeight);

// The black-and-white picture of the cut one, at 32 bits per pixel: a grey
// copy through FloydSteinberg with the contrast factor and brightness.
PLUGIN_EXPORT void BlackAndWhite(imagekit::CWinBmp& blackAndWhite, const imagekit::CWinBmp& cut,
                                 double contrast, double brightness);

} // namespace lumagraf
