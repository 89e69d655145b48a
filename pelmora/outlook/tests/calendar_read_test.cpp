// The appointments of the sync window read into the calendar table.

#include "outlook_fixture.h"

#include "platform/oledate/conversions.h"

namespace oltest {
namespace {

// Puts appointments and series into the store, reads those of the sync window into the calendar
// table, and checks the rows, the counters in prog() and the calls the progress window got. Flags
// and limits in prog() steer the read, so a test sets them beforehand; phone rows must be in the
// table before the read for an appointment to merge with one. Tests that read again under other
// flags empty the table in between.
class CalendarReadTest : public OutlookTest {
protected:
    // False means that Outlook is not in use or that an auto sync was cancelled; a cancel outside
    // an auto sync still gives true.
    bool read(int16_t keepGrid = 0)
    {
        return MOSOutlook::vCalReadOutlook(0, prog().OutlookApp, calendar(), keepGrid);
    }
    // A phone row as the phone reader leaves it.
    void phoneRow(const QString& subject, double start, const char* index)
    {
        // StartTime is made of the hour alone, 10:00 for a start at 10, so starts must fall on the
        // full hour. The index has to be numeric, since it also becomes SubType.
        addRow(calendar(), {{"Mobile", true},
                            {"EntryType", int32_t(2)},
                            {"Text", subject},
                            {"Start", Variant::fromDate(start)},
                            {"StartDate", Variant::fromDate(oledate::DatePart(start))},
                            {"StartTime", QStringLiteral("%1:00").arg(oledate::Hour(start), 2, 10, QLatin1Char('0'))},
                            {"StartAsText", oledate::CStr(start)},
                            {"EntryID", QString::fromLatin1(index)},
                            {"SubType", int32_t(QString::fromLatin1(index).toInt())}});
        auto& p = prog();
        p.MobileCalendarRead = -1;
        // The reader takes the phone's load from this counter and not from the table's rows, so a
        // row added here must be counted too.
        p.MobileEntryCount = int16_t(p.MobileEntryCount + 1);
    }
};

// The window is the year 2026: the entries on 31 December 2025 and at midnight of 1 January 2027
// lie just outside, which leaves one single appointment and two series.
TEST_F(CalendarReadTest, YearWindowGivesOneRowPerSeriesAndSingle)
{
    addAppointment(QStringLiteral("Vorjahr"), at(2025, 12, 31, 10));
    addAppointment(QStringLiteral("Einzel"), at(2026, 5, 4, 9));
    const QString daily = addSeries(QStringLiteral("Alle zwei Tage"), at(2025, 12, 1, 7), outlook::olRecursDaily, 2);
    addSeries(QStringLiteral("Wochentreff"), at(2026, 2, 2, 18), outlook::olRecursWeekly, 1, 2);
    addAppointment(QStringLiteral("Folgejahr"), at(2027, 1, 1, 0));
    ASSERT_TRUE(read());
    ASSERT_EQ(calendar().RecordCount(), 3);
    EXPECT_EQ(prog().PIMCalendarCount, 3);
    EXPECT_EQ(prog().PIMCalendarRead, -1);
    ASSERT_TRUE(seek(calendar(), "UID", daily));
    // The first occurrence in the window: 1 Dec 2025 + 16 * 2 days.
    EXPECT_EQ(date(calendar(), "Start"), at(2026, 1, 2, 7));
    EXPECT_EQ(date(calendar(), "PIMRecPatt"), at(2025, 12, 1));
    EXPECT_EQ(number(calendar(), "RecurrenceIntervall"), 2);
    EXPECT_EQ(windows.texts.front(), QStringLiteral("Searching for PIM entries"));
    EXPECT_TRUE(windows.texts[1].startsWith(QStringLiteral("OutlookSearching for PIM entries: 1\r\n")));
    EXPECT_EQ(windows.calls.front(), QStringLiteral("start Pelmora 0"));
    EXPECT_EQ(windows.calls.back(), QStringLiteral("quit"));
}

TEST_F(CalendarReadTest, MergesIntoThePhoneRowOrAppends)
{
    const QString id = addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    addAppointment(QStringLiteral("Friseur"), at(2026, 3, 2, 10));
    phoneRow(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10), "7");
    ASSERT_TRUE(read());
    ASSERT_EQ(calendar().RecordCount(), 2);
    ASSERT_TRUE(seek(calendar(), "EntryID", QStringLiteral("7")));
    // The merged row keeps the phone's EntryID 7 and gains the appointment's id as UID; its
    // EntryType goes from 2, phone only, to 3, both sides.
    EXPECT_EQ(text(calendar(), "UID"), id);
    EXPECT_EQ(number(calendar(), "EntryType"), 3);
    EXPECT_TRUE(flag(calendar(), "PIM"));
    EXPECT_TRUE(seek(calendar(), "Text", QStringLiteral("Friseur")));
    EXPECT_EQ(prog().PIMCalendarCount, 2);

    // A second read replaces the Outlook side and gives the same rows.
    ASSERT_TRUE(read());
    EXPECT_EQ(calendar().RecordCount(), 2);
    EXPECT_EQ(prog().PIMCalendarCount, 2);
}

TEST_F(CalendarReadTest, ReadAgainWhileAnEntryIsEditedLeavesItsWorkingRow)
{
    addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    addAppointment(QStringLiteral("Friseur"), at(2026, 3, 2, 10));
    phoneRow(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10), "7");
    Recordset& work = *prog().CalendarWorkRecordset;
    addRow(work, {{"Text", QStringLiteral("being edited")}, {"EntryID", QStringLiteral("9")}});
    // Reading merges rows in the calendar table, but the work table may hold an entry that is
    // being edited, so its row must come through untouched.
    ASSERT_TRUE(read());
    EXPECT_EQ(calendar().RecordCount(), 2);
    ASSERT_EQ(work.RecordCount(), 1);
    work.MoveFirst();
    EXPECT_EQ(text(work, "Text"), QStringLiteral("being edited"));
    EXPECT_EQ(text(work, "EntryID"), QStringLiteral("9"));
}

TEST_F(CalendarReadTest, AutoSyncStopsWhenThePhoneIsFull)
{
    for (int d = 1; d <= 6; ++d)
        addAppointment(QStringLiteral("T%1").arg(d), at(2026, 4, d, 10));
    auto& p = prog();
    p.AutoSyncRunning = -1;
    p.SyncTyp = 2;
    p.GlobalMaxMobileEntries = 50;
    // Room is 50 - 48 = 2, so two of the six appointments are read. The 48 is a bare count; the
    // table holds no phone rows.
    p.MobileEntryCount = 48;
    ASSERT_TRUE(read(-1));
    EXPECT_EQ(calendar().RecordCount(), 2);
}

// Once the phone is full, the appointments after the last one read that the
// phone does not hold are counted: a series once, none of a kind the sync
// leaves out, none the phone holds.
TEST_F(CalendarReadTest, AFullPhoneCountsTheAppointmentsLeftOver)
{
    addAppointment(QStringLiteral("Erster"), at(2026, 4, 1, 10));
    addAppointment(QStringLiteral("Zweiter"), at(2026, 4, 2, 10));
    auto birthday = newAppointment(QStringLiteral("Oma"), at(2026, 4, 3, 10));
    birthday->setCategories(prog().LanguageTexts[525]);
    birthday->Save();
    addSeries(QStringLiteral("Wochentreff"), at(2026, 4, 4, 9), outlook::olRecursWeekly, 1);
    addAppointment(QStringLiteral("Zahnarzt"), at(2026, 4, 5, 10));
    addAppointment(QStringLiteral("Dritter"), at(2026, 4, 6, 10));
    phoneRow(QStringLiteral("Zahnarzt"), at(2026, 4, 5, 10), "7");
    auto& p = prog();
    p.AutoSyncRunning = -1;
    p.SyncTyp = 2;
    // The phone holds Zahnarzt, so room is 2 - 1 = 1 and Erster takes it. Zweiter, the weekly
    // series and Dritter are left over, which makes 3; the birthday and Zahnarzt do not count.
    p.GlobalMaxMobileEntries = 2;
    p.SyncTermine = 1 | 2 | 8 | 16 | 32; // every kind but birthdays
    ASSERT_TRUE(MOSOutlook::SilentvCalReadOutlook(p.OutlookApp, calendar()));
    EXPECT_EQ(p.PIMCalendarCount, 1);
    EXPECT_EQ(p.AppointmentsBeyondRoom, 3);
    EXPECT_EQ(p.CalendarWorkRecordset->RecordCount(), 0);
}

TEST_F(CalendarReadTest, NextEntriesDrawTheWindowEndBack)
{
    for (int d = 1; d <= 8; ++d)
        addAppointment(QStringLiteral("T%1").arg(d), at(2026, 4, d, 10));
    addSeries(QStringLiteral("Serie"), at(2026, 3, 30, 8), outlook::olRecursDaily, 1);
    auto& p = prog();
    p.AutoSyncRunning = -1;
    p.SyncTyp = 2;
    p.SyncZeitraum = 1;
    // Five entries are wanted. The series takes one place for all its days and T1 to T4 take the
    // rest, so the window ends with the last second of 4 April and T5 to T8 stay out.
    p.SyncAlarmAnzahl = 5;
    p.GlobalMaxMobileEntries = 100;
    ASSERT_TRUE(read(-1));
    // The series and four single appointments; repeated occurrences count
    // as visited only.
    EXPECT_EQ(calendar().RecordCount(), 5);
    EXPECT_DOUBLE_EQ(p.SyncWindowEnd, at(2026, 4, 4) + oledate::TimeSerial(23, 59, 59));
    EXPECT_DOUBLE_EQ(windows.endDate, p.SyncWindowEnd);
}

TEST_F(CalendarReadTest, CancelKeepsTheRowsOutsideAnAutoSyncOnly)
{
    for (int d = 1; d <= 4; ++d)
        addAppointment(QStringLiteral("T%1").arg(d), at(2026, 4, d, 10));
    windows.cancelAfter = 1;
    // Outside an auto sync a cancel ends the read early but with success, keeping the rows read so
    // far, 2 of 4 here.
    ASSERT_TRUE(read());
    EXPECT_EQ(calendar().RecordCount(), 2);
    EXPECT_EQ(prog().PIMCalendarCount, 2);

    PLMADODB::ClearRecordSet(calendar());
    prog().PIMCalendarCount = 0;
    prog().AutoSyncRunning = -1;
    prog().GlobalMaxMobileEntries = 100;
    windows.states = 0;
    windows.calls.clear();
    EXPECT_FALSE(read());
    EXPECT_EQ(windows.calls.back(), QStringLiteral("start Pelmora 0")); // the run closes the window
}

TEST_F(CalendarReadTest, OutlookNotInUseChangesNothing)
{
    // The application object is still there; this flag alone has to stop the read, before a
    // progress window opens.
    prog().OutlookAvailable = 0;
    addAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10));
    EXPECT_FALSE(read());
    EXPECT_EQ(calendar().RecordCount(), 0);
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CalendarReadTest, SilentReadSkipsRepeatsOnlyInAnAutoSync)
{
    addSeries(QStringLiteral("Serie"), at(2026, 3, 30, 8), outlook::olRecursDaily, 1);
    // The window end leaves four daily occurrences: 30 and 31 March, 1 and 2 April. Outside an
    // auto sync the silent read gives each its own row, in an auto sync one row for the series.
    prog().SyncWindowEnd = at(2026, 4, 2, 23, 59);
    ASSERT_TRUE(MOSOutlook::SilentvCalReadOutlook(prog().OutlookApp, calendar()));
    EXPECT_EQ(calendar().RecordCount(), 4);
    EXPECT_EQ(prog().PIMCalendarCount, 4);
    PLMADODB::ClearRecordSet(calendar());
    prog().AutoSyncRunning = -1;
    ASSERT_TRUE(MOSOutlook::SilentvCalReadOutlook(prog().OutlookApp, calendar()));
    EXPECT_EQ(calendar().RecordCount(), 1);
}

TEST_F(CalendarReadTest, ClearingKeepsTheOutlookSideOutsideTheWindow)
{
    // A row on both sides that starts in the window loses its Outlook side and turns back to type
    // 2; a minute before 2026 it stays whole. A row Outlook alone holds is deleted even with a
    // start before the window.
    struct Case {
        const char* name;
        bool mobile;
        double start;
        int rowsLeft;
        bool pim;
        int entryType;
    } cases[] = {
        {"both sides, a minute before the window", true, at(2025, 12, 31, 23, 59), 1, true, 3},
        {"both sides, inside", true, at(2026, 3, 1, 10), 1, false, 2},
        {"Outlook only", false, at(2025, 12, 31, 23, 59), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLMADODB::ClearRecordSet(calendar());
        addRow(calendar(), {{"PIM", true},
                            {"Mobile", c.mobile},
                            {"EntryType", int32_t(c.mobile ? 3 : 1)},
                            {"Start", Variant::fromDate(c.start)}});
        MOSOutlook::ClearOutlookFromGrid(calendar(), -1);
        ASSERT_EQ(calendar().RecordCount(), c.rowsLeft);
        EXPECT_EQ(prog().PIMCalendarCount, c.pim ? 1 : 0);
        if (c.rowsLeft) {
            calendar().MoveFirst();
            EXPECT_EQ(flag(calendar(), "PIM"), c.pim);
            EXPECT_EQ(number(calendar(), "EntryType"), c.entryType);
        }
    }
}

TEST_F(CalendarReadTest, CalendarFolderTest)
{
    EXPECT_TRUE(MOSOutlook::TestOLCalFolder());
    prog().OutlookApp.reset();
    // Without the application object the folder test must fail and file one report, so the
    // fixture's check against reports is off from here.
    expectNoReports = false;
    EXPECT_FALSE(MOSOutlook::TestOLCalFolder());
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().error.Number, -1987);
    EXPECT_EQ(ErrorsCode::reports().front().error.Description, QStringLiteral("Default Calendar Folder not available!"));
    EXPECT_EQ(ErrorsCode::reports().front().modul, QStringLiteral("Main_Modul"));
}

} // namespace
} // namespace oltest
