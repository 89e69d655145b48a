#include "platform/system/controlchars.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr uint64_t kLanes(uint16_t unit)
{
    return 0x0001000100010001ull * unit;
}

// Whether any of the four UTF-16 units in `word` is below 0x20 or is DEL: a
// block of ordinary characters is passed over in a few steps. (A borrow
// across units can only follow a unit that does hold one.)
constexpr bool mayHoldControl(uint64_t word)
{
    const uint64_t below = (word - kLanes(0x20)) & ~word;
    const uint64_t del = word ^ kLanes(0x7F);
    const uint64_t isDel = (del - kLanes(1)) & ~del;
    return ((below | isDel) & kLanes(0x8000)) != 0;
}

} // namespace

QString withoutControlCharacters(const QString& text)
{
    // Called for every value read from a phone: a scan over the characters
    // that finds none to drop hands the text back as it is.
    const auto kept = [](char16_t c) {
        return (c >= 0x20 && c != 0x7F) || c == u'\t' || c == u'\n' || c == u'\r';
    };
    const auto* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    const char16_t* p = begin;
#if defined(__SSE2__)
    // Eight characters a step where the machine compares so many at once.
    const __m128i space = _mm_set1_epi16(0x1F);
    const __m128i del = _mm_set1_epi16(0x7F);
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 8; p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A unit below 0x20 is taken down to zero.
        const __m128i control =
            _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(chars, space), zero), _mm_cmpeq_epi16(chars, del));
        const unsigned mask = unsigned(_mm_movemask_epi8(control));
        if (mask != 0) {
            p += std::countr_zero(mask) / 2;
            break;
        }
    }
#endif
    // The last few characters four at a time (a block that holds one stops
    // at once), then one by one.
    for (uint64_t word = 0; end - p >= 4; p += 4) {
        std::memcpy(&word, p, sizeof word);
        if (mayHoldControl(word))
            break;
    }
    while (p != end && kept(*p))
        ++p;
    if (p == end)
        return text;
    QString out;
    out.reserve(text.size() - 1);
    out.append(QStringView(begin, p));
    for (++p; p != end; ++p)
        if (kept(*p))
            out.append(QChar(*p));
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
