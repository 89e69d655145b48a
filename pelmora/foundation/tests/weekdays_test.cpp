/*
 * Checks the weekday helpers that turn a week's day mask into text and back, move a day within it,
 * and measure gaps between its days, plus two small string and power helpers. Most tests run a
 * table of cases, and SCOPED_TRACE puts the failing row into the message. The date-based tests
 * build their dates with day(), so they rest on the first test, which proves that day(n) has
 * weekday number n. Error reports are state shared between tests, so the fixture clears them on
 * both sides of each one.
 */
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"

#include <gtest/gtest.h>

namespace {

using oledate::DateSerial;

// 2024-01-07 is a Sunday; day(n) is weekday number n of that week.
oledate::Date day(int weekdayNumber)
{
    // Weekday 1 gives 7 January and weekday 7 gives 13 January, so the week stays inside one
    // month.
    return DateSerial(2024, 1, 6 + weekdayNumber);
}

// Each value is 2 to the power of the weekday number less 1: Wednesday is number 4, so 8. All
// seven add up to 127.
constexpr int16_t SU = 1, MO = 2, TU = 4, WE = 8, TH = 16, FR = 32, SA = 64;

class Weekdays : public ::testing::Test {
protected:
    void SetUp() override { ErrorsCode::clearReports(); }
    void TearDown() override { ErrorsCode::clearReports(); }
};

TEST_F(Weekdays, TestDatesFallOnTheirWeekdays)
{
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(oledate::Weekday(day(n)), n);
}

TEST_F(Weekdays, MaskToStringAndBack)
{
    struct Case {
        int16_t mask;
        QString text;
    };
    const Case cases[] = {
        {MO, "MO"},
        {SU | SA, "SU SA"},
        {0, ""},
        {127, "SU MO TU WE TH FR SA"},
        {MO | TH, "MO TH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The old text shows that the result replaces what was there, even for mask 0, where it
        // must end up empty.
        QString text = QStringLiteral("old");
        Allgemein::DayOfWeekMaskToString(c.mask, text);
        EXPECT_EQ(text, c.text);
        // The mask must start at 0 because the parser adds days to the mask it is given.
        int16_t mask = 0;
        Allgemein::StringToDayOfWeekMask(text, mask);
        EXPECT_EQ(mask, c.mask);
    }
    // Only the seven weekday bits are read.
    QString text;
    Allgemein::DayOfWeekMaskToString(static_cast<int16_t>(128 | MO), text);
    EXPECT_EQ(text, "MO");
    // -1 has all sixteen bits set, yet only the seven day words may appear.
    Allgemein::DayOfWeekMaskToString(-1, text);
    EXPECT_EQ(text, "SU MO TU WE TH FR SA");
}

TEST_F(Weekdays, StringToDayOfWeekMask)
{
    struct Case {
        const char* text;
        int16_t start;
        int16_t mask;
    };
    // Words count only as a whole and in any letter case, so "MONDAY" gives nothing and "xx" is
    // skipped without a report. The last row starts with Monday and ends with 2 | 4 = 6.
    for (const Case c : {Case{"mo  we xx", 0, MO | WE}, {"Fr", 0, FR}, {"", 0, 0}, {" SU ", 0, SU},
                         {"MONDAY", 0, 0}, {"TU", MO, MO | TU}}) {
        SCOPED_TRACE(c.text);
        int16_t mask = c.start;
        Allgemein::StringToDayOfWeekMask(QString::fromLatin1(c.text), mask);
        EXPECT_EQ(mask, c.mask);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(Weekdays, RepeatedDayWordNamesItsDayOnce)
{
    // Adding the value twice would turn Monday into Tuesday.
    int16_t mask = 0;
    Allgemein::StringToDayOfWeekMask(QStringLiteral("MO MO we WE"), mask);
    // The expected mask is 2 + 8 = 10; plain adding would give 20, which reads as Tuesday and
    // Thursday.
    EXPECT_EQ(mask, MO | WE);
}

TEST_F(Weekdays, MoveWeekdayMask)
{
    struct Case {
        const char* name;
        int16_t mask;
        int from, to;
        int16_t result;
    };
    // The old day's bit goes before the new day's bit is set. In the opposite order, a move to the
    // same date would lose the day.
    const Case cases[] = {
        {"Monday to Tuesday", MO | WE, 2, 3, TU | WE},
        {"empty mask, same date", 0, 4, 4, WE},
        {"set bit, same date", WE, 4, 4, WE},
        {"onto a set day", MO | WE, 2, 4, WE},
        {"Saturday to Sunday", SA, 7, 1, SU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Allgemein::MoveWeekdayMask(c.mask, day(c.from), day(c.to)), c.result);
    }
    // The time of day does not change the weekday.
    EXPECT_EQ(Allgemein::MoveWeekdayMask(MO, day(2) + 0.99, day(3) + 0.5), TU);
}

TEST_F(Weekdays, DaysToNextWeekday)
{
    struct Case {
        const char* name;
        int16_t mask;
        int weekday;
        int16_t days;
    };
    // Counting starts with the day after the date, so the result runs from 1 to 7. From Wednesday,
    // the next Monday is 5 days on.
    const Case cases[] = {
        {"own weekday only", MO, 2, 7},
        {"empty mask", 0, 5, 7},
        {"Monday to Wednesday", MO | WE, 2, 2},
        {"Wednesday to Monday", MO | WE, 4, 5},
        {"Saturday wraps to Sunday", SU, 7, 1},
        {"every day", 127, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Allgemein::DaysToNextWeekday(c.mask, day(c.weekday)), c.days);
    }
}

TEST_F(Weekdays, WeekSeriesmaxDiffIsTheSmallestGap)
{
    struct Case {
        int16_t mask;
        int16_t hours;
    };
    // Gaps run around the week's end: Monday and Thursday lie 3 and 4 days apart, and the smaller
    // gives 3 * 24 = 72 hours. A single day meets itself after 168.
    for (const Case c : {Case{MO | WE, 48}, {127, 24}, {TH, 168}, {0, 0}, {SU | SA, 24}, {MO | TH, 72},
                         {SU | WE, 72}, {static_cast<int16_t>(128), 0}}) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(Allgemein::WeekSeriesmaxDiff(c.mask), c.hours);
    }
}

TEST_F(Weekdays, SetStringAndBitToDec)
{
    EXPECT_EQ(Allgemein::setString(3), "www");
    EXPECT_EQ(Allgemein::setString(0), "");
    EXPECT_EQ(Allgemein::setString(-2), "");

    struct Case {
        int16_t exponent;
        int32_t power;
    };
    // Negative exponents count as 0, and 30 is the largest whose power fits a signed 32-bit
    // number.
    for (const Case c : {Case{0, 1}, {-3, 1}, {1, 2}, {6, 64}, {30, 1 << 30}}) {
        SCOPED_TRACE(c.exponent);
        EXPECT_EQ(Allgemein::BitToDec(c.exponent), c.power);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());

    for (const int16_t exponent : {int16_t{31}, int16_t{32767}}) {
        SCOPED_TRACE(exponent);
        // Each pass expects exactly one report, so the previous pass's report has to go first.
        ErrorsCode::clearReports();
        EXPECT_EQ(Allgemein::BitToDec(exponent), 1 << 30);
        // ASSERT ends the test here if there is no report, because the next checks read element 0.
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        EXPECT_EQ(ErrorsCode::reports()[0].error.Number, 6);
        EXPECT_EQ(ErrorsCode::reports()[0].modul, "Allgemein");
        EXPECT_EQ(ErrorsCode::reports()[0].proc, "BitToDec");
    }
}

} // namespace
