#include "pelmora/tables/phonetext_lines.h"

#include "pelmora/foundation/unicode.h"

namespace phoneText {

qsizetype lineEnd(QStringView text, qsizetype from)
{
    for (qsizetype at = from;; ++at) {
        at = text.indexOf(u'\r', at);
        if (at < 0 || at + 1 >= text.size())
            return -1;
        if (text[at + 1] == u'\n')
            return at;
    }
}

qsizetype find(QStringView text, QStringView separator, qsizetype from)
{
    if (separator == kLineEnd)
        return lineEnd(text, from);
    if (separator.size() == 1)
        return text.indexOf(separator.front(), from);
    return text.indexOf(separator, from);
}

bool isQuotedPrintable(QStringView parameters)
{
    constexpr QStringView kCoding = u"ENCODING=QUOTED-PRINTABLE";
    return parameters.size() >= kCoding.size() && parameters.contains(kCoding);
}

QStringView takeLine(QStringView& rest)
{
    const qsizetype end = lineEnd(rest);
    if (end < 0) {
        const QStringView line = rest;
        rest = {};
        return line;
    }
    const QStringView line = rest.left(end);
    rest = rest.mid(end + kLineEnd.size());
    return line;
}

void joinSoftLineBreaks(QStringView parameters, QString& value, QStringView& rest)
{
    if (!value.endsWith(u'=') || !isQuotedPrintable(parameters))
        return;
    while (value.endsWith(u'=') && !rest.isEmpty()) {
        value.chop(1);
        value += takeLine(rest);
    }
}

void decodeValue(QString& value, QStringView parameters, bool& decoded)
{
    // Only a coded value has anything to decode.
    if (!isQuotedPrintable(parameters))
        return;
    bool now = false;
    unicode::encodeString(value, parameters, now);
    if (!now)
        return;
    decoded = true;
    value.remove(QChar(0));
}

} // namespace phoneText
