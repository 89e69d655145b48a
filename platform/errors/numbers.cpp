/*
 * Converts numbers and text to numeric values under Visual Basic's rules, reporting overflow and
 * type mismatch through Raise. Text is tried with readRadix first, then readDecimal; both take a
 * cursor that they move only on success. Val accepts whatever number the text starts with and
 * falls back to 0, while parseNumber demands that the whole trimmed text be one number. The text
 * overloads of CInt and CLng pass through parseNumber and then their double overloads, so their
 * rounding and range check sit in roundToInteger alone.
 */
#include "platform/errors/numbers.h"

#include "platform/errors/vberror.h"

#include <cfenv>
#include <cstdint>
#include <string>
#include <cmath>
#include <limits>

namespace vb {

// The range is tested on the wide value, before narrowing could change it: 32767 passes, 32768
// raises Overflow.
int16_t checked16(long long value)
{
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        Raise(err::Overflow);
    return static_cast<int16_t>(value);
}

int32_t checked32(long long value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        Raise(err::Overflow);
    return static_cast<int32_t>(value);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2 (floor -3 is odd, so
// one is added). Infinities and NaN come back unchanged, leaving the caller to deal with them.
double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5)
        return floor;
    if (diff > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

static long long roundToInteger(double value, double lo, double hi)
{
    // NaN needs its own test, since both range comparisons below are false for it; infinities are
    // caught by those.
    if (std::isnan(value))
        Raise(err::Overflow);
    // Rounding comes before the range check, so the limits apply to the result: for CInt, 32767.4
    // fits, 32767.5 becomes 32768 and overflows, and -32768.5 becomes -32768 and fits.
    const double r = roundHalfEven(value);
    if (r < lo || r > hi)
        Raise(err::Overflow);
    return static_cast<long long>(r);
}

int16_t CInt(double value)
{
    return static_cast<int16_t>(roundToInteger(value, -32768.0, 32767.0));
}

int32_t CLng(double value)
{
    return static_cast<int32_t>(roundToInteger(value, -2147483648.0, 2147483647.0));
}

// Text that is no number raises TypeMismatch, but a number out of range, such as "40000", raises
// Overflow.
int16_t CInt(const QString& text)
{
    double v = 0;
    if (!parseNumber(text, v))
        Raise(err::TypeMismatch);
    return CInt(v);
}

int32_t CLng(const QString& text)
{
    double v = 0;
    if (!parseNumber(text, v))
        Raise(err::TypeMismatch);
    return CLng(v);
}

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Reads "&H..." or "&O..." at text[i]; returns false when there is no such form.
bool readRadix(const QString& s, qsizetype& i, double& out, bool skipInnerBlanks)
{
    if (i + 1 >= s.size() || s[i] != u'&')
        return false;
    const QChar kind = s[i + 1].toUpper();
    int base = 0;
    if (kind == u'H')
        base = 16;
    else if (kind == u'O')
        base = 8;
    else
        return false;
    qsizetype j = i + 2;
    unsigned long long acc = 0;
    int digits = 0;
    for (; j < s.size(); ++j) {
        if (skipInnerBlanks && isBlank(s[j]))
            continue;
        const int d = s[j].isDigit() ? s[j].digitValue()
                      : (base == 16 && s[j].toUpper() >= u'A' && s[j].toUpper() <= u'F')
                          ? s[j].toUpper().unicode() - u'A' + 10
                          : -1;
        if (d < 0 || d >= base)
            break;
        acc = acc * base + static_cast<unsigned>(d);
        // Keeps the low 32 bits, so acc cannot overflow however many digits follow.
        if (acc > 0xFFFFFFFFull)
            acc &= 0xFFFFFFFFull;
        ++digits;
    }
    // A bare "&H" is no number; i and out are still untouched here. Leading zeros count as digits
    // below, so &HFFFF is -1 but &H0FFFF is 65535.
    if (digits == 0)
        return false;
    // Up to four hex digits are a 16-bit value and longer ones a 32-bit
    // value, both signed (&HFFFF is -1).
    if (base == 16 && digits <= 4)
        out = static_cast<int16_t>(static_cast<uint16_t>(acc));
    else
        out = static_cast<int32_t>(static_cast<uint32_t>(acc));
    i = j;
    return true;
}

// Reads a decimal number (sign, digits, ".", exponent) starting at i. With
// skipInnerBlanks, blanks anywhere inside are ignored (Val's rule).
bool readDecimal(const QString& s, qsizetype& i, double& out, bool skipInnerBlanks)
{
    // The text as the conversion reads it; short ones stay in place.
    std::string buf;
    qsizetype j = i;
    auto skip = [&] {
        while (skipInnerBlanks && j < s.size() && isBlank(s[j]))
            ++j;
    };
    skip();
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
        buf.push_back(static_cast<char>(s[j].unicode()));
        ++j;
    }
    int mantissaDigits = 0;
    bool point = false;
    // A whole number of up to 15 digits is exact in a double: it is taken
    // as it is read, without the text conversion.
    uint64_t whole = 0;
    for (;; ++j) {
        skip();
        if (j >= s.size())
            break;
        const QChar c = s[j];
        if (c >= u'0' && c <= u'9') {
            buf.push_back(static_cast<char>(c.unicode()));
            ++mantissaDigits;
            // May wrap on very long input, which does no harm: whole is used only for 15 digits or
            // fewer.
            whole = whole * 10 + (c.unicode() - u'0');
        } else if (c == u'.' && !point) {
            buf.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    // Optional exponent: E or D, sign, digits.
    qsizetype k = j;
    if (k < s.size() && (s[k].toUpper() == u'E' || s[k].toUpper() == u'D')) {
        // The marker is always stored as "e", because the conversion below does not know the D
        // form.
        std::string exp("e");
        ++k;
        while (skipInnerBlanks && k < s.size() && isBlank(s[k]))
            ++k;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) {
            exp.push_back(static_cast<char>(s[k].unicode()));
            ++k;
        }
        int expDigits = 0;
        for (; k < s.size(); ++k) {
            if (skipInnerBlanks && isBlank(s[k]))
                continue;
            if (s[k] < u'0' || s[k] > u'9')
                break;
            exp.push_back(static_cast<char>(s[k].unicode()));
            ++expDigits;
        }
        // An exponent without digits is left unread: "12E" stops after 12, which Val accepts and
        // parseNumber rejects.
        if (expDigits > 0) {
            buf += exp;
            j = k;
        }
    }
    if (!point && mantissaDigits <= 15 && buf.find('e') == std::string::npos) {
        out = buf.front() == '-' ? -double(whole) : double(whole);
        i = j;
        return true;
    }
    bool ok = false;
    // QByteArray converts by the C locale, so "." is the decimal point whatever the user's
    // settings.
    out = QByteArray(buf.data(), qsizetype(buf.size())).toDouble(&ok);
    if (!ok)
        return false;
    i = j;
    return true;
}

} // namespace

// Blanks inside the number are skipped and trailing text is ignored: "1 2abc" gives 12.
double Val(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    double v = 0;
    if (readRadix(text, i, v, true))
        return v;
    if (readDecimal(text, i, v, true))
        return v;
    return 0.0;
}

// On failure out keeps its old value.
bool parseNumber(const QString& text, double& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    double v = 0;
    if (!readRadix(t, i, v, false)) {
        i = 0;
        if (!readDecimal(t, i, v, false))
            return false;
    }
    // Anything left over makes the text no number: "1 2" stops at the blank and is refused.
    if (i != t.size())
        return false;
    out = v;
    return true;
}

bool IsNumeric(const QString& text)
{
    double v = 0;
    return parseNumber(text, v);
}

} // namespace vb
