/*
 * Checks how vb::Variant converts to integers, dates and text, and how its copies and moves
 * behave. The conversions are laid out as tables whose rows hold a value, the expected result and
 * the expected error number, with 0 for no error. errorOf turns a raised error into its number, so
 * a failing conversion can be compared like any other row. Tests that read or write dates as text
 * choose their locale profile first, and the fixture restores it afterwards.
 */
#include "platform/adodb/variant.h"
#include "platform/adodb/tests/raised.h"

#include "platform/errors/vberror.h"
#include "platform/locale/testing/profiles.h"
#include "platform/oledate/oledate.h"
#include "platform/testsupport/testenv.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

using vb::Variant;

namespace {

using adodb::test::errorOf;

// Leaves the locale profile as the next suite expects it.
class VariantTest : public testsupport::TestEnv {
protected:
    // Runs even when a test stops at a failed ASSERT, so a profile chosen inside a loop does not
    // carry over into the next test.
    void TearDown() override
    {
        locale::test::restoreProfile();
        TestEnv::TearDown();
    }
};

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// Each case converts its value and gets the expected result or error.
template <class Case, std::size_t N, class Convert>
void expectConversions(const Case (&cases)[N], Convert convert)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // decltype of a member gives its declared type without the const of c, so got can be
        // assigned; it is int64_t in one table and double in the other.
        decltype(c.expected) got{};
        EXPECT_EQ(errorOf([&] { got = convert(c.value); }), c.error);
        // After an error got still has its initial value, so the 0 in the expected column of a
        // failing row is only a filler.
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected);
        }
    }
}


// The two ends differ: -2^63 fits and is exact as a double, while 2^63 is the first value that no
// longer fits. The halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST_F(VariantTest, SixtyFourBitIntegersAndTheirOverflow)
{
    struct Case {
        const char* name;
        Variant value;
        int64_t expected;
        int error;
    } cases[] = {
        {"largest LongLong", Variant(kMax64), kMax64, 0},
        {"smallest LongLong", Variant(kMin64), kMin64, 0},
        {"True", Variant(true), -1, 0},
        {"Empty", Variant(), 0, 0},
        {"half rounds to even, down", Variant(2.5), 2, 0},
        {"half rounds to even, up", Variant(3.5), 4, 0},
        {"negative half", Variant(-2.5), -2, 0},
        {"double within range", Variant(9.2e18), 9200000000000000000, 0},
        {"-2^63 as double", Variant(-9223372036854775808.0), kMin64, 0},
        {"2^63 as double", Variant(9223372036854775808.0), 0, vb::err::Overflow},
        {"above the range", Variant(1e19), 0, vb::err::Overflow},
        {"below the range", Variant(-1e19), 0, vb::err::Overflow},
        {"infinity", Variant(std::numeric_limits<double>::infinity()), 0, vb::err::Overflow},
        {"text within range", Variant("123456789012"), 123456789012, 0},
        {"text above the range", Variant("1E19"), 0, vb::err::Overflow},
        {"word", Variant("abc"), 0, vb::err::TypeMismatch},
        {"Null", Variant::null(), 0, vb::InvalidUseOfNull},
    };
    // The row for the largest LongLong holds only while toInt64 returns integer kinds directly,
    // since a detour through double would round the value up to 2^63.
    expectConversions(cases, [](const Variant& v) { return v.toInt64(); });
    // The largest values keep every digit as text.
    EXPECT_EQ(Variant(kMax64).toString(), "9223372036854775807");
    EXPECT_EQ(Variant(kMin64).toString(), "-9223372036854775808");
    // Narrower conversions of a 64-bit value overflow at their own bounds.
    EXPECT_EQ(errorOf([] { Variant(int64_t(2147483648)).toInt32(); }), vb::err::Overflow);
    // The lower bound itself still fits, whereas 2147483648, one past the upper bound, overflows
    // above.
    EXPECT_EQ(Variant(int64_t(-2147483648)).toInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(errorOf([] { Variant(int64_t(32768)).toInt16(); }), vb::err::Overflow);
    EXPECT_EQ(Variant(int64_t(-32768)).toInt16(), -32768);
}

// The error depends on the kind: a number outside the range raises Overflow, but a text holding
// such a number raises TypeMismatch, because it then reads neither as a date nor as a usable
// number.
TEST_F(VariantTest, DatesStayInTheRangeFromYear100To9999)
{
    // This day has the serial number -657434, which the row with number text spells out.
    const double first = oledate::DateSerial(100, 1, 1);
    // The time is the fraction of the serial number, so floor(last) + 1 in the table is the
    // midnight that follows, 2958466.
    const double last = oledate::DateSerial(9999, 12, 31) + oledate::TimeSerial(23, 59, 59);
    struct Case {
        const char* name;
        Variant value;
        double expected;
        int error;
    } cases[] = {
        {"first day", Variant(first), first, 0},
        {"last second", Variant(last), last, 0},
        {"day before the first", Variant(first - 1), 0, vb::err::Overflow},
        {"day after the last", Variant(std::floor(last) + 1), 0, vb::err::Overflow},
        {"Long within", Variant(int32_t(45000)), 45000, 0},
        {"LongLong beyond", Variant(int64_t(3000000)), 0, vb::err::Overflow},
        {"not a number", Variant(std::nan("")), 0, vb::err::Overflow},
        {"number text within", Variant("-657434"), first, 0},
        {"number text beyond", Variant("2958466"), 0, vb::err::TypeMismatch},
        {"Empty", Variant(), 0, 0},
        {"Null", Variant::null(), 0, vb::InvalidUseOfNull},
    };
    expectConversions(cases, [](const Variant& v) { return v.toDate(); });
    // fromDate must keep the Date kind and leave the fraction with the time of day untouched.
    const Variant end = Variant::fromDate(last);
    EXPECT_EQ(end.type(), vb::VarType::Date);
    EXPECT_EQ(end.toDouble(), last);
}

// The same day is written day first for de-DE and month first for en-US. The 31st of February must
// fail rather than roll over into March.
TEST_F(VariantTest, TextToDateByTheUsersLocale)
{
    // As a serial number this day is 45356, which is why the rows with plain number text expect it
    // too.
    const double day = oledate::DateSerial(2024, 3, 5);
    struct Case {
        const char* profile;
        const char* text;
        double expected;
        int error;
    } cases[] = {
        {"de-DE", "05.03.2024", day, 0},
        {"de-DE", " 05.03.2024 14:30:00 ", day + oledate::TimeSerial(14, 30, 0), 0},
        {"en-US", "3/5/2024", day, 0},
        {"de-DE", "45356", day, 0},
        {"de-DE", "45356.5", day + 0.5, 0},
        {"de-DE", "31.02.2024", 0, vb::err::TypeMismatch},
        {"de-DE", "abc", 0, vb::err::TypeMismatch},
        {"de-DE", "", 0, vb::err::TypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " \"" + c.text + "\"");
        // An ASSERT, because the row would otherwise be read under the previous row's locale.
        ASSERT_TRUE(locale::test::useProfile(c.profile));
        const Variant text(c.text);
        double got = 0;
        EXPECT_EQ(errorOf([&] { got = text.toDate(); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected);
            // A text that is no number reads as its date where a number is wanted.
            EXPECT_EQ(text.toDouble(), c.expected);
        }
    }
    // A date's text reads back as that date in each locale.
    for (const char* profile : {"de-DE", "en-US"}) {
        SCOPED_TRACE(profile);
        ASSERT_TRUE(locale::test::useProfile(profile));
        // The comparison below is exact, so the time must survive the way through text as well as
        // the day.
        const double when = day + oledate::TimeSerial(9, 15, 0);
        EXPECT_EQ(Variant(Variant::fromDate(when).toString()).toDate(), when);
    }
}

// Assignment takes different paths depending on whether the old and the new value are texts, so
// each of the ten samples is assigned onto each, itself included.
TEST_F(VariantTest, CopiesAndAssignmentsBetweenKindsKeepKindAndValue)
{
    // The last sample is a text holding a null QString, which must stay null and not become merely
    // empty.
    const Variant samples[] = {Variant(),          Variant::null(),     Variant(true),
                               Variant(int16_t(-7)), Variant(int32_t(70000)), Variant(kMax64),
                               Variant(2.25),      Variant::fromDate(45356.5), Variant("text"),
                               Variant(QString())};
    // QString's == treats null and empty as equal, hence the separate isNull comparison. Both
    // accessors may be called on any kind: numberValue gives 0 for a text, and stringValue gives
    // an empty string for a non-text.
    const auto same = [](const Variant& a, const Variant& b) {
        return a.type() == b.type() && a.numberValue() == b.numberValue() && a.stringValue() == b.stringValue() &&
               a.stringValue().isNull() == b.stringValue().isNull();
    };
    for (const Variant& from : samples) {
        for (const Variant& onto : samples) {
            // The trace names kinds by their VarType number, so "8 onto 2" is a String assigned
            // onto an Integer.
            SCOPED_TRACE(QStringLiteral("%1 onto %2").arg(int(from.type())).arg(int(onto.type())).toStdString());
            Variant copied = onto;
            copied = from;
            EXPECT_TRUE(same(copied, from));
            Variant moved = onto;
            Variant source = from;
            moved = std::move(source);
            EXPECT_TRUE(same(moved, from));
            source = onto; // a moved-from value takes a new one
            EXPECT_TRUE(same(source, onto));
        }
        Variant self = from;
        // Assigning through the alias reaches the early return that operator= has for an object
        // assigned to itself.
        const Variant& alias = self;
        self = alias;
        EXPECT_TRUE(same(self, from));
        Variant constructed(std::move(self));
        EXPECT_TRUE(same(constructed, from));
    }
    // A copy shares nothing that a later change of the original could reach.
    Variant original(QStringLiteral("abc"));
    // QString shares its characters between copies, but each Variant holds its own reference, so
    // dropping the original's text below leaves this one intact.
    const Variant copy = original;
    original = Variant(1.5);
    EXPECT_EQ(copy.toString(), "abc");
}

} // namespace
