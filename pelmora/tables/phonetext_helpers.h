#pragma once
// Small text steps shared by the phone text readers and writers.

#include <QString>

namespace phonetext {

// Every CR LF pair becomes one blank, then every TAB one blank, then the
// blanks at both ends go; other control characters stay.
inline QString removeControlCharacters(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\t', u' ');
    qsizetype first = 0;
    qsizetype last = out.size();
    while (first < last && out[first] == u' ')
        ++first;
    while (last > first && out[last - 1] == u' ')
        --last;
    return out.mid(first, last - first);
}

// The phone's length limit of a number: one more for a leading "+".
inline int phoneNumberLength(const QString& number, int withoutPlus, int withPlus)
{
    return number.startsWith(u'+') ? withPlus : withoutPlus;
}

} // namespace phonetext
