// The calendar grid's edit cycle, driven through the grid's edit events:
// which cell values are taken, what the change log records, and what each
// committed row writes to the PIM store and the phone, at once and queued.

#include "grid_edit_fixture.h"

#include "pelmora/mainwindow/row_identity.h"

#include <gtest/gtest.h>

namespace {

// Types text into calendar cells and checks the row, the change log and both targets afterwards.
// CalendarCellTest takes the row's update handler away, so an edit stops after validation and its
// log records stay readable. CalendarRowWriteTest keeps the handler, so a committed edit runs on
// into the write-back, which is judged by comparing dumps of the store and the phone or by the
// recorded delete calls. Seeded entry types are 1 for Outlook only, 2 for phone only and 3 for
// both. A committed row has to be left by key, or the next edit is refused once.
struct CellCase {
    const char* name;
    // Grid columns count from 1 while recordset fields count from 0, so column 7 is checked
    // through Fields(6).
    int col;
    QString typed;
    bool taken;        // the grid took the value over
    int records;       // change-log records afterwards
    QString cellAfter; // the field's text afterwards (empty: not checked)
};

class CalendarCellTest : public GridEditTest {
protected:
    void SetUp() override
    {
        GridEditTest::SetUp();
        seedCalendarEntry(QStringLiteral("Budget"), 3);
        // Validation alone: the row is never handed to the write-back here.
        w().GridEXCal.AfterUpdate = nullptr;
    }
};

// The cases share one row and build on each other, so their order matters. The second types the
// text the first one left, only with other white space, and must count as no change. The birthday
// kind comes after the series code was set to W, so the Y checked at the end shows that the kind
// overrides an existing series.
TEST_F(CalendarCellTest, ValidationRules)
{
    const CellCase cases[] = {
        {"text cleaned", 7, QStringLiteral("  Team\tmeeting\r\nnow "), true, 1, QStringLiteral("Team meeting now")},
        {"text unchanged after cleaning", 7, QStringLiteral(" Team meeting now\t"), false, 0, QStringLiteral("Team meeting now")},
        {"time in the date column", 4, QStringLiteral("10:30"), false, 0, {}},
        {"no date", 4, QStringLiteral("soon"), false, 0, {}},
        {"alarm", 3, QStringLiteral("True"), true, 1, QStringLiteral("True")},
        {"series on a meeting", 8, QStringLiteral("W"), true, 1, QStringLiteral("W")},
        {"kind birthday forces yearly", 6, QStringLiteral("2"), true, 1, QStringLiteral("2")},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The record count is per case; without clearing, records of earlier cases would be added
        // to it.
        gridEdit().CellChangeLog.clear();
        EXPECT_EQ(forms::drive::editCell(w().GridEXCal, 1, c.col, c.typed, false), c.taken);
        EXPECT_EQ(int(gridEdit().CellChangeLog.records().size()), c.records);
        if (!c.cellAfter.isEmpty()) {
            EXPECT_EQ(text(cal(), prog().CalendarGridRecordset->Fields(c.col - 1).Name().toLatin1().constData()),
                      c.cellAfter);
        }
    }
    // The yearly kind set the series code.
    EXPECT_EQ(text(cal(), "Serie"), "Y");
    // A time typed into the date column left the date alone.
    EXPECT_EQ(rowaccess::date(cal(), "StartDate"), oledate::DateSerial(2026, 12, 10));
}

// The end date follows from the new start plus StartEndDiff: 3 May 2004 plus 2 days gives 5 May.
// DTEnd gets the same day and keeps the entry's end time of 10:00.
TEST_F(CalendarCellTest, StartDateKeepsTheLengthInDays)
{
    rowaccess::set(cal(), "StartEndDiff", vb::Variant(int32_t(2)));
    cal().Update();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 4, QStringLiteral("03.05.2004"), false));
    EXPECT_EQ(rowaccess::date(cal(), "EndDate"), oledate::DateSerial(2004, 5, 5));
    EXPECT_EQ(rowaccess::date(cal(), "DTEnd"), oledate::DateSerial(2004, 5, 5) + oledate::TimeSerial(10, 0, 0));
}

// An end that would fall before the new start moves to 30 minutes after it: 10:00 gives 10:30,
// although the entry lasted 90 minutes before. For 23:45 that would pass midnight, so the end
// stops at 23:59 on the same day. An end time of 0 is midnight at the close of the day, so it
// stays 0 and the end date moves on to the 11th.
TEST_F(CalendarCellTest, StartTimeMovesTheEnd)
{
    struct {
        const char* typed;
        double endTimeBefore;
        double endTimeAfter;
        int endDayAfter;
    } cases[] = {
        {"23:45", oledate::TimeSerial(23, 0, 0), oledate::TimeSerial(23, 59, 0), 10},
        {"10:00", oledate::TimeSerial(9, 30, 0), oledate::TimeSerial(10, 30, 0), 10},
        {"10:00", 0, 0, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Two cases type 10:00, so the start goes back to 08:00 each time to make the typed time a
        // real change.
        rowaccess::set(cal(), "StartTime", vb::Variant(QStringLiteral("08:00")));
        rowaccess::set(cal(), "EndDate", vb::Variant::fromDate(oledate::DateSerial(2026, 12, 10)));
        rowaccess::set(cal(), "EndTime", vb::Variant::fromDate(c.endTimeBefore));
        cal().Update();
        ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 5, QString::fromLatin1(c.typed), false));
        // Times are fractions of a day, so the tolerance of 1e-6 is a little under a tenth of a
        // second.
        EXPECT_NEAR(oledate::TimePart(rowaccess::date(cal(), "EndTime")), c.endTimeAfter, 1e-6);
        EXPECT_EQ(rowaccess::date(cal(), "EndDate"), oledate::DateSerial(2026, 12, c.endDayAfter));
    }
}

TEST_F(CalendarCellTest, PhoneFlagGuardAndRemovalQuestion)
{
    // No free place: a cleared phone flag cannot be ticked.
    rowaccess::set(cal(), "Mobile", vb::Variant(false));
    cal().Update();
    prog().MobileEntryCount = prog().GlobalMaxMobileEntries;
    // The guard acts before any text is typed: the cell does not even open when the entry count
    // has reached the maximum.
    EXPECT_FALSE(w().GridEXCal.BeginEdit(2));
    prog().MobileEntryCount = 1;
    rowaccess::set(cal(), "Mobile", vb::Variant(true));
    cal().Update();
    // Clearing the Outlook flag of an entry on both sides asks; Cancel keeps it.
    boxes.expect(QString(), msgbox::vbCancel);
    EXPECT_FALSE(forms::drive::editCell(w().GridEXCal, 1, 1, QStringLiteral("False"), false));
    EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
    EXPECT_TRUE(flag(cal(), "PIM"));
    EXPECT_EQ(prog().DeleteCancelFlag, 0);
}

// Tab and line break inside an old text must survive, so they cannot act as separators in the log.
// Of two records for column 7 only the first is handed to the callback, because it holds the text
// from before any edit. Column 12 lies beyond the limit of 8 passed to evaluate and is skipped.
TEST(CellChangeLogTest, KeepsAnyOldTextAndCountsTheFirstRecordOfAColumn)
{
    GridChangeLog log;
    log.append(3, 7, QStringLiteral("A\tB\r\nC"));
    log.append(3, 7, QStringLiteral("second"));
    log.append(3, 12, QStringLiteral("beyond"));
    QStringList seen;
    const auto marks = log.evaluate(8, [&](int col, const QString& old) {
        seen << QStringLiteral("%1:%2").arg(col).arg(old);
        // The callback decides whether the column differs from its old text. Answering false here
        // yields a column that is edited but not changed, the state of a cell typed back to its
        // old value.
        return old != QStringLiteral("A\tB\r\nC");
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("7:A\tB\r\nC")});
    EXPECT_TRUE(marks[7].edited);
    EXPECT_FALSE(marks[7].changed);
    EXPECT_FALSE(marks[4].edited);
}

// Writing a row out: which side is written, deleted or queued.
class CalendarRowWriteTest : public GridEditTest {
protected:
    // The row is left with Enter, so the next edit is not blocked.
    void leaveByEnter()
    {
        int16_t key = 13;
        w().GridEXCal_KeyDown(key, 0);
    }
};

// The entry goes from type 1 to 3 and keeps its EntryID and SubType. The unchanged store dump
// shows that the Outlook side, whose content did not change, is not written again.
TEST_F(CalendarRowWriteTest, TickingThePhoneOnAnOutlookEntryWritesOnlyThePhone)
{
    seedCalendarEntry(QStringLiteral("Budget"), 1);
    const QString storeBefore = storeDump();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 2, QStringLiteral("True")));
    EXPECT_EQ(text(cal(), "EntryID"), "1");
    EXPECT_EQ(number(cal(), "SubType"), 1);
    EXPECT_EQ(number(cal(), "EntryType"), 3);
    EXPECT_EQ(prog().MobileEntryCount, 1);
    EXPECT_EQ(storeDump(), storeBefore);
    const QString phone = phoneDump();
    EXPECT_EQ(count(phone, QStringLiteral("Budget")), 1);
    EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
}

TEST_F(CalendarRowWriteTest, TextEditWritesBothSidesAtOnce)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    auto& log = *prog().CalendarLogRecordset;
    // Rows are counted from here, so whatever the log already holds does not disturb the check.
    // Positions start at 1, which makes logged + 1 the first new row.
    const int logged = log.RecordCount();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 7, QStringLiteral("Budget review")));
    // One transfer-log row a side, Outlook first, each an edit.
    ASSERT_EQ(log.RecordCount(), logged + 2);
    QStringList rows;
    for (log.setAbsolutePosition(logged + 1); !log.isEOF(); log.MoveNext())
        rows << text(log, "Transfer") + u' ' + text(log, "Action");
    EXPECT_EQ(rows, (QStringList{QStringLiteral("PIM changed"), QStringLiteral("Mobile changed")}));
    EXPECT_EQ(number(cal(), "EntryType"), 3);
    EXPECT_TRUE(flag(cal(), "IsChanged"));
    EXPECT_EQ(text(cal(), "Description"), "Budget review");
    EXPECT_EQ(count(storeDump(), QStringLiteral("Budget review")), 1);
    EXPECT_EQ(count(phoneDump(), QStringLiteral("Budget review")), 1);
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 0);
    w().Show();
    forms::drive::grabWindow(w(), QStringLiteral("grid_edit_calendar_text"));
}

// The mirror case of ticking the phone: type 2 becomes 3, the store gains the appointment, the
// phone dump stays identical, and the row has a UID afterwards.
TEST_F(CalendarRowWriteTest, TickingOutlookOnAPhoneEntryCreatesTheAppointment)
{
    seedCalendarEntry(QStringLiteral("Dentist"), 2);
    const QString phoneBefore = phoneDump();
    ASSERT_EQ(count(storeDump(), QStringLiteral("Dentist")), 0);
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 1, QStringLiteral("True")));
    EXPECT_EQ(count(storeDump(), QStringLiteral("Dentist")), 1);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_EQ(number(cal(), "EntryType"), 3);
    EXPECT_FALSE(text(cal(), "UID").isEmpty());
}

TEST_F(CalendarRowWriteTest, ClearedFlagsDeleteThatSide)
{
    struct {
        const char* name;
        int entryType;
        int col;
        QString expected;
    } cases[] = {
        {"phone flag of a both-sides entry", 3, 2, QStringLiteral("EntryDelete 1 -1 -1")},
        {"Outlook flag of a both-sides entry", 3, 1, QStringLiteral("EntryDelete 1 -1 -1")},
        {"the only flag of an Outlook entry", 1, 1, QStringLiteral("EntryDelete 1 0 -1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases expect the same call text, so a call left over from the first would
        // let the second pass without any deletion.
        ops.calls.clear();
        seedCalendarEntry(QStringLiteral("Lunch"), c.entryType);
        boxes.expect(QString(), msgbox::vbOK);
        leaveByEnter();
        // The last row is the one just seeded, whatever rows the earlier cases have left in the
        // table.
        ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, cal().RecordCount(), c.col, QStringLiteral("False")));
        EXPECT_TRUE(ops.calls.contains(c.expected)) << ops.calls.join(u',').toStdString();
    }
}

// Two edits of one row are committed together: the phone tick stays uncommitted until the Outlook
// flag is cleared too. The write-back then has to create the phone entry and delete the Outlook
// one in a single pass, ending at type 2 with the EntryID still in the row.
TEST_F(CalendarRowWriteTest, MovingAnOutlookEntryToThePhone)
{
    seedCalendarEntry(QStringLiteral("Budget"), 1);
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 2, QStringLiteral("True"), false));
    boxes.expect(QString(), msgbox::vbOK);
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 1, QStringLiteral("False")));
    EXPECT_EQ(count(phoneDump(), QStringLiteral("Budget")), 1);
    EXPECT_TRUE(ops.calls.contains(QStringLiteral("EntryDelete 1 0 -1"))) << ops.calls.join(u',').toStdString();
    EXPECT_EQ(number(cal(), "EntryType"), 2);
    EXPECT_EQ(text(cal(), "EntryID"), "1");
}

TEST_F(CalendarRowWriteTest, FailedPhoneWriteKeepsTheOutlookWrite)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    // The fault applies to one calendar write only. Outlook is written first, so its new text is
    // already stored when the phone fails.
    ASSERT_TRUE(rlx::PhoneImage(imageDir).setFaultPlan(
        {QStringLiteral("WriteCalendarEntry times=1 hr=ATC_E_PHONEFAILURE")}));
    forms::drive::editCell(w().GridEXCal, 1, 7, QStringLiteral("Budget review"));
    ErrorsCode::clearReports();
    EXPECT_EQ(count(storeDump(), QStringLiteral("Budget review")), 1);
    EXPECT_EQ(count(phoneDump(), QStringLiteral("Budget review")), 0);
    EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
    EXPECT_EQ(gridEdit().CalBlockNextEdit, 0);
    // The phone side was withdrawn from the grid: the entry is Outlook-only.
    ASSERT_EQ(cal().RecordCount(), 1);
    EXPECT_FALSE(flag(cal(), "Mobile"));
}

// The row count drops only for the entry that lives in Outlook alone. Once Budget has left the
// table, Lunch moves up to row 1, so the second edit addresses row 1 again but meets an entry of
// type 3.
TEST_F(CalendarRowWriteTest, OutlookEntryMovedOutOfTheWindowLeavesTheTable)
{
    seedCalendarEntry(QStringLiteral("Budget"), 1);
    seedCalendarEntry(QStringLiteral("Lunch"), 3);
    // Both seeded entries have an Outlook side, hence 2; the count must fall to 1 together with
    // the row.
    prog().PIMCalendarCount = 2;
    gridEdit().CalRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 4, QStringLiteral("05.01.2027")));
    EXPECT_EQ(cal().RecordCount(), 1);
    EXPECT_EQ(prog().PIMCalendarCount, 1);
    EXPECT_NE(storeDump().indexOf(QStringLiteral("2027")), -1);
    // The same move of an entry on both sides keeps the row.
    gridEdit().CalRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 4, QStringLiteral("05.01.2027")));
    EXPECT_EQ(cal().RecordCount(), 1);
}

// One typed start time has to reach Start, DTStart and the alarm time, which here equals the
// start, and the phone as T111500. Emptying the kind cell then turns the entry into a memo and
// takes the meeting status away.
TEST_F(CalendarRowWriteTest, DerivedFieldsFollowTheEdits)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    rowaccess::set(cal(), "Alarm", vb::Variant(true));
    cal().UpdateBatch();
    gridEdit().CalRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 5, QStringLiteral("11:15")));
    const double start = oledate::DateSerial(2026, 12, 10) + oledate::TimeSerial(11, 15, 0);
    EXPECT_NEAR(rowaccess::date(cal(), "Start"), start, 1e-6);
    EXPECT_NEAR(rowaccess::date(cal(), "DTStart"), start, 1e-6);
    EXPECT_NEAR(rowaccess::date(cal(), "DAlarm"), start, 1e-6);
    EXPECT_TRUE(flag(cal(), "AAlarmFlag"));
    EXPECT_NE(phoneDump().indexOf(QStringLiteral("T111500")), -1) << phoneDump().toStdString();
    gridEdit().CalRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 6, QString()));
    EXPECT_TRUE(flag(cal(), "MemoStatus"));
    EXPECT_FALSE(flag(cal(), "MeetingStatus"));
}

TEST_F(CalendarRowWriteTest, WeeklySeriesTakesTheWeekdayOfItsStart)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    gridEdit().CalRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 8, QStringLiteral("W")));
    PLMADODB::FindSerieRecord(cal(), rowaccess::value(cal(), "EntryID"));
    EXPECT_TRUE(flag(cal(), "ISRecurring"));
    EXPECT_EQ(text(cal(), "RecurrenceType"), "W");
    // The mask has one bit per weekday from Sunday = 1, so Thursday is 16; 10 December 2026 is a
    // Thursday.
    EXPECT_EQ(number(cal(), "Weekdaymask"), 16); // Thursday
    EXPECT_NE(storeDump().indexOf(QStringLiteral("pattern: type=1 interval=1 mask=16")), -1);
    EXPECT_NE(phoneDump().indexOf(QStringLiteral("RRULE")), -1) << phoneDump().toStdString();
}

// With SaveTyp 2 a committed row only fills the pending recordset; both dumps stay as they were
// until TransfervCal works through it.
TEST_F(CalendarRowWriteTest, QueuedEditReachesBothSidesOnSave)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    prog().SaveTyp = 2;
    const QString storeBefore = storeDump();
    const QString phoneBefore = phoneDump();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 7, QStringLiteral("Budget review")));
    EXPECT_EQ(storeDump(), storeBefore);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_GT(prog().CalendarPendingRecordset->RecordCount(), 0);
    ASSERT_TRUE(Mobile::TransfervCal(*prog().CalendarPendingRecordset));
    EXPECT_EQ(count(storeDump(), QStringLiteral("Budget review")), 1);
    EXPECT_EQ(count(phoneDump(), QStringLiteral("Budget review")), 1);
    // The old subject is a prefix of the new one, so counting "Budget" alone would prove nothing.
    // Looking for it directly before a line end, raw or written as an escape, finds only an entry
    // that still has the old text.
    EXPECT_EQ(count(phoneDump(), QStringLiteral("Budget\r")) + count(phoneDump(), QStringLiteral("Budget\\x0D")), 0);
}

// The comparison uses the text from before the first edit, not the one in between: Budget to Other
// and back is no change, so neither side is written and the log is still emptied.
TEST_F(CalendarRowWriteTest, EditedBackIsOnlyCommitted)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    const QString storeBefore = storeDump();
    const QString phoneBefore = phoneDump();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 7, QStringLiteral("Other"), false));
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 7, QStringLiteral("Budget"), true));
    EXPECT_EQ(storeDump(), storeBefore);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
    // Left without Enter or Down: the next edit is refused once.
    EXPECT_FALSE(w().GridEXCal.BeginEdit(7));
    EXPECT_TRUE(w().GridEXCal.BeginEdit(7));
    w().GridEXCal.CancelEdit();
}

// Here the grid accepts the tick, and the write-back takes it back when it finds no index,
// returning the row to type 1. The entry count guard, by contrast, refuses to open the cell.
TEST_F(CalendarRowWriteTest, NoFreePhonePlaceKeepsTheEntryOffThePhone)
{
    seedCalendarEntry(QStringLiteral("Budget"), 1);
    prog().MobileIndexRange.Last = 0; // no index of the range is free
    const QString phoneBefore = phoneDump();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 2, QStringLiteral("True")));
    EXPECT_FALSE(flag(cal(), "Mobile"));
    EXPECT_EQ(number(cal(), "EntryType"), 1);
    EXPECT_EQ(phoneDump(), phoneBefore);
}

// Deleting "a" shifts "c" from position 3 to 2, so a remembered position would miss it. When the
// row itself is gone, restore must return false rather than settle on another row.
TEST(RowIdentityTest, FindsItsRowAfterAnEarlierRowWasDeleted)
{
    adodb::Recordset t;
    t.Fields().Append(QStringLiteral("Name"), adodb::adVarWChar, 20);
    t.Open();
    for (const char* n : {"a", "b", "c"}) {
        t.AddNew();
        t.Fields(0).setValue(vb::Variant(QString::fromLatin1(n)));
        t.Update();
    }
    t.setAbsolutePosition(3);
    const RowIdentity row(t);
    t.MoveFirst();
    t.Delete();
    t.UpdateBatch();
    ASSERT_TRUE(row.restore(t));
    EXPECT_EQ(t.Fields(0).Value().toString(), "c");
    t.Delete();
    t.UpdateBatch();
    EXPECT_FALSE(row.restore(t));
}

} // namespace

namespace {

// An error while one row is written back must not cost the edits other rows have queued. It is
// reported under the grid's update handler, the edit still counts as taken, and the change log is
// emptied so that the failed row's records do not carry over to the next one.
TEST_F(CalendarRowWriteTest, FailedRowWriteBackKeepsTheQueue)
{
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    seedCalendarEntry(QStringLiteral("Lunch"), 1);
    prog().SaveTyp = 2;
    leaveByEnter();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 1, 7, QStringLiteral("Budget review")));
    const int queued = prog().CalendarPendingRecordset->RecordCount();
    ASSERT_GT(queued, 0);
    // The second row's deletion fails inside its write-back.
    ops.bodies[QStringLiteral("EntryDelete")] = [] { vb::Raise(5); };
    // The answers are used in the order given, so the removal question has to be queued before the
    // error report.
    boxes.expect(QString(), msgbox::vbOK); // the removal question
    boxes.expect(QString(), msgbox::vbOK); // the error report
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCal, 2, 1, QStringLiteral("False")));
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "GridEXCal_AfterUpdate");
    ErrorsCode::clearReports();
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), queued);
    EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
}

} // namespace
