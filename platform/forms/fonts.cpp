/*
 * Converts fonts between the layer's own record and Qt's, and measures text in whole pixels scaled
 * to twips.
 */
#include "platform/forms/fonts.h"

#include "platform/forms/screen.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

namespace forms {

QFont Font::toQFont() const
{
    QFont f(Name);
    // QFont refuses a size of zero or less, and pointSizeF gives -1 for a font sized in pixels.
    f.setPointSizeF(Size > 0 ? Size : 8.25);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    return f;
}

Font Font::fromQFont(const QFont& font)
{
    Font f;
    f.Name = font.family();
    f.Size = font.pointSizeF();
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    return f;
}

int TextWidth(const Font& font, const QString& text)
{
    ensureApplication();
    QFontMetricsF m(font.toQFont());
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, m.horizontalAdvance(line));
    // Rounded up before scaling, so 10.2 pixels count as 11 and the text is not cut.
    return int(std::ceil(widest)) * TwipsPerPixel;
}

int TextHeight(const Font& font, const QString& text)
{
    ensureApplication();
    QFontMetricsF m(font.toQFont());
    // An empty text still counts as one line.
    const auto lines = text.count(u'\n') + 1;
    return int(std::ceil(m.height() * lines)) * TwipsPerPixel;
}

QStringList FontNames()
{
    ensureApplication();
    return QFontDatabase::families();
}

} // namespace forms
