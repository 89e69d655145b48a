#include "pelmora/foundation/contact_snapshot.h"

#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"

#include <QHash>

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Allgemein {

namespace {

// The field's text as it was before it was written with escapes.
QString unescaped(const QString& field)
{
    if (!field.contains(u'\\'))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != u'\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        switch (field[i + 1].unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'n': out += u'\n'; break;
        default: out += c; continue;
        }
        ++i;
    }
    return out;
}

} // namespace

void appendSnapshotText(QString& out, const QString& value)
{
    // The plain characters between two escaped ones go in as one run.
    const char16_t* const chars = reinterpret_cast<const char16_t*>(value.constData());
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Each escaped character is a backslash or a control character below
        // the carriage return: any other is passed over at once.
        const char16_t c = chars[i];
        if (c > u'\r' && c != u'\\')
            continue;
        QLatin1StringView escaped;
        switch (c) {
        case u'\\': escaped = QLatin1StringView("\\\\"); break;
        case u'\t': escaped = QLatin1StringView("\\t"); break;
        case u'\r': escaped = QLatin1StringView("\\r"); break;
        case u'\n': escaped = QLatin1StringView("\\n"); break;
        default: continue;
        }
        out += QStringView(value).sliced(from, i - from);
        out += escaped;
        from = i + 1;
    }
    out += QStringView(value).sliced(from);
}

namespace {

#if defined(__SSE2__)
// Of the eight characters at `at`, the leading ones that are ASCII written as
// they are (above CR, not a backslash), written at `to` as their bytes; their
// number. Most of a snapshot's text is such runs. Eight bytes are stored
// whatever the number: those past it are written over next, and the room
// for the eight characters holds them.
inline qsizetype writePlainRun(char* to, const char16_t* at)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Compared as signed: a character from 0x8000 on is below CR there.
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi16(chars, _mm_set1_epi16(0x0E)), _mm_cmpgt_epi16(chars, _mm_set1_epi16(0x7F))),
        _mm_cmpeq_epi16(chars, _mm_set1_epi16(0x5C)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(chars, chars));
    const unsigned mask = unsigned(_mm_movemask_epi8(special));
    return mask == 0 ? 8 : qsizetype(__builtin_ctz(mask) / 2);
}
constexpr qsizetype kPlainRun = 8;
#else
inline qsizetype writePlainRun(char*, const char16_t*)
{
    return 0;
}
constexpr qsizetype kPlainRun = std::numeric_limits<qsizetype>::max();
#endif

// The tabs of a line; every line of the snapshot is counted at each read,
// sixteen bytes at a time where the machine compares so many at once.
qsizetype tabsIn(QByteArrayView line)
{
    const char* at = line.data();
    const char* const end = at + line.size();
    qsizetype tabs = 0;
#if defined(__SSE2__)
    // A 1 per tab, summed in two 64-bit halves: counting the bits of a mask
    // would call out for each block where the machine has no instruction for
    // it.
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i one = _mm_set1_epi8(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(bytes, tab), one), zero));
    }
    tabs += qsizetype(_mm_cvtsi128_si64(sums)) + qsizetype(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; at != end; ++at)
        tabs += *at == '\t';
    return tabs;
}

} // namespace

char* writeSnapshotUtf8(char* to, QStringView value)
{
    const char16_t* at = value.utf16();
    const char16_t* const end = at + value.size();
    char* const start = to;
    while (at != end) {
        if (end - at >= kPlainRun) {
            const qsizetype plain = writePlainRun(to, at);
            at += plain;
            to += plain;
            if (plain == kPlainRun)
                continue;
        }
        const char16_t c = *at++;
        if (c < 0x80) {
            if (c > u'\r' && c != u'\\') {
                *to++ = char(c);
                continue;
            }
            char escaped;
            switch (c) {
            case u'\\': escaped = '\\'; break;
            case u'\t': escaped = 't'; break;
            case u'\r': escaped = 'r'; break;
            case u'\n': escaped = 'n'; break;
            default: *to++ = char(c); continue;
            }
            *to++ = '\\';
            *to++ = escaped;
        } else if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        } else {
            // A surrogate, paired or not: rare, and converted as the whole
            // text would be, so that no stray half gets a form of its own.
            QString text;
            appendSnapshotText(text, value.toString());
            const QByteArray bytes = text.toUtf8();
            return std::copy(bytes.cbegin(), bytes.cend(), start);
        }
    }
    return to;
}

std::optional<ContactSnapshot> ContactSnapshot::read(QString text, bool escaped, bool* whole)
{
    // The characters that part lines and fields are ASCII and never part of
    // another character's UTF-8 bytes.
    QByteArray bytes = text.toUtf8();
    text = QString();
    return readLines(std::move(bytes), 0, escaped, whole);
}

std::optional<ContactSnapshot> ContactSnapshot::readUtf8(QByteArray bytes, qsizetype from, bool escaped, bool* whole)
{
    // Valid UTF-8 is the UTF-8 of the text it reads as, and is kept as it
    // is; other bytes, and a byte order mark at the start (which the reading
    // leaves out), go through that text, as do bytes too many to keep with
    // what comes before `from`.
    const QByteArrayView utf8 = QByteArrayView(bytes).sliced(from);
    if (bytes.size() >= qsizetype(std::numeric_limits<uint32_t>::max()) || !utf8.isValidUtf8() ||
        utf8.startsWith("\xEF\xBB\xBF"))
        return read(QString::fromUtf8(utf8), escaped, whole);
    return readLines(std::move(bytes), from, escaped, whole);
}

std::optional<ContactSnapshot> ContactSnapshot::readLines(QByteArray bytes, qsizetype from, bool escaped,
                                                          bool* whole)
{
    *whole = true;
    if (bytes.size() >= qsizetype(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    ContactSnapshot s;
    s.m_escaped = escaped;
    bool any = false;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\r', from);
        if (end < 0)
            end = bytes.size();
        qsizetype start = from;
        if (!any && start < end && bytes.at(start) == '"')
            ++start;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        if (!line.isEmpty() && line != "\"") {
            any = true;
            if (tabsIn(line) != kFields - 1) {
                *whole = false;
                break;
            }
            s.m_lines.push_back({uint32_t(start), uint32_t(end)});
        }
        from = end + 1;
        if (from < bytes.size() && bytes.at(from) == '\n')
            ++from;
    }
    if (!any)
        return std::nullopt;
    s.m_lines.shrink_to_fit();
    bytes.squeeze();
    s.m_text = std::move(bytes);
    return s;
}

QByteArrayView ContactSnapshot::raw(int field, size_t line) const
{
    if (field < 0 || field >= kFields || line >= lines())
        vb::Raise(vb::err::SubscriptOutOfRange);
    const Line& at = m_lines[line];
    QByteArrayView rest = QByteArrayView(m_text).sliced(at.start, at.end - at.start);
    for (int i = 0; i < field; ++i)
        rest = rest.sliced(rest.indexOf('\t') + 1);
    const qsizetype tab = rest.indexOf('\t');
    return tab < 0 ? rest : rest.first(tab);
}

QString ContactSnapshot::field(int field, size_t line) const
{
    const QString text = QString::fromUtf8(raw(field, line));
    return m_escaped ? unescaped(text) : text;
}

std::vector<QString> ContactSnapshot::column(int field) const
{
    std::vector<QString> out;
    for (size_t line = 0; line < lines(); ++line)
        out.push_back(this->field(field, line));
    return out;
}

QString ContactSnapshot::lineText(size_t line) const
{
    QString out;
    for (int f = 0; f < kFields; ++f) {
        if (f > 0)
            out += u'\t';
        appendSnapshotText(out, field(f, line));
    }
    out += QStringLiteral("\r\n");
    return out;
}

QByteArray ContactSnapshot::written(const QString& value) const
{
    if (!m_escaped)
        return value.toUtf8();
    QString out;
    appendSnapshotText(out, value);
    return out.toUtf8();
}

size_t ContactSnapshot::ViewHash::operator()(QByteArrayView v) const noexcept
{
    return qHash(v);
}

const ContactSnapshot::Index& ContactSnapshot::index(int field) const
{
    std::optional<Index>& index = field == 0 ? m_files : m_uids;
    if (!index) {
        index.emplace();
        index->reserve(lines());
        for (size_t line = 0; line < lines(); ++line)
            index->try_emplace(raw(field, line), uint32_t(line));
    }
    return *index;
}

std::optional<size_t> ContactSnapshot::firstLineOf(const QString& file) const
{
    const QByteArray key = written(file);
    const Index& files = index(0);
    const auto it = files.find(QByteArrayView(key));
    return it == files.end() ? std::nullopt : std::optional<size_t>(it->second);
}

bool ContactSnapshot::namesUid(const QString& uid) const
{
    const QByteArray key = written(uid);
    return index(1).contains(QByteArrayView(key));
}

} // namespace Allgemein
