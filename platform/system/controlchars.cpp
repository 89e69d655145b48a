#include "platform/system/controlchars.h"

namespace platform {

QString withoutControlCharacters(const QString& text)
{
    auto kept = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        return (c >= 0x20 && c != 0x7F) || c == u'\t' || c == u'\n' || c == u'\r';
    };
    qsizetype first = 0;
    while (first < text.size() && kept(first))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    for (qsizetype i = first + 1; i < text.size(); ++i)
        if (kept(i))
            out += text[i];
    return out;
}

bool standsForByte(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    return u >= 0xDC80 && u <= 0xDCFF && !(i > 0 && text[i - 1].isHighSurrogate());
}

QString hexEscape(uint32_t value)
{
    return QStringLiteral("\\x") + QString::number(value, 16).rightJustified(2, u'0').toUpper();
}

QString shownText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control)
            out += hexEscape(c.unicode());
        else if (standsForByte(text, i))
            out += hexEscape(c.unicode() - 0xDC00u);
        else
            out += c;
    }
    return out;
}

} // namespace platform
