#include "platform/system/cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same
// value, as the system's conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar cp1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(byte);
}

int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

QByteArray toCp1252(const QString& text, char replacement)
{
    // At most one byte per character, written in place: every phone text
    // written passes here.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    const QChar* from = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = from[i].unicode();
        if (u < 0x80) {
            *to++ = static_cast<char>(u);
            continue;
        }
        // A surrogate pair is one character: one replacement byte.
        if (from[i].isHighSurrogate() && i + 1 < size && from[i + 1].isLowSurrogate())
            ++i;
        const int b = cp1252Byte(from[i]);
        *to++ = b < 0 ? replacement : static_cast<char>(b);
    }
    out.truncate(to - out.constData());
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    // Every phone text read passes here. Below 0x80 and from 0xA0 on a byte
    // is the Latin-1 character of its value: the text is widened as such in
    // one go, and only the bytes 0x80..0x9F are put right after.
    if (bytes.isEmpty())
        return QString(0, Qt::Uninitialized);
    QString out = QString::fromLatin1(bytes);
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the machine tests so many at once.
    for (; i + 16 <= size; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i))) != 0)
            break;
#endif
    // Eight bytes at a time while none has its high bit set.
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, from + i, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
    }
    if (i == size)
        return out;
    char16_t* to = nullptr;
    for (; i < size; ++i) {
        const unsigned char byte = from[i];
        if (byte >= 0x80 && byte <= 0x9F) {
            if (!to)
                to = reinterpret_cast<char16_t*>(out.data());
            to[i] = kHigh[byte - 0x80];
        }
    }
    return out;
}

} // namespace platform
