// Expansion of series patterns: every kind, month ends, leap days, counts,
// end dates and windows that begin long after the series.

#include "platform/outlook/recurrence.h"

#include "platform/testsupport/testenv.h"

#include <QStringList>

namespace {

using namespace outlook;

// Builds patterns in code, expands each over a window and compares the starts as text, so a
// failure shows readable dates. A table drives the expansion test: the helpers give a daily 09:30
// base pattern, each row changes only the fields it is about, and one loop runs them all. The last
// test asks for the end of a series without expanding it over a window.
Date day(int y, int m, int d) { return oledate::DateSerial(y, m, d); }

// Keeps the order and any duplicates of the dates, so comparing the lists also checks sorting and
// count. Seconds are not shown and so not compared.
QStringList texts(const std::vector<Date>& dates)
{
    QStringList out;
    for (Date d : dates)
        out << oledate::toQDateTime(d).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return out;
}

// Each pattern starts at 09:30 and lasts 60 minutes; fields not set here keep the defaults of
// PatternData, which rows without a change rely on.
PatternData pattern(int32_t type, Date start, int32_t interval = 1)
{
    PatternData p;
    p.type = type;
    p.patternStart = start;
    p.interval = interval;
    p.startTime = oledate::TimeSerial(9, 30, 0);
    p.duration = 60;
    return p;
}

TEST(Recurrence, KindsAndTheStoreRules)
{
    struct Case {
        const char* name;
        PatternData p;
        // Both are moments, not whole days: a window to 7 January ends at midnight, so the 09:30
        // occurrence of that day is outside it.
        Date from, to;
        QStringList expected;
    };
    // Takes the pattern by value and gives back the changed copy, so a row can adjust fields
    // inside its initializer.
    auto with = [](PatternData p, auto change) {
        change(p);
        return p;
    };
    // The weekday mask has a bit for each day from Sunday as 1: Monday 2, Tuesday 4, Wednesday 8,
    // Friday 32, and 62 is Monday to Friday. Instance 5 means the last such weekday, even in a
    // month with only four. In the final row the window opens at 10:00, while the 09:30 occurrence
    // of 2 January is still running, and that occurrence is left out: the start decides, not the
    // overlap.
    const std::vector<Case> cases = {
        {"daily every second day", pattern(olRecursDaily, day(2026, 1, 1), 2), day(2026, 1, 1), day(2026, 1, 6),
         {"2026-01-01 09:30", "2026-01-03 09:30", "2026-01-05 09:30"}},
        {"daily on weekdays only", with(pattern(olRecursDaily, day(2026, 1, 2)), [](auto& p) { p.dayOfWeekMask = 62; }),
         day(2026, 1, 1), day(2026, 1, 7), {"2026-01-02 09:30", "2026-01-05 09:30", "2026-01-06 09:30"}},
        {"weekly on several days, the start in mid-week",
         with(pattern(olRecursWeekly, day(2026, 1, 7)), [](auto& p) { p.dayOfWeekMask = 2 | 8 | 32; }),
         day(2026, 1, 1), day(2026, 1, 15), {"2026-01-07 09:30", "2026-01-09 09:30", "2026-01-12 09:30", "2026-01-14 09:30"}},
        {"every second week from the start's week",
         with(pattern(olRecursWeekly, day(2026, 1, 5), 2), [](auto& p) { p.dayOfWeekMask = 2; }),
         day(2026, 1, 1), day(2026, 2, 1), {"2026-01-05 09:30", "2026-01-19 09:30"}},
        {"monthly on the 31st falls on each month's last day",
         with(pattern(olRecursMonthly, day(2026, 1, 31)), [](auto& p) { p.dayOfMonth = 31; }),
         day(2026, 1, 1), day(2026, 5, 1), {"2026-01-31 09:30", "2026-02-28 09:30", "2026-03-31 09:30", "2026-04-30 09:30"}},
        {"monthly on the 30th in a leap February",
         with(pattern(olRecursMonthly, day(2028, 1, 30)), [](auto& p) { p.dayOfMonth = 30; }),
         day(2028, 2, 1), day(2028, 3, 31), {"2028-02-29 09:30", "2028-03-30 09:30"}},
        {"every third month", with(pattern(olRecursMonthly, day(2026, 1, 15), 3), [](auto& p) { p.dayOfMonth = 15; }),
         day(2026, 1, 1), day(2026, 12, 31), {"2026-01-15 09:30", "2026-04-15 09:30", "2026-07-15 09:30", "2026-10-15 09:30"}},
        {"second Tuesday of the month",
         with(pattern(olRecursMonthNth, day(2026, 1, 1)), [](auto& p) { p.dayOfWeekMask = 4; p.instance = 2; }),
         day(2026, 1, 1), day(2026, 3, 31), {"2026-01-13 09:30", "2026-02-10 09:30", "2026-03-10 09:30"}},
        {"last Friday of the month",
         with(pattern(olRecursMonthNth, day(2026, 1, 1)), [](auto& p) { p.dayOfWeekMask = 32; p.instance = 5; }),
         day(2026, 1, 1), day(2026, 2, 28), {"2026-01-30 09:30", "2026-02-27 09:30"}},
        {"yearly birthday", with(pattern(olRecursYearly, day(1990, 7, 4)), [](auto& p) { p.dayOfMonth = 4; p.monthOfYear = 7; }),
         day(2025, 1, 1), day(2027, 12, 31), {"2025-07-04 09:30", "2026-07-04 09:30", "2027-07-04 09:30"}},
        {"yearly on 29 February falls on the 28th in common years",
         with(pattern(olRecursYearly, day(2024, 2, 29)), [](auto& p) { p.dayOfMonth = 29; p.monthOfYear = 2; }),
         day(2024, 1, 1), day(2028, 12, 31),
         {"2024-02-29 09:30", "2025-02-28 09:30", "2026-02-28 09:30", "2027-02-28 09:30", "2028-02-29 09:30"}},
        {"yearly, first Monday of September",
         with(pattern(olRecursYearNth, day(2020, 9, 7)), [](auto& p) { p.dayOfWeekMask = 2; p.instance = 1; p.monthOfYear = 9; }),
         day(2026, 1, 1), day(2027, 12, 31), {"2026-09-07 09:30", "2027-09-06 09:30"}},
        {"a count ends the series even when the window starts later",
         with(pattern(olRecursDaily, day(2026, 1, 1)), [](auto& p) { p.occurrences = 5; }),
         day(2026, 1, 4), day(2026, 1, 31), {"2026-01-04 09:30", "2026-01-05 09:30"}},
        {"an end date is inclusive", with(pattern(olRecursDaily, day(2026, 1, 1)), [](auto& p) { p.patternEnd = day(2026, 1, 3); }),
         day(2025, 12, 1), day(2026, 1, 31), {"2026-01-01 09:30", "2026-01-02 09:30", "2026-01-03 09:30"}},
        {"a series begun decades before the window", with(pattern(olRecursWeekly, day(1980, 1, 1)), [](auto& p) { p.dayOfWeekMask = 1; }),
         day(2026, 3, 1), day(2026, 3, 14), {"2026-03-01 09:30", "2026-03-08 09:30"}},
        {"deleted occurrences are left out and still counted",
         with(pattern(olRecursDaily, day(2026, 1, 1)),
              [](auto& p) {
                  // The count covers 1 to 4 January; with the 2nd and 4th deleted, the 1st and 3rd
                  // remain and no later day takes their place.
                  p.occurrences = 4;
                  p.deleted = {day(2026, 1, 2) + oledate::TimeSerial(9, 30, 0), day(2026, 1, 4) + oledate::TimeSerial(9, 30, 0)};
              }),
         day(2026, 1, 1), day(2026, 1, 31), {"2026-01-01 09:30", "2026-01-03 09:30"}},
        {"a deleted start that is no occurrence takes nothing",
         with(pattern(olRecursDaily, day(2026, 1, 1)),
              [](auto& p) {
                  p.patternEnd = day(2026, 1, 2);
                  // Deletions match by the full start, not by the day: 10:00 on the 2nd is not the
                  // 09:30 occurrence, so both days stay.
                  p.deleted = {day(2026, 1, 2) + oledate::TimeSerial(10, 0, 0)};
              }),
         day(2026, 1, 1), day(2026, 1, 31), {"2026-01-01 09:30", "2026-01-02 09:30"}},
        {"a window before the series", pattern(olRecursDaily, day(2026, 1, 1)), day(2025, 1, 1), day(2025, 12, 31), {}},
        {"the window starts after the day's start time", pattern(olRecursDaily, day(2026, 1, 1)),
         day(2026, 1, 2) + oledate::TimeSerial(10, 0, 0), day(2026, 1, 3) + oledate::TimeSerial(23, 0, 0), {"2026-01-03 09:30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(occurrencesBetween(c.p, c.from, c.to)), c.expected);
    }
}

// The bound is the start of the last possible occurrence, not its end, and there is none for a
// series with neither count nor end date.
TEST(Recurrence, SeriesBound)
{
    PatternData p = pattern(olRecursWeekly, day(2026, 1, 5));
    p.dayOfWeekMask = 2;
    EXPECT_FALSE(seriesBound(p).has_value());
    p.occurrences = 3;
    // Three Mondays from the 5th are the 5th, 12th and 19th, so the bound is the 19th at 09:30.
    EXPECT_EQ(seriesBound(p), day(2026, 1, 19) + oledate::TimeSerial(9, 30, 0));
    // Zero means no count, so from here the end date alone limits the series.
    p.occurrences = 0;
    p.patternEnd = day(2026, 2, 1);
    // 1 February 2026 is a Sunday and the pattern falls on Mondays, so its last occurrence is 26
    // January. The bound is still the end date at the start time: an upper limit, not necessarily
    // an occurrence.
    EXPECT_EQ(seriesBound(p), day(2026, 2, 1) + oledate::TimeSerial(9, 30, 0));
}

} // namespace
