#pragma once
// The fifteen languages of the options dialog: option and flag image names,
// caption and tool-tip texts, the language code and the flag picture.

#include <QPixmap>
#include <QString>

#include <vector>

struct OptionsLanguage {
    QString option;
    QString image;   // empty: no flag image
    int caption = 0; // language text ids
    int toolTip = 0; // 0: none
    QString code;    // four upper-case hexadecimal digits
    QString flag;    // flag picture name, empty for none
};

namespace OptionsLanguages {

// In the order in which the dialog tests them.
const std::vector<OptionsLanguage>& all();
// The row of the code (exact text comparison); -1 for none.
int indexOfCode(const QString& code);
// The code of built-in English texts and of the fallback.
inline const QString English = QStringLiteral("0809");

// A flag picture drawn from its SVG source, fitted into a square of `pixels`
// with a thin frame; a null pixmap for an unknown name.
QPixmap flagPicture(const QString& flag, int pixels);

} // namespace OptionsLanguages
