/*
 * Checks the number rules and the error type through their public functions alone. Range failures
 * are run inside a lambda given to raisedNumber(), which turns a thrown vb::Error into its number,
 * so an expected failure is compared like a plain result. The rounding and text cases run from
 * tables, with SCOPED_TRACE naming the row that failed.
 */
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives 0 when f raises nothing, so a missing error shows up as a wrong number. Exceptions of
// other types pass through and fail the test.
int raisedNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

TEST(Numbers, Checked16RaisesOverflowOutsideRange)
{
    EXPECT_EQ(vb::checked16(32767), 32767);
    EXPECT_EQ(vb::checked16(-32768), -32768);
    EXPECT_EQ(raisedNumber([] { vb::checked16(32768); }), vb::err::Overflow);
    EXPECT_EQ(raisedNumber([] { vb::add16(32767, 1); }), vb::err::Overflow);
    EXPECT_EQ(raisedNumber([] { vb::sub16(-32768, 1); }), vb::err::Overflow);
    // The product is exactly the lower limit, which still fits.
    EXPECT_EQ(vb::mul16(-16384, 2), -32768);
}

TEST(Numbers, RoundHalfEven)
{
    struct Case { double in, out; };
    for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                         {2.4999, 2}, {2.5001, 3}, {7.0, 7}}) {
        SCOPED_TRACE(c.in);
        // A negative zero compares equal to the 0 expected for -0.5.
        EXPECT_EQ(vb::roundHalfEven(c.in), c.out);
    }
}

TEST(Numbers, CIntAndCLng)
{
    EXPECT_EQ(vb::CInt(2.5), 2);
    EXPECT_EQ(vb::CInt(3.5), 4);
    EXPECT_EQ(vb::CInt(QStringLiteral(" 12 ")), 12);
    // Four hex digits are taken as a 16-bit pattern, so 65535 reads as -1 instead of overflowing.
    EXPECT_EQ(vb::CInt(QStringLiteral("&HFFFF")), -1);
    EXPECT_EQ(vb::CLng(QStringLiteral("-70000.5")), -70000);
    // The tie goes to the even neighbour 32768, one past the limit.
    EXPECT_EQ(raisedNumber([] { vb::CInt(32767.5); }), vb::err::Overflow);
    EXPECT_EQ(raisedNumber([] { vb::CInt(QStringLiteral("abc")); }), vb::err::TypeMismatch);
    EXPECT_EQ(raisedNumber([] { vb::CInt(QString()); }), vb::err::TypeMismatch);
    EXPECT_EQ(raisedNumber([] { vb::CLng(3e9); }), vb::err::Overflow);
}

TEST(Numbers, Val)
{
    struct Case { const char* text; double value; };
    for (const Case c : {Case{"", 0}, {"abc", 0}, {"  42abc", 42}, {"1 2 3", 123}, {"-3.5x", -3.5},
                         {"1.5e2", 150}, {"2e", 2}, {"&H10", 16}, {"&O17", 15}, {".5", 0.5},
                         {"12.3.4", 12.3}, {"+7", 7}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(Numbers, IsNumeric)
{
    struct Case { const char* text; bool numeric; };
    for (const Case c : {Case{"", false}, {" ", false}, {"12", true}, {" -12.5 ", true}, {"1e3", true},
                         {"12a", false}, {"a12", false}, {"&HFF", true}, {"1 2", false}, {".", false},
                         {"+", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vb::IsNumeric(QString::fromUtf8(c.text)), c.numeric);
    }
}

TEST(Errors, RaiseCarriesNumberSourceAndStandardText)
{
    try {
        vb::Raise(vb::err::Overflow, QStringLiteral("Mod"));
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, 6);
        EXPECT_EQ(e.Description, QStringLiteral("Overflow"));
        EXPECT_EQ(e.Source, QStringLiteral("Mod"));
    }
    const vb::Error e = vb::toError(std::make_exception_ptr(std::bad_alloc()));
    EXPECT_EQ(e.Number, vb::err::OutOfMemory);
}

} // namespace
