#include "pelmora/tables/phonetext_lines.h"

#include "pelmora/foundation/unicode.h"

namespace phoneText {

bool isQuotedPrintable(QStringView parameters)
{
    return parameters.contains(u"ENCODING=QUOTED-PRINTABLE");
}

QStringView takeLine(QStringView& rest)
{
    const qsizetype end = rest.indexOf(kLineEnd);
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
    bool now = false;
    unicode::encodeString(value, parameters, now);
    if (!now)
        return;
    decoded = true;
    value.remove(QChar(0));
}

} // namespace phoneText
