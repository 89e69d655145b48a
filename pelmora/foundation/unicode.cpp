#include "pelmora/foundation/unicode.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/vberror.h"
#include "platform/system/cp1252.h"

#include <algorithm>
#include <array>
#include <bit>

namespace unicode {
namespace {

// The description of the program's own error for a UTF-8 length it cannot
// decode (language text 940).
const char* const kWrongByteCountText = "Wrong Byte count! UTF-8 decoding unknown!";

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Writes a decoded code point at `out` and returns the place after it. One
// above the 16-bit range becomes its surrogate pair; one beyond the last
// Unicode plane cannot be held and fails (error 5).
char16_t* putCodePoint(char16_t* out, int32_t codePoint)
{
    if (codePoint >= 0 && codePoint <= 0xFFFF) {
        *out++ = static_cast<char16_t>(codePoint);
    } else if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
        *out++ = QChar::highSurrogate(static_cast<char32_t>(codePoint));
        *out++ = QChar::lowSurrogate(static_cast<char32_t>(codePoint));
    } else {
        vb::Raise(vb::err::InvalidProcedureCall);
    }
    return out;
}

// The code point of a UTF-8 sequence of 1 to 6 bytes; the following bytes
// are not checked, and a single byte stands for itself.
int32_t sequenceCodePoint(const uint8_t* bytes, int length)
{
    if (length == 1)
        return bytes[0];
    // Payload bits of the lead byte, by sequence length.
    constexpr std::array<uint8_t, 7> leadPayload = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    uint32_t codePoint = bytes[0] & leadPayload[static_cast<size_t>(length)];
    for (int k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (bytes[k] & 0x3Fu);
    return static_cast<int32_t>(codePoint);
}

} // namespace

void encodeString(QString& value, QStringView parameters, bool& decoded)
{
    trappedVoid("unicode", "encodeString", [&] {
        // Parameter names and values are read in any letter case.
        if (!parameters.contains(u"ENCODING=QUOTED-PRINTABLE", Qt::CaseInsensitive))
            return;
        const ByteArray bytes = EncodingOuotedPrintable(value);
        // A quoted-printable value in another character set keeps its coded
        // form; UTF8Flag only ever speaks of decoded UTF-8.
        if (!parameters.contains(u"UTF-8", Qt::CaseInsensitive))
            return;
        if (bytes.empty() || bytes[0] == 0)
            return;

        // No character takes more 16-bit units than its bytes.
        QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
        char16_t* out = begin;
        for (size_t i = 0; i < bytes.size();) {
            const int16_t n = CheckUTF8ByteCount(bytes[i]);
            if (n == 0) {
                *out++ = bytes[i];
                ++i;
                continue;
            }
            // A lead byte that promises more bytes than the value holds.
            if (i + static_cast<size_t>(n) > bytes.size())
                vb::Raise(vb::err::SubscriptOutOfRange);
            // Lengths beyond 6 go through utf8_2_unicode for its report.
            const int32_t codePoint =
                n <= 6 ? sequenceCodePoint(&bytes[i], n)
                       : utf8_2_unicode(n, ByteArray(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                                     bytes.begin() + static_cast<std::ptrdiff_t>(i + n)));
            out = putCodePoint(out, codePoint);
            i += static_cast<size_t>(n);
        }
        text.truncate(out - begin);
        value = text;
        decoded = true;
    });
}

void decodeUtf8Bytes(QString& value, bool& decoded)
{
    QByteArray bytes(value.size(), Qt::Uninitialized);
    bool eightBit = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const int b = platform::cp1252Byte(value[i]);
        // A character no byte stands for did not come as 8-bit bytes.
        if (b < 0)
            return;
        eightBit = eightBit || b >= 0x80;
        bytes[i] = static_cast<char>(b);
    }
    if (!eightBit || !QUtf8StringView(bytes).isValidUtf8())
        return;
    value = QString::fromUtf8(bytes);
    decoded = true;
}

QString StringToUniToUTFToQuoted(const QString& text)
{
    return trapped("unicode", "StringToUniToUTFToQuoted", QString(), [&] {
        QString out;
        appendQuoted(out, text);
        return out;
    });
}

namespace {

// The characters a coded value keeps: printable ASCII but "=". DEL is
// coded too, being a control character a phone text refuses.
bool keptAsIs(char16_t unit)
{
    return unit >= 32 && unit < 127 && unit != u'=';
}

} // namespace

void appendQuoted(QString& out, QStringView text)
{
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    const qsizetype start = out.size();
    // At most three bytes of three characters each per code unit.
    out.resize(start + text.size() * 9);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* p = begin + start;
    auto byte = [&p](uint32_t b) {
        *p++ = u'=';
        *p++ = hex[b >> 4];
        *p++ = hex[b & 0x0F];
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (keptAsIs(unit)) {
            *p++ = unit;
            continue;
        }
        uint32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            codePoint = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        }
        if (codePoint < 0x80) {
            byte(codePoint);
        } else if (codePoint < 0x800) {
            byte(0xC0 | (codePoint >> 6));
            byte(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            byte(0xE0 | (codePoint >> 12));
            byte(0x80 | ((codePoint >> 6) & 0x3F));
            byte(0x80 | (codePoint & 0x3F));
        } else {
            byte(0xF0 | (codePoint >> 18));
            byte(0x80 | ((codePoint >> 12) & 0x3F));
            byte(0x80 | ((codePoint >> 6) & 0x3F));
            byte(0x80 | (codePoint & 0x3F));
        }
    }
    out.truncate(p - begin);
}

bool needsQuoting(QStringView text)
{
    for (const QChar c : text)
        if (!keptAsIs(c.unicode()))
            return true;
    return false;
}

bool fitsPlainPhoneText(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            continue;
        if (c.category() == QChar::Other_Control || platform::cp1252Byte(c) < 0)
            return false;
    }
    return true;
}

int32_t utf8_2_unicode(int16_t length, const ByteArray& bytes)
{
    return trapped("unicode", "utf8_2_unicode", int32_t{0}, [&] {
        if (length < 1 || length > 6)
            vb::Raise(ErrorsCode::AppErrorCode::UnsupportedUtf8Sequence,
                      prog().AppTitle + QStringLiteral(":utf8_2_unicode"),
                      QString::fromUtf8(kWrongByteCountText));
        if (bytes.size() < static_cast<size_t>(length))
            vb::Raise(vb::err::SubscriptOutOfRange);
        return sequenceCodePoint(bytes.data(), length);
    });
}

ByteArray unicode_2_utf8(int32_t codePoint)
{
    return trapped("unicode", "unicode_2_utf8", ByteArray(), [&] {
        if (codePoint < 0)
            vb::Raise(vb::err::Overflow);
        if (codePoint < 0x80)
            return ByteArray{static_cast<uint8_t>(codePoint)};
        const size_t length = codePoint < 0x800       ? 2
                              : codePoint < 0x10000   ? 3
                              : codePoint < 0x200000  ? 4
                              : codePoint < 0x4000000 ? 5
                                                      : 6;
        constexpr std::array<uint8_t, 7> leadMark = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        ByteArray out(length);
        auto rest = static_cast<uint32_t>(codePoint);
        for (size_t k = length - 1; k > 0; --k) {
            out[k] = static_cast<uint8_t>(0x80 | (rest & 0x3F));
            rest >>= 6;
        }
        out[0] = static_cast<uint8_t>(leadMark[length] | rest);
        return out;
    });
}

ByteArray EncodingOuotedPrintable(const QString& text)
{
    return trapped("unicode", "EncodingOuotedPrintable", ByteArray(), [&] {
        ByteArray out;
        out.reserve(static_cast<size_t>(text.size()) + 1);
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (c != u'=') {
                const int b = platform::cp1252Byte(c);
                out.push_back(static_cast<uint8_t>(b < 0 ? '?' : b));
                continue;
            }
            // A soft line break ("=" CR LF, or "=" LF) stands for no byte.
            if (i + 1 < n && text[i + 1] == u'\n') {
                i += 1;
                continue;
            }
            if (i + 2 < n && text[i + 1] == u'\r' && text[i + 2] == u'\n') {
                i += 2;
                continue;
            }
            // The next two characters are skipped; only their leading
            // hexadecimal digits count ("=" at the end gives 0).
            int byte = 0;
            for (qsizetype j = i + 1; j < n && j <= i + 2; ++j) {
                const int digit = hexDigit(text[j]);
                if (digit < 0)
                    break;
                byte = byte * 16 + digit;
            }
            out.push_back(static_cast<uint8_t>(byte));
            i = std::min(i + 2, n - 1);
        }
        if (out.empty())
            out.push_back(0);
        return out;
    });
}

QString DecodingOuotedPrintable(const ByteArray& bytes)
{
    return trapped("unicode", "DecodingOuotedPrintable", QString(), [&] {
        static constexpr char hex[] = "0123456789ABCDEF";
        QString out;
        out.reserve(static_cast<qsizetype>(bytes.size()) * 3);
        for (const uint8_t b : bytes) {
            if (b >= 32 && b <= 127 && b != '=') {
                out.append(QChar(static_cast<char16_t>(b)));
            } else {
                out.append(u'=');
                out.append(QChar(static_cast<char16_t>(hex[b >> 4])));
                out.append(QChar(static_cast<char16_t>(hex[b & 0x0F])));
            }
        }
        return out;
    });
}

int16_t CheckUTF8ByteCount(uint8_t byte)
{
    return static_cast<int16_t>(std::countl_one(byte));
}

} // namespace unicode
