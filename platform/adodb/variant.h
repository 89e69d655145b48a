#pragma once
// The runtime's Variant as the record set holds it: Empty, Null, Boolean
// (True = -1, False = 0), Integer (16 bit), Long (32 bit), LongLong (64 bit,
// how a 64-bit integer field reads), Double, Date and String.
//
// Null is neither "" nor a value: every equality with Null is false, and
// converting Null to a plain type raises error 94 ("Invalid use of Null").
// Empty converts to 0, False or "" as the runtime does.
// Conversions follow the runtime: numbers become text without a thousands
// separator and with "." as decimal point ("0" for 0), dates become text by
// the user's locale (oledate::CStr), text becomes a number only when the
// whole text is numeric (else error 13) and a date when it reads as one.

#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace vb {

inline constexpr int32_t InvalidUseOfNull = 94;

enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    Date = 7,
    String = 8,
    Boolean = 11,
    LongLong = 20,
};

class Variant {
public:
    Variant() = default; // Empty
    Variant(bool value) : m_type(VarType::Boolean), m_value(int64_t(value ? -1 : 0)) {}
    Variant(int16_t value) : m_type(VarType::Integer), m_value(int64_t(value)) {}
    Variant(int32_t value) : m_type(VarType::Long), m_value(int64_t(value)) {}
    Variant(int64_t value) : m_type(VarType::LongLong), m_value(value) {}
    Variant(double value) : m_type(VarType::Double), m_value(value) {}
    Variant(const QString& value) : m_type(VarType::String), m_value(value) {}
    Variant(const char* value) : Variant(QString::fromUtf8(value)) {}
    Variant(const char16_t* value) : Variant(QString::fromUtf16(value)) {}

    static Variant null();
    static Variant fromDate(oledate::Date value);

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isNumeric() const; // Integer, Long, LongLong, Double, Boolean
    bool isText() const { return m_type == VarType::String; }

    // Conversions as CBool, CInt, CLng, CDbl, CDate and CStr.
    bool toBool() const;
    int16_t toInt16() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    double toDouble() const;
    oledate::Date toDate() const;
    QString toString() const;

    // The raw payload for code that switches on type() itself.
    double numberValue() const; // numeric, Boolean and Date kinds
    const QString& stringValue() const;

private:
    VarType m_type = VarType::Empty;
    std::variant<std::monostate, int64_t, double, QString> m_value;
};

// Equality as the runtime compares two variants: false when either side is
// Null; numbers (and Booleans and Dates) by value; texts case-sensitively;
// a number and a text by the text's number when it is numeric, else unequal;
// Empty equals 0, False and "".
bool operator==(const Variant& a, const Variant& b);
// Also false when either side is Null (Null <> x is not True either).
bool operator!=(const Variant& a, const Variant& b);

} // namespace vb
