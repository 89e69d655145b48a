/*
 * Checks how a recurring calendar row is moved forward until it reaches the synchronisation
 * window, and how the end of its series is found, on a recordset built in memory. A test sets the
 * window in the program state, appends a row and commits it, calls an Allgemein helper on the
 * current row and reads the fields back. The helper takes its input from that row and writes its
 * result into it, so the row position and pending edits matter as much as the values. A walk that
 * fails leaves its error in the ErrorsCode reports, which the table-driven tests expect to be
 * empty.
 */
#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/tests/locale_fixture.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

namespace {

using adodb::Recordset;
using oledate::Date;
using oledate::DateSerial;
using oledate::TimeSerial;
using vb::Variant;

// The calendar fields these helpers touch, StartDate fourth.
class SeriesRows : public LocaleFixture {
protected:
    // The base fixture is set up first, then the time format and the table are laid over it. The
    // format gives start time texts the form 09:15 that the tests compare with.
    void SetUp() override
    {
        LocaleFixture::SetUp();
        prog().TimeFormatName = "hh:mm";
        struct F {
            const char* name;
            int type;
        };
        // StartTime is text while EndTime is a date holding a time of day, so the two ends of an
        // occurrence have different types. The list says WeekDayMask and addSeries writes
        // Weekdaymask: field names are found without regard to case.
        const F fields[] = {
            {"Text", adodb::adBSTR},
            {"EntryType", adodb::adInteger},
            {"ISRecurring", adodb::adBoolean},
            {"StartDate", adodb::adDate},
            {"StartTime", adodb::adBSTR},
            {"Start", adodb::adDate},
            {"DTStart", adodb::adDate},
            {"StartAsText", adodb::adBSTR},
            {"StartEndDiff", adodb::adInteger},
            {"EndDate", adodb::adDate},
            {"EndTime", adodb::adDate},
            {"DTEnd", adodb::adDate},
            {"DAlarmFlag", adodb::adBoolean},
            {"AAlarmFlag", adodb::adBoolean},
            {"DAlarm", adodb::adDate},
            {"AAlarm", adodb::adDate},
            {"RecurrenceType", adodb::adBSTR},
            {"WeekDayMask", adodb::adInteger},
            {"PIMRecPatt", adodb::adDate},
            {"altesStartDate", adodb::adDate},
            {"RecurrenceDuration", adodb::adBigInt},
            {"RecPatternString", adodb::adBSTR},
            {"RecurrenceIntervall", adodb::adBigInt},
            {"RecurrenceFrequenz", adodb::adBSTR},
            {"ModKey", adodb::adBSTR},
            {"DayOfMonth", adodb::adBigInt},
            {"DeletedOccurrences", adodb::adBSTR},
        };
        // The columns have to be appended before Open, as a recordset built by hand takes no new
        // fields once it is open.
        for (const F& f : fields)
            table.Fields().Append(f.name, f.type);
        table.Open();
    }

    // A series row starting at `start` 09:15 for `days` + 1 days, both alarms on.
    void addSeries(const char* type, Date start, int16_t mask = 0, Date pattern = 0, int32_t days = 1)
    {
        // The new row stays current after Update, so a test can go on changing it with set()
        // without looking for it. A pattern of 0 leaves the series counted from StartDate.
        // DTStart, EndDate, DTEnd and the two alarm dates are not filled here, so a value found
        // there later was written by the helper.
        table.AddNew();
        set("ISRecurring", true);
        set("RecurrenceType", type);
        set("Weekdaymask", mask);
        set("PIMRecPatt", Variant::fromDate(pattern));
        set("StartDate", Variant::fromDate(start));
        set("StartTime", "09:15");
        set("Start", Variant::fromDate(start + TimeSerial(9, 15, 0)));
        set("StartEndDiff", days);
        set("EndTime", Variant::fromDate(TimeSerial(10, 45, 0)));
        set("DAlarmFlag", true);
        set("AAlarmFlag", true);
        set("EntryType", int32_t(3));
        table.Update();
    }
    // The value goes into the current row's pending edit and needs an Update to be committed.
    // CopyonFirstRecAndCounters leaves one pending on purpose.
    void set(const char* f, const Variant& v) { table.Fields(f).setValue(v); }
    Date get(const char* f) { return table.Fields(f).Value().toDate(); }
    void window(Date start, Date end)
    {
        prog().SyncWindowStart = start;
        prog().SyncWindowEnd = end;
    }

    // Rows pile up over the cases of a test, which is why a case works on the row it has just
    // added.
    Recordset table;
};

TEST_F(SeriesRows, MovesToTheFirstOccurrenceThatReachesTheWindow)
{
    // The steps are counted from the start, not from the previous occurrence: 31 January gives 28
    // February, 31 March and 30 April, where chained steps would have stuck at the 28th. Likewise
    // 29 February 2000 gives 28 February 2001, one day short of the window, and then 28 February
    // 2002. The window's end does not hold the row back: from 10 January the step after 10 March
    // is 10 April, past a window that closes on 20 March, and the row still moves there.
    struct Case {
        const char* what;
        const char* type;
        Date start;
        int16_t mask;
        Date windowStart;
        Date windowEnd;
        Date expected;
    };
    const Case cases[] = {
        {"daily, ten days before", "D", DateSerial(2002, 3, 1), 0, DateSerial(2002, 3, 11),
         DateSerial(2002, 4, 11), DateSerial(2002, 3, 11)},
        {"monthly from 31 Jan", "M", DateSerial(2002, 1, 31), 0, DateSerial(2002, 4, 15),
         DateSerial(2002, 6, 1), DateSerial(2002, 4, 30)},
        {"yearly from 29 Feb", "Y", DateSerial(2000, 2, 29), 0, DateSerial(2001, 3, 1),
         DateSerial(2003, 1, 1), DateSerial(2002, 2, 28)},
        {"first occurrence after the window", "M", DateSerial(2002, 1, 10), 0, DateSerial(2002, 3, 12),
         DateSerial(2002, 3, 20), DateSerial(2002, 4, 10)},
        {"unknown type steps daily", "", DateSerial(2002, 3, 1), 0, DateSerial(2002, 3, 5),
         DateSerial(2002, 4, 1), DateSerial(2002, 3, 5)},
        // 5 March 2002 is a Tuesday: mask 0 becomes 4, whole weeks.
        {"weekly, mask 0", "W", DateSerial(2002, 3, 5), 0, DateSerial(2002, 3, 13), DateSerial(2002, 4, 1),
         DateSerial(2002, 3, 19)},
        // One weekday other than the start's: it still moves on the start's weekday.
        {"weekly, one other weekday", "W", DateSerial(2002, 3, 5), 32, DateSerial(2002, 3, 13),
         DateSerial(2002, 4, 1), DateSerial(2002, 3, 19)},
        // Monday and Thursday from Monday 4 March: candidates 7, 11, 14 March.
        {"weekly, Monday and Thursday", "W", DateSerial(2002, 3, 4), 18, DateSerial(2002, 3, 13),
         DateSerial(2002, 4, 1), DateSerial(2002, 3, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window(c.windowStart, c.windowEnd);
        addSeries(c.type, c.start, c.mask);
        addSeries("D", c.windowStart); // a row after it, not touched
        // Positions count from 1 and two rows were just added, so the last but one is the row
        // under test. In the first case there are two rows and the position is 1.
        table.setAbsolutePosition(table.RecordCount() - 1);
        Allgemein::calcNextOccurrence(table);
        // The helper must leave the caller on the same row, or a loop over the table would skip or
        // repeat rows.
        EXPECT_EQ(table.AbsolutePosition(), table.RecordCount() - 1);
        const Date start = c.expected + TimeSerial(9, 15, 0);
        EXPECT_EQ(get("StartDate"), c.expected);
        EXPECT_EQ(get("Start"), start);
        EXPECT_EQ(get("DTStart"), start);
        // The end follows the start by StartEndDiff, here one day, and DTEnd adds the time of day
        // from EndTime: a start moved to 11 March ends on 12 March at 10:45.
        EXPECT_EQ(get("EndDate"), c.expected + 1);
        EXPECT_EQ(get("DTEnd"), c.expected + 1 + TimeSerial(10, 45, 0));
        // Both alarm fields take the new day at midnight, without the 09:15 of the start.
        EXPECT_EQ(get("DAlarm"), c.expected);
        EXPECT_EQ(get("AAlarm"), c.expected);
        EXPECT_EQ(table.Fields("StartTime").Value().toString(), "09:15");
        // No edit is left open, so the helper has committed its own changes and moving to the next
        // row has nothing left to save.
        EXPECT_EQ(table.EditMode(), adodb::adEditNone);
        table.MoveNext();
        EXPECT_EQ(get("StartDate"), c.windowStart);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A series keeps its end: its last occurrence from its number of
// occurrences or its last day, and one that ended before the window stays
// where it is.
TEST_F(SeriesRows, ASeriesThatEndedBeforeTheWindowStaysWhereItIs)
{
    // The end comes from a count or from a last day, with 0 for the one not given. Ten times every
    // 2 days from 1 March ends nine steps later, on 19 March. The frequency sets the step even if
    // the type says weekly: 14 in days, twice, ends on 15 March. Weeks begin on Sunday, which
    // shows with an interval of 2: after Friday 1 March the next active week starts on Sunday 10
    // March, so the four days are 1, 10, 15 and 24 March.
    struct Case {
        const char* what;
        const char* type;
        const char* frequency;
        int64_t interval;
        int16_t mask;
        int64_t count;
        Date lastDay;
        Date expectedLast; // 0: no end
        bool moves;        // into the window of 11 March to 11 April 2002
    };
    // 1 March 2002 is a Friday.
    const Case cases[] = {
        {"without end", "D", "D", 1, 0, 0, 0, 0, true},
        {"daily, 3 times", "D", "D", 1, 0, 3, 0, DateSerial(2002, 3, 3), false},
        {"every 2 days, 10 times", "D", "D", 2, 0, 10, 0, DateSerial(2002, 3, 19), true},
        {"until the day before the window", "D", "D", 1, 0, 0, DateSerial(2002, 3, 10), DateSerial(2002, 3, 10), false},
        {"until inside the window", "D", "D", 1, 0, 0, DateSerial(2002, 3, 20), DateSerial(2002, 3, 20), true},
        {"every 14 days in days, 2 times", "W", "D", 14, 0, 2, 0, DateSerial(2002, 3, 15), true},
        {"Friday and Sunday, 3 times", "W", "W", 1, 1 | 32, 3, 0, DateSerial(2002, 3, 8), false},
        {"Friday and Sunday every 2 weeks, 4 times", "W", "W", 2, 1 | 32, 4, 0, DateSerial(2002, 3, 24), true},
        {"monthly, 2 times", "M", "M", 1, 0, 2, 0, DateSerial(2002, 4, 1), true},
        {"yearly, once", "Y", "Y", 1, 0, 1, 0, DateSerial(2002, 3, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window(DateSerial(2002, 3, 11), DateSerial(2002, 4, 11));
        addSeries(c.type, DateSerial(2002, 3, 1), c.mask);
        set("RecurrenceFrequenz", c.frequency);
        set("RecurrenceIntervall", c.interval);
        set("RecurrenceDuration", c.count);
        set("RecPatternString", c.lastDay ? oledate::CStr(c.lastDay) : QString());
        // Committed first, so that both helpers work on a finished row. The last day is stored as
        // date text, or as empty text when the series has none.
        table.Update();
        // An empty result stands for a series without end and is turned into 0 to match the table.
        const auto last = Allgemein::SeriesLastDay(table);
        EXPECT_EQ(last.value_or(0), c.expectedLast);
        Allgemein::calcNextOccurrence(table);
        // The exact day is left to the other tests; here it matters whether the row reached the
        // window. Three daily occurrences end on 3 March, before 11 March, so that row must keep
        // its date.
        EXPECT_EQ(get("StartDate") >= DateSerial(2002, 3, 11), c.moves);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// An occurrence taken out of the series is passed over: the row moves to
// the next one left, or stays where it is when none is left.
TEST_F(SeriesRows, AnOccurrenceTakenOutIsPassedOver)
{
    // The deleted entries are day and time stamps joined by semicolons, with the series' own start
    // time of 09:15. Monday and Thursday from 4 March give 4, 7, 11 and 14 March; with the last
    // two taken out the row lands on Monday the 18th. Eleven daily occurrences end on 11 March,
    // and with that one taken out nothing is left in the window, so the row stays on 1 March. The
    // monthly case may go past the window: without 12 March the next is 12 April.
    struct Case {
        const char* what;
        const char* type;
        Date start;
        int16_t mask;
        int64_t count;
        const char* deleted;
        Date expected;
    };
    // The window is 11 March to 11 April 2002; 1 March 2002 is a Friday.
    const Case cases[] = {
        {"daily, the first in the window", "D", DateSerial(2002, 3, 1), 0, 0, "20020311T091500",
         DateSerial(2002, 3, 12)},
        {"daily, two days and one before the window", "D", DateSerial(2002, 3, 1), 0, 0,
         "20020305T091500;20020311T091500;20020312T091500", DateSerial(2002, 3, 13)},
        {"daily, the last one left", "D", DateSerial(2002, 3, 1), 0, 11, "20020311T091500",
         DateSerial(2002, 3, 1)},
        {"weekly on Fridays", "W", DateSerial(2002, 3, 1), 32, 0, "20020315T091500", DateSerial(2002, 3, 22)},
        {"weekly on Fridays, the last one left", "W", DateSerial(2002, 3, 1), 32, 3, "20020315T091500",
         DateSerial(2002, 3, 1)},
        {"Monday and Thursday", "W", DateSerial(2002, 3, 4), 18, 0, "20020311T091500;20020314T091500",
         DateSerial(2002, 3, 18)},
        {"monthly, on to the one after the window", "M", DateSerial(2002, 1, 12), 0, 0, "20020312T091500",
         DateSerial(2002, 4, 12)},
        {"another day's taken out", "D", DateSerial(2002, 3, 1), 0, 0, "20020310T091500",
         DateSerial(2002, 3, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window(DateSerial(2002, 3, 11), DateSerial(2002, 4, 11));
        addSeries(c.type, c.start, c.mask);
        set("RecurrenceIntervall", int64_t(1));
        set("RecurrenceDuration", c.count);
        set("DeletedOccurrences", c.deleted);
        // RecurrenceFrequenz is not filled in here, so the ends after 11 and after 3 occurrences
        // have to be found without it.
        table.Update();
        Allgemein::calcNextOccurrence(table);
        EXPECT_EQ(get("StartDate"), c.expected);
        // Start has to agree with StartDate also when the row stays, so the two are checked
        // together in both outcomes.
        EXPECT_EQ(get("Start"), c.expected + TimeSerial(9, 15, 0));
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A series by position moves to its weekday's place in the month the steps
// reach, and ends there.
TEST_F(SeriesRows, ASeriesByPositionMovesToItsPlaceInTheMonth)
{
    // The mask names the weekday and the place its number in the month, with 5 for the last one
    // even in a month with four. The first Tuesdays of 2002 are 1 January, 5 February, 5 March, 2
    // April and 7 May, so a window from 15 April is reached on 7 May and the sixth is 4 June.
    // April's last Friday is the 26th, its fourth. For November the day of the month changes with
    // the year: 22, 28 and 27.
    struct Case {
        const char* what;
        const char* type;
        Date start;
        int16_t mask;
        int64_t place;
        Date windowStart;
        Date windowEnd;
        Date expected;
        int64_t count;
        Date expectedLast;
    };
    // 1 January 2002 is the first Tuesday of its month, 25 January its last
    // Friday, 22 November 2001 the fourth Thursday of its month.
    const Case cases[] = {
        {"the first Tuesday", "M", DateSerial(2002, 1, 1), 4, 1, DateSerial(2002, 4, 15), DateSerial(2002, 6, 1),
         DateSerial(2002, 5, 7), 6, DateSerial(2002, 6, 4)},
        {"the last Friday", "M", DateSerial(2002, 1, 25), 32, 5, DateSerial(2002, 4, 15), DateSerial(2002, 6, 1),
         DateSerial(2002, 4, 26), 4, DateSerial(2002, 4, 26)},
        {"the fourth Thursday of November", "Y", DateSerial(2001, 11, 22), 16, 4, DateSerial(2002, 1, 1),
         DateSerial(2003, 12, 1), DateSerial(2002, 11, 28), 3, DateSerial(2003, 11, 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window(c.windowStart, c.windowEnd);
        // ModKey P turns the row into a series by position, and DayOfMonth then carries the place
        // instead of a day number.
        addSeries(c.type, c.start, c.mask);
        set("ModKey", "P");
        set("DayOfMonth", c.place);
        set("RecurrenceIntervall", int64_t(1));
        set("RecurrenceDuration", c.count);
        table.Update();
        // Asked before the move, while the row still holds the date the count starts from.
        EXPECT_EQ(Allgemein::SeriesLastDay(table).value_or(0), c.expectedLast);
        Allgemein::calcNextOccurrence(table);
        EXPECT_EQ(get("StartDate"), c.expected);
        EXPECT_EQ(get("Start"), c.expected + TimeSerial(9, 15, 0));
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(SeriesRows, WeekdayMaskZeroTakesThePatternStartsDay)
{
    window(DateSerial(2002, 3, 13), DateSerial(2002, 4, 1));
    addSeries("W", DateSerial(2002, 3, 5));
    Allgemein::calcNextOccurrence(table);
    // The derived mask is written back to the row. Sunday is bit 1, Monday 2 and Tuesday 4, and 5
    // March 2002 is a Tuesday.
    EXPECT_EQ(table.Fields("Weekdaymask").Value().toInt16(), 4);
}

TEST_F(SeriesRows, SeveralWeekdaysRewriteTheTimeTexts)
{
    window(DateSerial(2002, 3, 13), DateSerial(2002, 4, 1));
    // Mask 18 is Monday (2) plus Thursday (16). With more than one weekday the walk goes from day
    // to day, and the first one on or after 13 March is Thursday the 14th.
    addSeries("W", DateSerial(2002, 3, 4), 18);
    set("StartTime", "07:00"); // replaced by the old start's time of day
    table.Update();
    Allgemein::calcNextOccurrence(table);
    const Date start = DateSerial(2002, 3, 14) + TimeSerial(9, 15, 0);
    EXPECT_EQ(table.Fields("StartTime").Value().toString(), "09:15");
    // The time of day comes from Start, which still says 09:15, so the 07:00 put into StartTime is
    // lost and both texts are made anew from the moved start.
    EXPECT_EQ(table.Fields("StartAsText").Value().toString(), oledate::CStr(start));
    EXPECT_EQ(get("Start"), start);
}

TEST_F(SeriesRows, LeftAloneWhenNotASeriesOrNotBeforeTheWindow)
{
    window(DateSerial(2002, 3, 11), DateSerial(2002, 4, 11));
    addSeries("D", DateSerial(2002, 3, 1));
    set("ISRecurring", false);
    table.Update();
    Allgemein::calcNextOccurrence(table);
    EXPECT_EQ(get("StartDate"), DateSerial(2002, 3, 1));

    // The pattern start decides, not the row's own date.
    addSeries("D", DateSerial(2002, 3, 1), 0, DateSerial(2002, 3, 11));
    // The row's own date lies before the window, but its pattern start is the window's first day
    // and so not before it; the row is left as it is.
    Allgemein::calcNextOccurrence(table);
    EXPECT_EQ(get("StartDate"), DateSerial(2002, 3, 1));
}

TEST_F(SeriesRows, PatternStartWithATimeOfDayGivesDateOnlyStartDate)
{
    window(DateSerial(2002, 3, 11), DateSerial(2002, 4, 11));
    // The phone reader fills PIMRecPatt with the start date and time.
    addSeries("D", DateSerial(2002, 3, 1), 0, DateSerial(2002, 3, 1) + TimeSerial(9, 15, 0));
    // The time in the pattern start must not be counted twice: Start has to be 11 March 09:15, not
    // 18:30, and StartDate has to lose the time altogether.
    Allgemein::calcNextOccurrence(table);
    EXPECT_EQ(get("StartDate"), DateSerial(2002, 3, 11));
    EXPECT_EQ(get("Start"), DateSerial(2002, 3, 11) + TimeSerial(9, 15, 0));

    // Monday 11 March 09:15 lies inside a window that starts at midnight.
    addSeries("W", DateSerial(2002, 3, 4), 18, DateSerial(2002, 3, 4) + TimeSerial(9, 15, 0));
    // The candidates are 4, 7 and 11 March. The 11th is the window's first day and must be
    // accepted, not passed over for Thursday the 14th.
    Allgemein::calcNextOccurrence(table);
    EXPECT_EQ(get("StartDate"), DateSerial(2002, 3, 11));
    EXPECT_EQ(get("Start"), DateSerial(2002, 3, 11) + TimeSerial(9, 15, 0));
    EXPECT_EQ(get("DTStart"), get("Start"));
}

TEST_F(SeriesRows, ATooLongWeeklyWalkIsReported)
{
    window(DateSerial(2100, 1, 1), DateSerial(2100, 2, 1));
    // 150 years with two weekdays a week make more than 15,000 candidate days before the window is
    // reached.
    addSeries("W", DateSerial(1950, 1, 2), 18);
    Allgemein::calcNextOccurrence(table);
    // The error does not leave the helper: it is found in the reports under the name of the
    // procedure that walks the weeks. The count is asserted because the next lines index the first
    // report.
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].error.Number, vb::err::Overflow);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "calcnewStartDateWeekSerie");
}

TEST_F(SeriesRows, CopyonFirstRecAndCounters)
{
    addSeries("D", DateSerial(2002, 3, 1));
    set("EntryType", int32_t(2));
    table.Update();
    addSeries("D", DateSerial(2002, 3, 2));
    addSeries("D", DateSerial(2002, 3, 3));
    // The middle row, so that a helper reading the first or the last row would give a different
    // date.
    table.setAbsolutePosition(2);
    // A pending edit of StartDate is not what is kept.
    set("StartDate", Variant::fromDate(DateSerial(2003, 1, 1)));
    // The copy takes the committed StartDate, 2 March 2002, although the row already shows 2003.
    // It leaves the edit open, and the test commits it before the rows are counted.
    Allgemein::CopyonFirstRec(table);
    EXPECT_EQ(get("altesStartDate"), DateSerial(2002, 3, 2));
    table.Update();

    EXPECT_EQ(Allgemein::CountEntryType3(table), 2);
    // Counting must give the caller its row back; the middle position would show a counter that
    // ends on the first or last row.
    EXPECT_EQ(table.AbsolutePosition(), 2);
    EXPECT_EQ(Allgemein::CountEntryType2(table), 1);
    EXPECT_EQ(table.AbsolutePosition(), 2);
}

} // namespace
