#include "pelmora/tables/phonetext_lines.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/unicode.h"
#include "platform/errors/vberror.h"
#include "platform/system/controlchars.h"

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

void refuseText(const QString& text, const char* what, const char* lines)
{
    const QString kind = QString::fromLatin1(what);
    vb::Raise(ErrorsCode::AppErrorCode::BeginLineMismatch, QStringLiteral("ParsEntryFromMobile"),
              text.isEmpty()
                  ? QStringLiteral("The text is empty: it holds no %1.").arg(kind)
                  : QStringLiteral("The text holds no %1: none of its lines is a line of one (%2, ...).")
                        .arg(kind, QLatin1String(lines)));
}

QStringView lineEndOf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return u"\n";
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? kLineEnd : QStringView(u"\r");
    }
    return kLineEnd;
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

QStringView takeLine(QStringView& rest, QStringView eol)
{
    const qsizetype end = find(rest, eol, 0);
    if (end < 0) {
        const QStringView line = rest;
        rest = {};
        return line;
    }
    const QStringView line = rest.left(end);
    rest = rest.mid(end + eol.size());
    return line;
}

void joinSoftLineBreaks(QStringView parameters, QString& value, QStringView& rest, QStringView eol,
                        QStringList* taken)
{
    if (!value.endsWith(u'=') || !isQuotedPrintable(parameters))
        return;
    while (value.endsWith(u'=') && !rest.isEmpty()) {
        QStringView after = rest;
        const QStringView next = takeLine(after, eol);
        if (next.startsWith(u"BEGIN:", Qt::CaseInsensitive) || next.startsWith(u"END:", Qt::CaseInsensitive))
            return;
        rest = after;
        value.chop(1);
        value += next;
        if (taken)
            taken->append(next.toString());
    }
}

void decodeValue(QString& value, QStringView parameters, bool& decoded)
{
    // Only a coded value, or one whose parameters name UTF-8, has anything
    // to decode.
    bool now = false;
    if (isQuotedPrintable(parameters))
        unicode::encodeString(value, parameters, now);
    else if (parameters.contains(u"UTF-8"))
        unicode::decodeUtf8Bytes(value, now);
    decoded = decoded || now;
    // The value as the PIM store will keep it, so that the entry read here
    // and the one written there are the same on the next sync.
    value = platform::withoutControlCharacters(value);
}

} // namespace phoneText
