#pragma once
// The variant value the record set holds: Empty, Null, Boolean
// (True = -1, False = 0), Integer (16 bit), Long (32 bit), LongLong (64 bit,
// how a 64-bit integer field reads), Double, Date and String.
//
// Null is neither "" nor a value: every equality with Null is false, and
// converting Null to a plain type raises error 94 ("Invalid use of Null").
// Empty converts to 0, False or "".
// Conversions: numbers become text without a thousands
// separator and with "." as decimal point ("0" for 0), dates become text by
// the user's locale (oledate::CStr), text becomes a number only when the
// whole text is numeric (else error 13) and a date when it reads as one.

#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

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
    Variant() : m_int(0) {} // Empty
    Variant(bool value) : m_type(VarType::Boolean), m_int(value ? -1 : 0) {}
    Variant(int16_t value) : m_type(VarType::Integer), m_int(value) {}
    Variant(int32_t value) : m_type(VarType::Long), m_int(value) {}
    Variant(int64_t value) : m_type(VarType::LongLong), m_int(value) {}
    Variant(double value) : m_type(VarType::Double), m_double(value) {}
    Variant(const QString& value) : m_type(VarType::String), m_string(value) {}
    Variant(QString&& value) : m_type(VarType::String), m_string(std::move(value)) {}
    Variant(const char* value) : Variant(QString::fromUtf8(value)) {}
    Variant(const char16_t* value) : Variant(QString::fromUtf16(value)) {}

    Variant(const Variant& other) : m_type(other.m_type) { copyPayload(other); }
    Variant(Variant&& other) noexcept : m_type(other.m_type) { movePayload(std::move(other)); }
    Variant& operator=(const Variant& other)
    {
        if (this != &other) {
            if (isText() && other.isText()) {
                // Inline rather than through QString's assignment: a row's
                // texts are written this way, one by one.
                QString copy(other.m_string);
                m_string.swap(copy);
            } else {
                dropString();
                m_type = other.m_type;
                copyPayload(other);
            }
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            if (isText() && other.isText()) {
                m_string = std::move(other.m_string);
            } else {
                dropString();
                m_type = other.m_type;
                movePayload(std::move(other));
            }
        }
        return *this;
    }
    ~Variant() { dropString(); }

    static Variant null()
    {
        Variant v;
        v.m_type = VarType::Null;
        return v;
    }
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
    int64_t integerValue() const { return m_int; } // integer kinds and Boolean
    // The eight bytes a kind other than a text holds, as they are (0 for
    // Empty and Null): two values of one kind and the same bits are the same.
    uint64_t bits() const
    {
        uint64_t out = 0;
        if (!isText())
            std::memcpy(&out, static_cast<const void*>(&m_int), sizeof out);
        return out;
    }
    const QString& stringValue() const { return isText() ? m_string : emptyString(); }

private:
    static const QString& emptyString();
    // Integer kinds and Boolean keep m_int; Double and Date m_double; String
    // m_string; Empty and Null nothing (m_int as 0). All but a text are
    // copied as the same eight bytes.
    void copyPayload(const Variant& other)
    {
        if (other.isText())
            new (&m_string) QString(other.m_string);
        else
            std::memcpy(static_cast<void*>(&m_int), static_cast<const void*>(&other.m_int), sizeof m_int);
    }
    void movePayload(Variant&& other) noexcept
    {
        if (other.isText())
            new (&m_string) QString(std::move(other.m_string));
        else
            std::memcpy(static_cast<void*>(&m_int), static_cast<const void*>(&other.m_int), sizeof m_int);
    }
    void dropString() noexcept
    {
        if (isText())
            m_string.~QString();
    }

    VarType m_type = VarType::Empty;
    union {
        int64_t m_int;
        double m_double;
        QString m_string;
    };
};

// Equality of two variants: false when either side is
// Null; numbers (and Booleans and Dates) by value; texts case-sensitively;
// a number and a text by the text's number when it is numeric, else unequal;
// Empty equals 0, False and "".
bool operator==(const Variant& a, const Variant& b);
// Also false when either side is Null (Null <> x is not True either).
bool operator!=(const Variant& a, const Variant& b);

} // namespace vb
