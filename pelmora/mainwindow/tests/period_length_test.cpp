// The period length that the date-range frame keeps: the calendar days from
// the start to the end, only when the start is the earlier.

#include "pelmora/mainwindow/tests/main_window_fixture.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/oledate/conversions.h"

namespace {

using oledate::DateSerial;
using oledate::TimeSerial;

using PeriodLengthTest = MainWindowTest;

TEST_F(PeriodLengthTest, CountsCalendarDaysWhenTheStartIsEarlier)
{
    struct Case {
        const char* name;
        oledate::Date from;
        oledate::Date to;
        int16_t range; // from 30
    };
    const Case cases[] = {
        {"WholeWeek", DateSerial(2026, 3, 1), DateSerial(2026, 3, 7) + TimeSerial(23, 59, 0), 6},
        {"OverMidnight", DateSerial(2026, 3, 1) + TimeSerial(23, 0, 0), DateSerial(2026, 3, 2) + TimeSerial(1, 0, 0), 1},
        {"SameDayLater", DateSerial(2026, 3, 1) + TimeSerial(8, 0, 0), DateSerial(2026, 3, 1) + TimeSerial(9, 0, 0), 0},
        {"OverYearEnd", DateSerial(2026, 12, 20), DateSerial(2027, 1, 3), 14},
        {"EqualDates", DateSerial(2026, 3, 1), DateSerial(2026, 3, 1), 30},
        {"StartAfterEnd", DateSerial(2026, 3, 9), DateSerial(2026, 3, 1), 30},
        {"LongestPeriod", DateSerial(1950, 1, 1), DateSerial(1950, 1, 1) + 32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().DateRange = 30;
        w().PeriodeAct(c.from, c.to);
        EXPECT_EQ(prog().DateRange, c.range);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A period beyond 16 bits is reported as an overflow and keeps the length.
TEST_F(PeriodLengthTest, OverlongPeriodIsReportedAndChangesNothing)
{
    ErrorsCode::clearReports();
    prog().DateRange = 30;
    w().PeriodeAct(DateSerial(1950, 1, 1), DateSerial(1950, 1, 1) + 32768);
    EXPECT_EQ(prog().DateRange, 30);
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().back().error.Number, vb::err::Overflow);
    EXPECT_EQ(ErrorsCode::reports().back().modul, QStringLiteral("Main_Form"));
    EXPECT_EQ(ErrorsCode::reports().back().proc, QStringLiteral("PeriodeAct"));
}

} // namespace
