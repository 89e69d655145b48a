#include "platform/adodb/variant.h"

#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/conversions.h"

#include <cmath>

namespace vb {

namespace {

// Being noreturn, it can end a switch case by itself; if it returned, the Null cases would run on
// into the String cases below them.
[[noreturn]] void raiseNull()
{
    Raise(InvalidUseOfNull, {}, QStringLiteral("Invalid use of Null"));
}

QString numberText(double value)
{
    // Negative zero compares equal to 0 as well, so both give the same text.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 becomes "0.3". Large values
    // take an exponent, so 1e20 becomes "1E+20".
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

// Returns false and leaves out unchanged when the text is neither of the two words nor a number.
// Case and surrounding blanks do not matter.
bool textToBool(const QString& text, bool& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    double number = 0;
    if (!parseNumber(t, number))
        return false;
    out = number != 0;
    return true;
}

} // namespace

// Double and Date share m_double, so changing the kind is enough. The range is not checked here
// but in toDate.
Variant Variant::fromDate(oledate::Date value)
{
    Variant v(value);
    v.m_type = VarType::Date;
    return v;
}

// Date is not counted as numeric, although numberValue returns its serial number.
bool Variant::isNumeric() const
{
    switch (m_type) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Double:
    case VarType::Boolean: return true;
    default: return false;
    }
}

double Variant::numberValue() const
{
    switch (m_type) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong: return double(m_int);
    case VarType::Double:
    case VarType::Date: return m_double;
    default: return 0;
    }
}

// stringValue returns a reference, so the string for non-text kinds has to outlive the call.
const QString& Variant::emptyString()
{
    static const QString empty;
    return empty;
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: raiseNull();
    case VarType::String: {
        double number = 0;
        if (parseNumber(stringValue(), number))
            return number;
        oledate::Date date = 0;
        if (oledate::tryCDate(stringValue(), date))
            return date;
        Raise(err::TypeMismatch);
    }
    default: return numberValue();
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty: return false;
    case VarType::Null: raiseNull();
    case VarType::String: {
        bool out = false;
        if (!textToBool(stringValue(), out))
            Raise(err::TypeMismatch);
        return out;
    }
    // Nothing is rounded first, so 0.5 is True.
    default: return numberValue() != 0;
    }
}

int16_t Variant::toInt16() const
{
    return CInt(toDouble());
}

int32_t Variant::toInt32() const
{
    return CLng(toDouble());
}

int64_t Variant::toInt64() const
{
    // Integer kinds skip the double, whose 53 bits of precision cannot hold every 64-bit value.
    if (m_type == VarType::LongLong || m_type == VarType::Long || m_type == VarType::Integer ||
        m_type == VarType::Boolean)
        return m_int;
    const double value = roundHalfEven(toDouble());
    // Written as a negation so that NaN, which fails both comparisons, raises too. The upper bound
    // is exclusive because it is 2^63, one more than the largest int64_t; casting a value outside
    // these bounds would be undefined.
    if (!(value >= -9.2233720368547758e18 && value < 9.2233720368547758e18))
        Raise(err::Overflow);
    return int64_t(value);
}

oledate::Date Variant::toDate() const
{
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: raiseNull();
    case VarType::String: {
        oledate::Date date = 0;
        if (oledate::tryCDate(stringValue(), date))
            return date;
        double number = 0;
        // A numeric text outside the date range ends in the type mismatch below, not in an
        // overflow.
        if (parseNumber(stringValue(), number) && oledate::inRange(number))
            return number;
        Raise(err::TypeMismatch);
    }
    default: {
        const double value = numberValue();
        if (!oledate::inRange(value))
            Raise(err::Overflow);
        return value;
    }
    }
}

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: return {};
    case VarType::Null: raiseNull();
    case VarType::String: return stringValue();
    case VarType::Boolean: return numberValue() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Date: return oledate::CStr(numberValue());
    case VarType::Double: return numberText(numberValue());
    // Only Integer, Long and LongLong get here; printing m_int itself keeps all their digits.
    default: return QString::number(m_int);
    }
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (a.isEmpty() && b.isEmpty())
        return true;
    // Empty counts as a text here, so the later test for two non-texts lets only numbers, Booleans
    // and Dates through.
    const bool aText = a.isText() || a.isEmpty();
    const bool bText = b.isText() || b.isEmpty();
    if (a.isText() && b.isText())
        return a.stringValue() == b.stringValue();
    if (a.isEmpty() && b.isText())
        return b.stringValue().isEmpty();
    if (b.isEmpty() && a.isText())
        return a.stringValue().isEmpty();
    if (!aText && !bText)
        return a.numberValue() == b.numberValue();
    // The cases above leave just Empty against a number, Boolean or Date, which are equal when
    // that value is 0.
    if (a.isEmpty() || b.isEmpty())
        return (a.isEmpty() ? b : a).numberValue() == 0;
    // A number against a text: by the text's number, when it has one.
    const Variant& text = a.isText() ? a : b;
    const Variant& number = a.isText() ? b : a;
    double parsed = 0;
    return parseNumber(text.stringValue(), parsed) && parsed == number.numberValue();
}

bool operator!=(const Variant& a, const Variant& b)
{
    // Needed apart from operator==, whose false for Null would otherwise be negated to true.
    if (a.isNull() || b.isNull())
        return false;
    return !(a == b);
}

} // namespace vb
