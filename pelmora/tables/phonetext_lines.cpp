#include "pelmora/tables/phonetext_lines.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/unicode.h"
#include "platform/errors/vberror.h"
#include "platform/system/controlchars.h"
#include "platform/system/nocase.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The property names of each format, as other programs write them.
constexpr QStringView kCardNames[] = {
    u"BEGIN", u"END",    u"VERSION", u"N",           u"FN",     u"ORG",    u"TITLE",  u"ROLE",
    u"ADR",   u"LABEL",  u"TEL",     u"EMAIL",       u"URL",    u"NOTE",   u"BDAY",   u"PHOTO",
    u"LOGO",  u"SOUND",  u"KEY",     u"UID",         u"REV",    u"TZ",     u"GEO",    u"MAILER",
    u"AGENT", u"CLASS",  u"PRODID",  u"SORT-STRING", u"SOURCE", u"NAME",   u"IMPP",   u"KIND",
    u"LANG",  u"MEMBER", u"RELATED", u"NICKNAME",    u"GENDER", u"FBURL",  u"CALURI", u"ANNIVERSARY",
    u"CATEGORIES",
};
constexpr QStringView kCalendarNames[] = {
    u"BEGIN",     u"END",       u"VERSION",     u"PRODID",   u"TZ",         u"DAYLIGHT",   u"GEO",
    u"DTSTART",   u"DTEND",     u"DUE",         u"COMPLETED", u"AALARM",    u"DALARM",     u"MALARM",
    u"PALARM",    u"SUMMARY",   u"DESCRIPTION", u"LOCATION", u"RRULE",      u"EXRULE",     u"EXDATE",
    u"RDATE",     u"RNUM",      u"UID",         u"CLASS",    u"STATUS",     u"PRIORITY",   u"TRANSP",
    u"SEQUENCE",  u"ATTENDEE",  u"ATTACH",      u"DCREATED", u"LAST-MODIFIED", u"RELATED-TO", u"RESOURCES",
    u"URL",       u"CATEGORIES",
};

bool isNameOf(QStringView name, Format format)
{
    if (format == Format::None)
        return false;
    if (name.startsWith(u"X-"))
        return true;
    if (format == Format::Card)
        return std::find(std::begin(kCardNames), std::end(kCardNames), name) != std::end(kCardNames);
    if (format == Format::Calendar)
        return std::find(std::begin(kCalendarNames), std::end(kCalendarNames), name) != std::end(kCalendarNames);
    return false;
}

// Whether any of the four UTF-16 units at `units` is CR or below (a borrow
// across units can only follow a unit that is): a block of ordinary
// characters holds no line break.
bool mayHoldBreak(const char16_t* units)
{
    constexpr uint64_t kOnes = 0x0001000100010001ull;
    uint64_t word = 0;
    std::memcpy(&word, units, sizeof word);
    return ((word - kOnes * (u'\r' + 1)) & ~word & (kOnes * 0x8000)) != 0;
}

// The place at or after `at` from which units are to be tested one by one:
// the first of a block that holds CR or a unit below it, or the last few
// units before `size`. Every unit passed over lies above CR. Eight units
// are tested a step where the machine compares so many at once.
qsizetype skipAboveCr(const char16_t* units, qsizetype at, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i zero = _mm_setzero_si128();
    for (; size - at >= 8; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        // A unit at or below CR is taken down to zero.
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chars, cr), zero)));
        if (mask != 0)
            return at + qsizetype(std::countr_zero(mask) / 2);
    }
#endif
    while (size - at >= 4 && !mayHoldBreak(units + at))
        at += 4;
    return at;
}

} // namespace

QStringView lineEndOf(QStringView text)
{
    const char16_t* const units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The first line's characters above CR pass a block at a time.
        i = skipAboveCr(units, i, text.size());
        if (i == text.size())
            break;
        if (text[i] == u'\n')
            return u"\n";
        if (text[i] == u'\r') {
            const QStringView after = text.mid(i + 1);
            if (after.startsWith(u'\n'))
                return kLineEnd;
            return after.startsWith(u"\r\n") ? QStringView(u"\r\r\n") : QStringView(u"\r");
        }
    }
    return kLineEnd;
}

bool beginsPropertyLine(QStringView text, Format format)
{
    qsizetype n = 0;
    while (n < text.size() &&
           ((text[n] >= u'A' && text[n] <= u'Z') || (n > 0 && ((text[n] >= u'0' && text[n] <= u'9') || text[n] == u'-'))))
        ++n;
    if (n == 0 || n >= text.size() || (text[n] != u';' && text[n] != u':'))
        return false;
    return isNameOf(text.left(n), format);
}

qsizetype LineEnds::find(QStringView text, qsizetype from, qsizetype& length) const
{
    if (m_format == Format::None) {
        length = m_own.size();
        return phoneText::find(text, m_own, from);
    }
    const bool ownIsCrLf = m_ownIsCrLf;
    const char16_t* const units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        // Nearly every character lies above CR: a block of them passes in
        // one test, and one alone in another.
        i = skipAboveCr(units, i, size);
        if (i == size)
            break;
        const char16_t c = units[i];
        if (c > u'\r' || (c != u'\r' && c != u'\n'))
            continue;
        // The text's own CR LF ends its line wherever it stands.
        if (ownIsCrLf && c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            length = 2;
            return i;
        }
        const QStringView here = text.mid(i);
        qsizetype token = here.startsWith(kLineEnd) ? 2 : 1;
        if (m_own.size() > token && here.startsWith(m_own))
            token = m_own.size();
        // A break at the very end ends the last line: no value ends so in a
        // text of the writers, whose every line ends with its own line end.
        if (here.left(token) == m_own || i + token == text.size() ||
            beginsPropertyLine(text.mid(i + token), m_format)) {
            length = token;
            return i;
        }
        // A CR of a text of CR lines ends its line before the LF after it.
        if (here.startsWith(m_own)) {
            length = m_own.size();
            return i;
        }
        i += token - 1;
    }
    return -1;
}

qsizetype find(QStringView text, QStringView separator, qsizetype from)
{
    if (separator == kLineEnd)
        return lineEnd(text, from);
    if (separator.size() == 1)
        return text.indexOf(separator.front(), from);
    return text.indexOf(separator, from);
}

bool hasParameter(QStringView parameters, QStringView word)
{
    return platform::containsNoCase(parameters, word);
}

bool isQuotedPrintable(QStringView parameters)
{
    // Its length known when compiled: asked of every value read.
    static constexpr QStringView kQuotedPrintable = u"ENCODING=QUOTED-PRINTABLE";
    return hasParameter(parameters, kQuotedPrintable);
}

QStringView takeLine(QStringView& rest, const LineEnds& ends)
{
    qsizetype length = 0;
    const qsizetype end = ends.find(rest, 0, length);
    if (end < 0) {
        const QStringView line = rest;
        rest = {};
        return line;
    }
    const QStringView line = rest.left(end);
    rest = rest.mid(end + length);
    return line;
}

void joinSoftLineBreaks(QStringView parameters, QString& value, QStringView& rest, const LineEnds& ends,
                        QStringList* taken)
{
    if (!value.endsWith(u'=') || !isQuotedPrintable(parameters))
        return;
    while (value.endsWith(u'=') && !rest.isEmpty()) {
        QStringView after = rest;
        const QStringView next = takeLine(after, ends);
        if (next.startsWith(u"BEGIN:", Qt::CaseInsensitive) || next.startsWith(u"END:", Qt::CaseInsensitive))
            return;
        rest = after;
        value.chop(1);
        value += next;
        if (taken)
            taken->append(next.toString());
    }
}

void joinContinuations(QStringView parameters, QString& value, QStringView& rest, const LineEnds& ends,
                       bool dropBlank, QStringList* taken)
{
    for (;;) {
        joinSoftLineBreaks(parameters, value, rest, ends, taken);
        if (!foldedOn(rest))
            return;
        const QStringView line = takeLine(rest, ends);
        value += dropBlank ? line.mid(1) : line;
    }
}

namespace {

// Whether parameters name UTF-8 as the value's character set.
bool namesUtf8(QStringView parameters)
{
    // "UTF-8" stands only where an 8 does: most parameters hold none.
    static constexpr QStringView kUtf8 = u"UTF-8";
    return std::find(parameters.begin(), parameters.end(), u'8') != parameters.end() &&
           hasParameter(parameters, kUtf8);
}

} // namespace

bool decodesAsItself(QStringView value, QStringView parameters)
{
    if (isQuotedPrintable(parameters) || namesUtf8(parameters))
        return false;
    // The store's rule itself, asked of the text in place: it hands back
    // the very text when it drops nothing.
    const QString raw = QString::fromRawData(value.data(), value.size());
    return platform::withoutControlCharacters(raw).constData() == raw.constData();
}

void decodeValue(QString& value, QStringView parameters, bool& decoded)
{
    // Only a coded value, or one whose parameters name UTF-8, has anything
    // to decode.
    bool now = false;
    if (isQuotedPrintable(parameters))
        unicode::encodeString(value, parameters, now);
    else if (namesUtf8(parameters))
        unicode::decodeUtf8Bytes(value, now);
    decoded = decoded || now;
    // The value as the PIM store will keep it, so that the entry read here
    // and the one written there are the same on the next sync.
    value = platform::withoutControlCharacters(value);
}

} // namespace phoneText
