/*
 * Offers Windows-style drawing calls on top of a QPainter. The DC remembers the colours,
 * background mode, pen, font and current position set by its caller, and the drawing methods turn
 * them into painter settings for one call. Methods that change the painter's pen, brush or
 * composition mode do so between save() and restore(), so nothing leaks into the next call. The
 * font is the exception: it stays set on the painter. The painter is used through a pointer and
 * must stay active as long as the DC draws.
 */
#include "platform/host/dc.h"

#include <QFontMetrics>

namespace host {

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored
// and the colour is opaque.
QColor toQColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

COLORREF fromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The colours are fixed here and do not follow the desktop's theme. An index that is not listed
// gives 0, which is black.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(212, 208, 200);
    default: return 0;
    }
}

// Removes the "&" markers and reports where the first marked letter stands in the resulting text,
// or -1 if there is none. "&Save && E&xit" becomes "Save & Exit" with 0: the doubled "&" yields a
// literal one, and the later marker is dropped without moving the index. A single "&" at the very
// end stays as text.
QString withoutPrefix(const QString& text, int* underlined)
{
    QString shown;
    int mark = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && mark < 0)
                mark = static_cast<int>(shown.size());
        }
        shown += text[i];
    }
    if (underlined)
        *underlined = mark;
    return shown;
}

DC::DC(QPainter* painter, const QFont& font) : m_painter(painter), m_font(font)
{
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setFont(m_font);
}

// Like the other setters built on std::exchange, it returns the former value so that a caller can
// put it back afterwards.
COLORREF DC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

COLORREF DC::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color);
}

int DC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

QFont DC::SelectFont(const QFont& font)
{
    QFont old = std::exchange(m_font, font);
    // Text is drawn with the painter's font but measured with m_font, so the two have to change
    // together.
    m_painter->setFont(m_font);
    return old;
}

void DC::SelectPen(int width, COLORREF color)
{
    m_penWidth = std::max(1, width);
    m_penColor = color;
}

void DC::MoveTo(int x, int y)
{
    m_position = QPoint(x, y);
}

void DC::LineTo(int x, int y)
{
    const QPoint to(x, y);
    const QPoint from = m_position;
    // The position moves even if nothing is drawn. The next LineTo() starts on the pixel left out
    // here, so joined lines do not paint their corners twice.
    m_position = to;
    if (from == to)
        return;
    // The last pixel is left out: step back one pixel towards the start.
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // From (0,0) to (10,4) there are 10 steps, so the line ends at (9,3). The early return above
    // guarantees at least one step and so no division by zero. With exactly one step the end falls
    // on the start, and a single point is drawn.
    const QPoint last(from.x() + dx * (steps - 1) / steps, from.y() + dy * (steps - 1) / steps);
    m_painter->save();
    m_painter->setPen(QPen(toQColor(m_penColor), m_penWidth));
    if (last == from)
        m_painter->drawPoint(from);
    else
        m_painter->drawLine(from, last);
    m_painter->restore();
}

void DC::FrameRectangle(const QRect& rect)
{
    m_painter->save();
    m_painter->setPen(QPen(toQColor(m_penColor), m_penWidth));
    m_painter->setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect() covers one pixel more than the given width and height. The
    // reduction keeps a 10 x 10 frame on pixels 0 to 9.
    m_painter->drawRect(rect.adjusted(0, 0, -1, -1));
    m_painter->restore();
}

void DC::FillSolidRect(const QRect& rect, COLORREF color)
{
    m_painter->fillRect(rect, toQColor(color));
}

void DC::DrawFrameControl(const QRect& rect, unsigned type, unsigned state)
{
    if (type != DFC_BUTTON || rect.width() < 2 || rect.height() < 2)
        return;
    const QColor face = toQColor(GetSysColor(COLOR_BTNFACE));
    m_painter->fillRect(rect, face);
    // The top and left lines stop one pixel short, so the top right and bottom left corners take
    // the bottom-right colour.
    const auto edge = [&](const QRect& r, COLORREF topLeft, COLORREF bottomRight) {
        m_painter->setPen(toQColor(topLeft));
        m_painter->drawLine(r.left(), r.top(), r.right() - 1, r.top());
        m_painter->drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        m_painter->setPen(toQColor(bottomRight));
        m_painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        m_painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    };
    m_painter->save();
    if (state & DFCS_PUSHED) {
        // Pressed: a dark frame with the shadow inside it.
        edge(rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
        edge(rect.adjusted(1, 1, -1, -1), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE));
    } else {
        edge(rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        edge(rect.adjusted(1, 1, -1, -1), GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    m_painter->restore();
}

namespace {

// The embossed look of a disabled image: its shape in the highlight colour
// one pixel down and right, then in the shadow colour. The shape is what is
// neither transparent nor white.
void drawDisabled(QPainter* painter, const QPoint& at, const QImage& image)
{
    QImage shape(image.size(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            // Half-transparent and near-white pixels are dropped: opaque grey 128 belongs to the
            // shape, opaque grey 230 does not.
            if (qAlpha(p) >= 128 && qGray(p) < 224)
                shape.setPixel(x, y, 0xFF000000u);
        }
    const auto tinted = [&](COLORREF color) {
        QImage t = shape;
        QPainter p(&t);
        // SourceIn keeps the alpha of what is already there, so the fill colours only the shape's
        // pixels and the rest stays transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(t.rect(), toQColor(color));
        return t;
    };
    // The highlight goes first, so that the shadow copy covers it where they overlap and only its
    // lower right edge shows.
    painter->drawImage(at + QPoint(1, 1), tinted(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter->drawImage(at, tinted(GetSysColor(COLOR_BTNSHADOW)));
}

} // namespace

void DC::DrawStateImage(const QPoint& at, const QSize& size, const QImage& image, unsigned flags)
{
    if (image.isNull())
        return;
    // A default QSize() is not valid and so asks for the image's own size.
    const QImage scaled = image.size() == size || !size.isValid()
                              ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (flags & DSS_DISABLED)
        drawDisabled(m_painter, at, scaled);
    else
        m_painter->drawImage(at, scaled);
}

// Draws one line of text with its top left corner at the given point. QPainter places text by its
// baseline, hence the added ascent. The underline is drawn by hand: for "E&xit" it starts after
// the width of "E" and is as wide as "x", one pixel below the baseline.
void DC::paintText(const QPoint& at, const QString& text, const QColor& color, bool prefix)
{
    int underlined = -1;
    const QString shown = prefix ? withoutPrefix(text, &underlined) : text;
    const QFontMetrics metrics(m_font);
    m_painter->save();
    m_painter->setPen(color);
    m_painter->drawText(at.x(), at.y() + metrics.ascent(), shown);
    if (underlined >= 0) {
        const int x = at.x() + metrics.horizontalAdvance(shown.left(underlined));
        const int w = metrics.horizontalAdvance(shown.mid(underlined, 1));
        const int y = at.y() + metrics.ascent() + 1;
        m_painter->drawLine(x, y, x + w - 1, y);
    }
    m_painter->restore();
}

// Disabled text ignores m_textColor: a highlight copy one pixel down and right lies under a shadow
// copy, matching the look of drawDisabled().
void DC::DrawStateText(const QPoint& at, const QString& text, unsigned flags)
{
    const bool prefix = (flags & 0xF) == DST_PREFIXTEXT;
    if (flags & DSS_DISABLED) {
        paintText(at + QPoint(1, 1), text, toQColor(GetSysColor(COLOR_BTNHIGHLIGHT)), prefix);
        paintText(at, text, toQColor(GetSysColor(COLOR_BTNSHADOW)), prefix);
    } else {
        paintText(at, text, toQColor(m_textColor), prefix);
    }
}

// The prefix argument has to match the way the text will be drawn, or the "&" is counted in the
// width. The height is that of the font, even for empty text.
QSize DC::GetTextExtent(const QString& text, bool prefix) const
{
    const QFontMetrics metrics(m_font);
    return QSize(metrics.horizontalAdvance(prefix ? withoutPrefix(text) : text), metrics.height());
}

void DC::DrawText(const QString& text, const QRect& rect, unsigned format)
{
    int flags = Qt::TextSingleLine;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    // Wrapping replaces the single-line flag unless the caller asks for DT_SINGLELINE, so plain
    // calls may fill several lines.
    if (!(format & DT_SINGLELINE))
        flags = (flags & ~Qt::TextSingleLine) | Qt::TextWordWrap;
    const QString shown = (format & DT_NOPREFIX) ? text : withoutPrefix(text);
    m_painter->save();
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(rect, toQColor(m_bkColor));
    m_painter->setPen(toQColor(m_textColor));
    m_painter->drawText(rect, flags, shown);
    m_painter->restore();
}

void DC::DrawFocusRect(const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    m_painter->save();
    // XOR with white inverts the pixel, so the face colour (212, 208, 200) becomes (43, 47, 55).
    // Drawing the same rectangle a second time restores what was there.
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter->setPen(QColor(255, 255, 255));
    // Every other pixel along the frame, counted around it.
    int n = 0;
    // The counter runs on across the corners, so the dots keep their rhythm. Each pixel must be
    // visited once only, as a second XOR would undo the first, so each side skips the corner
    // already counted. A 4 x 3 frame counts 4 + 2 + 3 + 1 = 10 pixels and draws 5.
    const auto dot = [&](int x, int y) {
        if (n++ % 2 == 0)
            m_painter->drawPoint(x, y);
    };
    for (int x = rect.left(); x <= rect.right(); ++x)
        dot(x, rect.top());
    for (int y = rect.top() + 1; y <= rect.bottom(); ++y)
        dot(rect.right(), y);
    // In a rectangle one pixel high the bottom row is the top row again, and in one a single pixel
    // wide the left column is the right one. Both checks prevent a second pass.
    if (rect.height() > 1)
        for (int x = rect.right() - 1; x >= rect.left(); --x)
            dot(x, rect.bottom());
    if (rect.width() > 1)
        for (int y = rect.bottom() - 1; y > rect.top(); --y)
            dot(rect.left(), y);
    m_painter->restore();
}

} // namespace host
