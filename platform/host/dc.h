#pragma once
// The drawing context of the plug-in host's dialog layer over a QPainter:
// the pens, text, frames and state drawings that owner-drawn controls and
// dialog faces use, with the system's classic colours. Rectangles are
// QRects (pixels; right and bottom inside the rectangle as QRect counts
// them); colours are COLORREFs 0x00BBGGRR.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>

namespace host {

using COLORREF = uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
QColor toQColor(COLORREF c);
COLORREF fromQColor(const QColor& c);

// GetSysColor indexes.
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
// The classic scheme's colour of a display element.
COLORREF GetSysColor(int index);

// DrawFrameControl.
inline constexpr unsigned DFC_BUTTON = 4;
inline constexpr unsigned DFCS_BUTTONPUSH = 0x0010;
inline constexpr unsigned DFCS_INACTIVE = 0x0100;
inline constexpr unsigned DFCS_PUSHED = 0x0200;

// DrawState kinds and states.
inline constexpr unsigned DST_TEXT = 0x0001;
inline constexpr unsigned DST_PREFIXTEXT = 0x0002;
inline constexpr unsigned DST_ICON = 0x0003;
inline constexpr unsigned DST_BITMAP = 0x0004;
inline constexpr unsigned DSS_NORMAL = 0x0000;
inline constexpr unsigned DSS_DISABLED = 0x0020;

// DrawText formats.
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_NOPREFIX = 0x0800;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// A text with ampersand mnemonics as it is shown ("&&" is one "&"), and the
// position of the underlined character (-1 when none).
QString withoutPrefix(const QString& text, int* underlined = nullptr);

class DC {
public:
    // `font` is the window's font; the painter is not owned.
    explicit DC(QPainter* painter, const QFont& font = QFont());

    QPainter* painter() const { return m_painter; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    QFont SelectFont(const QFont& font);
    const QFont& font() const { return m_font; }
    // A solid pen of a width in a colour; the stock black pen is (1, 0).
    void SelectPen(int width, COLORREF color);

    void MoveTo(int x, int y);
    // A line to the point, the point itself excluded.
    void LineTo(int x, int y);
    // The outline of the rectangle with the current pen.
    void FrameRectangle(const QRect& rect);
    void FillSolidRect(const QRect& rect, COLORREF color);
    void DrawFrameControl(const QRect& rect, unsigned type, unsigned state);
    // DrawState: an image at a position and size, or a text whose top left is
    // the position; DSS_DISABLED draws the embossed grey look.
    void DrawStateImage(const QPoint& at, const QSize& size, const QImage& image, unsigned flags);
    void DrawStateText(const QPoint& at, const QString& text, unsigned flags);
    // The size a text takes in the current font (mnemonics not counted).
    QSize GetTextExtent(const QString& text, bool prefix = true) const;
    void DrawText(const QString& text, const QRect& rect, unsigned format);
    // The dotted focus frame, drawn by inverting: a second drawing removes it.
    void DrawFocusRect(const QRect& rect);

private:
    void paintText(const QPoint& at, const QString& text, const QColor& color, bool prefix);

    QPainter* m_painter;
    QFont m_font;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    QPoint m_position;
    int m_penWidth = 1;
    COLORREF m_penColor = 0;
};

} // namespace host
