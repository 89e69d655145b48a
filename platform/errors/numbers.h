#pragma once
// The program's number rules: 16-bit counters that raise
// error 6 on overflow, half-to-even rounding, and the text conversions
// Val, CInt, CLng and IsNumeric.

#include <QString>

#include <cstdint>

namespace vb {

// Narrow to a 16-bit integer; outside -32768..32767 raises error 6.
int16_t checked16(long long value);
// Narrow to a 32-bit integer; outside its range raises error 6.
int32_t checked32(long long value);

inline int16_t add16(int16_t a, long long b) { return checked16(static_cast<long long>(a) + b); }
inline int16_t sub16(int16_t a, long long b) { return checked16(static_cast<long long>(a) - b); }
inline int16_t mul16(int16_t a, long long b) { return checked16(static_cast<long long>(a) * b); }

// Round to the nearest whole number, a half to the even neighbour.
double roundHalfEven(double value);

// CInt/CLng: round half to even, raise 6 outside the range. The text forms
// accept what IsNumeric accepts and raise 13 (type mismatch) otherwise.
int16_t CInt(double value);
int16_t CInt(const QString& text);
int32_t CLng(double value);
int32_t CLng(const QString& text);

// Val: the number at the start of the text; blanks, tabs and line feeds are
// skipped anywhere, "." is the decimal point, "&H"/"&O" read hex and octal;
// a text without a leading number gives 0.
double Val(const QString& text);

// IsNumeric: the whole text (blanks around it allowed) is one number: a sign,
// digits with one optional "." and an optional exponent, or "&H"/"&O" form.
bool IsNumeric(const QString& text);

// The number a text stands for when IsNumeric is true.
bool parseNumber(const QString& text, double& out);

} // namespace vb
