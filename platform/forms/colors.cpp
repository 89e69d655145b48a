#include "platform/forms/colors.h"

namespace forms {

QColor toQColor(int32_t bgr)
{
    const uint32_t v = uint32_t(bgr);
    if (v & 0x80000000u) {
        // System colours: the fixed look of the classic desktop scheme.
        switch (v & 0xFF) {
        case 0x05: return QColor(255, 255, 255);  // window background
        case 0x08: return QColor(0, 0, 0);        // window text
        case 0x0A: return QColor(212, 208, 200);  // active border
        case 0x0D: return QColor(10, 36, 106);    // highlight
        case 0x0E: return QColor(255, 255, 255);  // highlight text
        case 0x12: return QColor(0, 0, 0);        // button text
        default: return QColor(212, 208, 200);    // button face and the rest
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t fromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

} // namespace forms
