#pragma once
// Colours as the program stores them: a long &HBBGGRR (so &HFF0000 is blue),
// or a system colour &H800000nn. This is the one place they are converted.

#include <QColor>

#include <cstdint>

namespace forms {

// RGB(r, g, b): the long &HBBGGRR.
constexpr int32_t RGB(int r, int g, int b)
{
    return int32_t((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// System colours used by the windows.
inline constexpr int32_t vbButtonFace = int32_t(0x8000000F);
inline constexpr int32_t vbActiveBorder = int32_t(0x8000000A);
inline constexpr int32_t vbWindowBackground = int32_t(0x80000005);
inline constexpr int32_t vbWindowText = int32_t(0x80000008);
inline constexpr int32_t vbHighlight = int32_t(0x8000000D);
inline constexpr int32_t vbHighlightText = int32_t(0x8000000E);

QColor toQColor(int32_t bgr);
// The long of a colour (always a plain &HBBGGRR).
int32_t fromQColor(const QColor& color);

} // namespace forms
