#pragma once
// Fonts as the windows set them, and text measuring in twips.

#include <QFont>
#include <QString>

namespace forms {

struct Font {
    QString Name = QStringLiteral("Sans Serif");
    double Size = 8.25;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Charset = 0;

    QFont toQFont() const;
    static Font fromQFont(const QFont& font);
};

// Width and height of a text in the font, in twips.
int TextWidth(const Font& font, const QString& text);
int TextHeight(const Font& font, const QString& text);

// The names of the fonts installed (the screen's font list).
QStringList FontNames();

} // namespace forms
