/*
 * Pins down the calendar's date and time helpers against a fixed clock and chosen locale profiles.
 * The expected texts hold only because the fixture sets the clock before each test and the locale
 * test switches profile before calling a helper. Tables of cases drive most tests, with
 * SCOPED_TRACE naming the failing row. Helpers hand errors to the shared error record instead of
 * throwing, so tests of good input also check that the record stayed empty.
 */
#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/tests/locale_fixture.h"

namespace {

using oledate::Date;
using oledate::DateSerial;
using oledate::TimeSerial;

class CalendarTest : public LocaleFixture {
protected:
    void SetUp() override
    {
        LocaleFixture::SetUp();
        // Set after the base set-up. The 9 seconds matter: the locale's short time drops them,
        // while the general text used without a format shows them.
        setNow(QDateTime(QDate(2026, 12, 12), QTime(14, 7, 9)));
    }
};

TEST_F(CalendarTest, TextHelpersFollowTheLocaleFormats)
{
    const struct {
        const char* profile;
        const char* startDate;
        const char* actTime;
        const char* actTimeEnd;
        const char* halfHours; // CalcTimeAdd("n", "1410", 0)
    } cases[] = {
        {"de-DE", "05.03.2024", "14:07", "14:37", "23:30"},
        {"en-US", "3/5/2024", "02:07 PM", "02:37 PM", "11:30 PM"},
        {"es-ES", "05/03/2024", "02:07 p. m.", "02:37 p. m.", "11:30 p. m."},
        {"zh-CN", "2024/3/5", "14:07", "14:37", "23:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        use(c.profile);
        EXPECT_EQ(Calendar::SetStartDate(DateSerial(2024, 3, 5)), QString::fromUtf8(c.startDate));
        EXPECT_EQ(Calendar::SetActTime(), QString::fromUtf8(c.actTime));
        // The end time is the current time plus 30 minutes, so 14:07 gives 14:37.
        EXPECT_EQ(Calendar::SetActTimeEnd(), QString::fromUtf8(c.actTimeEnd));
        QString unit = QStringLiteral("n");
        QString count = QStringLiteral("1410");
        Date base = 0;
        // From base 0, which is midnight, 1410 minutes are 23 hours and 30 minutes.
        EXPECT_EQ(Calendar::CalcTimeAdd(unit, count, base), QString::fromUtf8(c.halfHours));
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// Adding half an hour to 23:45 passes midnight; only the time of day is returned, with no sign of
// the new day.
TEST_F(CalendarTest, ActTimeEndWrapsPastMidnight)
{
    setNow(QDateTime(QDate(2026, 12, 12), QTime(23, 45)));
    EXPECT_EQ(Calendar::SetActTimeEnd(), QStringLiteral("00:15"));
}

TEST_F(CalendarTest, FailedFormatsReadGiveTheGeneralText)
{
    // A read that failed before its last step leaves TimeFormatName empty.
    prog().TimeFormatName.clear();
    EXPECT_EQ(Calendar::SetActTime(), QStringLiteral("14:07:09"));
}

// The result is the last second of the period: start day plus count units, less one day, at
// 23:59:59. A month end is clamped before the day is taken off: 31 January 2023 plus one month is
// 28 February, so 27 February is expected. A count that is empty or no number acts as 0 and gives
// the day before the start.
TEST_F(CalendarTest, CalcDateAddNew)
{
    const Date endOfDay = TimeSerial(23, 59, 59);
    const struct {
        const char* name;
        const char* unit;
        const char* count;
        Date start;
        Date expected;
    } cases[] = {
        {"one month from 1 March", "m", "1", DateSerial(2024, 3, 1), DateSerial(2024, 3, 31) + endOfDay},
        {"count 0: the day before", "m", "0", DateSerial(2024, 3, 1), DateSerial(2024, 2, 29) + endOfDay},
        {"two weeks from a Monday", "ww", "2", DateSerial(2024, 3, 4), DateSerial(2024, 3, 17) + endOfDay},
        {"31 Jan + 1 month", "m", "1", DateSerial(2023, 1, 31), DateSerial(2023, 2, 27) + endOfDay},
        {"31 Jan + 1 month, leap year", "m", "1", DateSerial(2024, 1, 31), DateSerial(2024, 2, 28) + endOfDay},
        {"29 Feb + 1 year", "yyyy", "1", DateSerial(2024, 2, 29), DateSerial(2025, 2, 27) + endOfDay},
        {"negative count", "m", "-1", DateSerial(2024, 3, 31), DateSerial(2024, 2, 28) + endOfDay},
        {"days", "d", "7", DateSerial(2024, 12, 28), DateSerial(2025, 1, 3) + endOfDay},
        {"empty count", "d", "", DateSerial(2024, 3, 1), DateSerial(2024, 2, 29) + endOfDay},
        {"count not a number", "ww", "abc", DateSerial(2024, 3, 1), DateSerial(2024, 2, 29) + endOfDay},
        {"leading number of the count", "d", " 3 days", DateSerial(2024, 3, 1), DateSerial(2024, 3, 3) + endOfDay},
        {"a start with a time of day counts from its day", "m", "1", DateSerial(2024, 3, 1) + TimeSerial(15, 0, 0),
         DateSerial(2024, 3, 31) + endOfDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString unit = QString::fromLatin1(c.unit);
        QString count = QString::fromLatin1(c.count);
        Date start = c.start;
        const Date got = Calendar::CalcDateAddNew(unit, count, start);
        // Days and seconds are compared apart, since 23:59:59 as a fraction of a day is not exact
        // in a double.
        EXPECT_EQ(oledate::split(got).days, oledate::split(c.expected).days);
        EXPECT_EQ(oledate::split(got).seconds, oledate::split(c.expected).seconds);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(CalendarTest, HelpersReportTheirErrors)
{
    QString badUnit = QStringLiteral("fortnight");
    QString count = QStringLiteral("1");
    Date start = DateSerial(2024, 3, 1);
    EXPECT_EQ(Calendar::CalcDateAddNew(badUnit, count, start), 0);
    EXPECT_EQ(Calendar::CalcTimeAdd(badUnit, count, start), QString());
    // 1e12 days lies far outside the range of dates, so formatting fails and an empty text comes
    // back.
    EXPECT_EQ(Calendar::SetStartDate(1e12), QString());
    // Stops the test here if a report is missing, as the lines below index the record in the order
    // of the calls.
    ASSERT_EQ(ErrorsCode::reports().size(), 3u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("Calendar"));
    EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("CalcDateAddNew"));
    EXPECT_EQ(ErrorsCode::reports()[1].proc, QStringLiteral("CalcTimeAdd"));
    EXPECT_EQ(ErrorsCode::reports()[2].proc, QStringLiteral("SetStartDate"));
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, vb::err::InvalidProcedureCall);
}

// A date without a time counts as a time string too, while bare digits such as "930" and an hour
// of 25 do not. Rejected text is an ordinary answer and leaves no error report.
TEST_F(CalendarTest, IsTimeString)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"14:30", true}, {"14:30:15", true}, {"2:30 PM", true}, {"05.03.2024 14:30", true},
        {"05.03.2024", true}, {"abc", false}, {"25:00", false}, {"", false}, {"930", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Calendar::IsTimeString(text), c.expected);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

} // namespace
