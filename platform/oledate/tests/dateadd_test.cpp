/*
 * Tests date arithmetic and the calendar conversion without any locale or clock. The DateAdd tests
 * run a table of steps, then the calls that must raise an error. The last test walks the whole
 * valid range and compares civilDate with QDate, then tries Year, Month and Day on dates before
 * day 0.
 */
#include "platform/errors/vberror.h"
#include "platform/oledate/oledate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using oledate::DateSerial;
using oledate::TimeSerial;

struct AddCase {
    const char* name;
    const char* interval;
    double count;
    oledate::Date start;
    oledate::Date expected;
};

// The rows cover the clamp to the month's end, leap years, steps over midnight and day numbers
// below 0. For 30 Nov 2024 + 3 months the month count is 24301, which is February 2025, and day 30
// is clamped to 28. For 00:10 less 30 minutes the total falls 1200 seconds before midnight, so the
// day before at 23:40 is expected. The last row builds its expected value with join, because
// adding a quarter day to -2 gives -1.75, which means 18:00 on day -1.
TEST(DateAdd, MonthEndsLeapYearsAndNegativeCounts)
{
    const AddCase cases[] = {
        {"31 Jan + 1 month clamps to 28 Feb", "m", 1, DateSerial(2023, 1, 31), DateSerial(2023, 2, 28)},
        {"31 Jan + 1 month in a leap year", "m", 1, DateSerial(2024, 1, 31), DateSerial(2024, 2, 29)},
        {"31 Mar - 1 month", "m", -1, DateSerial(2024, 3, 31), DateSerial(2024, 2, 29)},
        {"31 Oct + 1 month", "m", 1, DateSerial(2024, 10, 31), DateSerial(2024, 11, 30)},
        {"30 Nov + 3 months crosses the year", "m", 3, DateSerial(2024, 11, 30), DateSerial(2025, 2, 28)},
        {"29 Feb + 1 year", "yyyy", 1, DateSerial(2024, 2, 29), DateSerial(2025, 2, 28)},
        {"29 Feb + 4 years", "yyyy", 4, DateSerial(2024, 2, 29), DateSerial(2028, 2, 29)},
        {"29 Feb - 100 years (1924 leap)", "yyyy", -100, DateSerial(2024, 2, 29), DateSerial(1924, 2, 29)},
        {"28 Feb 1900 + 1 day (no leap day)", "d", 1, DateSerial(1900, 2, 28), DateSerial(1900, 3, 1)},
        {"1 Mar 2000 - 1 day (century leap)", "d", -1, DateSerial(2000, 3, 1), DateSerial(2000, 2, 29)},
        {"two weeks back", "ww", -2, DateSerial(2024, 1, 10), DateSerial(2023, 12, 27)},
        {"month keeps the time", "m", 1, DateSerial(2024, 1, 31) + TimeSerial(13, 5, 0),
         DateSerial(2024, 2, 29) + TimeSerial(13, 5, 0)},
        {"hours past midnight", "h", 3, DateSerial(2024, 12, 31) + TimeSerial(22, 0, 0),
         DateSerial(2025, 1, 1) + TimeSerial(1, 0, 0)},
        {"minutes back over midnight", "n", -30, DateSerial(2024, 3, 1) + TimeSerial(0, 10, 0),
         DateSerial(2024, 2, 29) + TimeSerial(23, 40, 0)},
        {"23:59:59 in seconds", "s", 86399, DateSerial(2024, 3, 31), DateSerial(2024, 3, 31) + TimeSerial(23, 59, 59)},
        {"fraction of a count is cut", "d", 1.9, DateSerial(2024, 1, 1), DateSerial(2024, 1, 2)},
        {"time-only base", "n", 1410, 0, TimeSerial(23, 30, 0)},
        {"before 1899-12-30", "d", -2, DateSerial(1899, 12, 30) + TimeSerial(6, 0, 0),
         oledate::join(-2, 6 * 3600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const oledate::Date got = oledate::DateAdd(QString::fromLatin1(c.interval), c.count, c.start);
        // Day and second are compared, not the doubles, whose last bits depend on how the sum was
        // formed.
        EXPECT_EQ(oledate::split(got).days, oledate::split(c.expected).days);
        EXPECT_EQ(oledate::split(got).seconds, oledate::split(c.expected).seconds);
    }
}

TEST(DateAdd, UnknownIntervalAndRangeRaiseFive)
{
    try {
        // Date 0 is valid, so the error can only come from the interval.
        oledate::DateAdd(QStringLiteral("x"), 1, 0);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, vb::err::InvalidProcedureCall);
    }
    // The step leads to the year 10000, which is refused before a date is made of it.
    EXPECT_THROW(oledate::DateAdd(QStringLiteral("yyyy"), 1, DateSerial(9999, 6, 1)), vb::Error);
}

} // namespace

namespace {

// Every day of the valid range, negative day numbers (before 1899-12-30)
// and the leap rules of 100 and 400 years with them, gives the calendar
// date the platform's own date type gives.
TEST(CivilDate, EveryDayOfTheRangeAsTheCalendarGivesIt)
{
    const QDate epoch(1899, 12, 30);
    // Day -657434; the last is 2958465, so the loop makes 3615900 comparisons. DateSerial gives
    // whole numbers, so floor changes nothing here.
    const int64_t first = static_cast<int64_t>(std::floor(oledate::DateSerial(100, 1, 1)));
    const int64_t last = static_cast<int64_t>(std::floor(oledate::DateSerial(9999, 12, 31)));
    for (int64_t days = first; days <= last; ++days) {
        const QDate expected = epoch.addDays(days);
        const oledate::CivilDate got = oledate::civilDate(days);
        if (got.year != expected.year() || got.month != expected.month() || got.day != expected.day()) {
            ADD_FAILURE() << "day " << days << ": " << got.year << '-' << got.month << '-' << got.day
                          << " instead of " << expected.toString(Qt::ISODate).toStdString();
            // One wrong rule would fail for a great many days, so the first mismatch is reported
            // and the test ends.
            return;
        }
    }
    // The day number is negative, so adding 0.75 does not mean 18:00 that day: the value is cut
    // toward zero to the next day, 1 March 1600 at 06:00, still in 1600.
    EXPECT_EQ(oledate::Year(oledate::DateSerial(1600, 2, 29) + 0.75), 1600);
    EXPECT_EQ(oledate::Month(oledate::DateSerial(1700, 3, 1) - 1), 2);
    // The value is -1.25: the fraction is taken as 06:00 on day -1 and does not move the date back
    // to the 28th.
    EXPECT_EQ(oledate::Day(oledate::DateSerial(1899, 12, 29) - 0.25), 29);
}

} // namespace
