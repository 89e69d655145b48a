// Calendar rows written to their appointments, at once or queued.

#include "outlook_fixture.h"

#include "pelmora/outlook/outlook_item_row.h"

namespace oltest {
namespace {

// Writes calendar rows to their appointments through MOSOutlook::WriteOutlookEntry and checks the
// store, the row and the transfer log afterwards. A known item is first read into a row, edited
// there with Update() to commit the change, and written back to the item its UID names; a new row
// gets an item and then that item's id. The outcome hangs on flags in prog(): OutlookAvailable
// decides whether a write can succeed, SaveTyp 2 queues it as a pending row, and TransferRunning
// lets a queued row through to the store.
class CalendarWriteTest : public OutlookTest {
protected:
    Recordset& work() { return *prog().CalendarWorkRecordset; }
    // The item read into a fresh row of `t`.
    void readItem(const QString& id, Recordset& t)
    {
        auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
        // The new record must come first: InsertEntry fills the row the table stands on. A failed
        // ASSERT leaves this helper alone, and the calling test goes on.
        PLMADODB::vCalCreateNewRecord(t);
        ASSERT_TRUE(Verwaltung::InsertEntry(*a, t));
    }
    bool write(Recordset& t, bool isNew)
    {
        // The writer takes its flag as an int16 with -1 for true; n is local, so whatever the call
        // does to it is lost here.
        int16_t n = isNew ? -1 : 0;
        return MOSOutlook::WriteOutlookEntry(t, n);
    }
    int logRows() { return prog().CalendarLogRecordset->RecordCount(); }
    QString lastLog(const char* field)
    {
        prog().CalendarLogRecordset->MoveLast();
        return text(*prog().CalendarLogRecordset, field);
    }
};

TEST_F(CalendarWriteTest, RowWrittenAndReadBackIsTheSameRow)
{
    auto single = newAppointment(QStringLiteral("Zahnarzt"), at(2026, 3, 1, 10), 90);
    single->setReminderSet(true);
    single->setReminderMinutesBeforeStart(15);
    single->setCategories(prog().LanguageTexts[525]);
    single->Save();
    const QString monthNth = addSeries(QStringLiteral("Zweiter Dienstag"), at(2026, 3, 10, 9), outlook::olRecursMonthNth, 1);
    {
        // addSeries has no argument for the place in the month, so mask 4, Tuesday, and instance 2
        // are set afterwards; 10 March 2026 is the second Tuesday.
        auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(monthNth));
        a->GetRecurrencePattern()->setDayOfWeekMask(4);
        a->GetRecurrencePattern()->setInstance(2);
        a->Save();
    }
    // Series with an end: a number of occurrences, or a last day.
    auto ending = [&](const QString& id, int32_t count, double lastDay) {
        auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
        if (count)
            a->GetRecurrencePattern()->setOccurrences(count);
        else
            a->GetRecurrencePattern()->setPatternEndDate(lastDay);
        a->Save();
        return id;
    };
    // Intervals of 7 and 14 days could also be expressed as 1 and 2 weeks, but the copy has to
    // keep the figures 7 and 14. Five times every 14 days from 2 March ends 4 * 14 = 56 days
    // later, on 27 April, the same day the weekly series is given as its last.
    struct Case {
        const char* name;
        QString id;
    } cases[] = {
        {"single with reminder", single->EntryID()},
        {"every 2 days", addSeries(QStringLiteral("D2"), at(2026, 3, 2, 7), outlook::olRecursDaily, 2)},
        {"every 7 days", addSeries(QStringLiteral("D7"), at(2026, 3, 2, 7), outlook::olRecursDaily, 7)},
        {"every 2 weeks Mon Wed", addSeries(QStringLiteral("W2"), at(2026, 3, 2, 18), outlook::olRecursWeekly, 2, 2 | 8)},
        {"every 3 months", addSeries(QStringLiteral("M3"), at(2026, 3, 31, 8), outlook::olRecursMonthly, 3, 0, 31)},
        {"second Tuesday", monthNth},
        {"every 2 years", addSeries(QStringLiteral("Y2"), at(2026, 2, 28, 8), outlook::olRecursYearly, 2)},
        {"every 14 days, 5 times",
         ending(addSeries(QStringLiteral("D14"), at(2026, 3, 2, 7), outlook::olRecursDaily, 14), 5, 0)},
        {"weekly until a day",
         ending(addSeries(QStringLiteral("W1"), at(2026, 3, 2, 18), outlook::olRecursWeekly, 1, 2), 0, at(2026, 4, 27))},
        {"monthly, 3 times",
         ending(addSeries(QStringLiteral("M1"), at(2026, 3, 31, 8), outlook::olRecursMonthly, 1, 0, 31), 3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLMADODB::ClearRecordSet(work());
        readItem(c.id, work());
        const auto before = rowValues(work());
        // Written as new, although the row already carries a UID: a second appointment is made and
        // its id replaces the old one in the row.
        ASSERT_TRUE(write(work(), true)) << reportText().toStdString();
        const QString copy = text(work(), "UID");
        // Were the ids the same, the comparison below would hold the original against itself and
        // prove nothing.
        ASSERT_NE(copy, c.id);
        PLMADODB::ClearRecordSet(work());
        readItem(copy, work());
        EXPECT_EQ(rowValues(work()), before);
        // The copy's pattern repeats and ends as the original's.
        auto pattern = [&](const QString& id) {
            auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
            // GetRecurrencePattern is also how an item becomes a series, so it is asked for once
            // IsRecurring has said yes; the single appointment gives null and skips the checks.
            return a->IsRecurring() ? a->GetRecurrencePattern() : nullptr;
        };
        if (auto original = pattern(c.id)) {
            auto written = pattern(copy);
            ASSERT_TRUE(written);
            EXPECT_EQ(written->Interval(), original->Interval());
            EXPECT_EQ(written->Occurrences(), original->Occurrences());
            EXPECT_EQ(written->PatternEndDate(), original->PatternEndDate());
        }
    }
}

TEST_F(CalendarWriteTest, KnownSeriesKeepsWhatWasNotEdited)
{
    const QString id = addSeries(QStringLiteral("Zweiter Dienstag"), at(2026, 3, 10, 9), outlook::olRecursMonthNth, 2);
    {
        auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
        auto pattern = a->GetRecurrencePattern();
        pattern->setDayOfWeekMask(4);
        pattern->setInstance(2);
        pattern->setOccurrences(6);
        a->setReminderOverrideDefault(true);
        a->Save();
    }
    // Writing back an unedited row must leave the store's dump identical, with instance 2, six
    // occurrences and the reminder setting as they were.
    const QString before = store->dump(false);
    readItem(id, calendar());
    ASSERT_TRUE(write(calendar(), false));
    EXPECT_EQ(store->dump(false), before);

    // An edited interval is written; the rest of the pattern stays.
    rowaccess::set(calendar(), "RecurrenceIntervall", int32_t(3));
    calendar().Update();
    ASSERT_TRUE(write(calendar(), false));
    auto pattern = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id))->GetRecurrencePattern();
    EXPECT_EQ(pattern->Interval(), 3);
    EXPECT_EQ(pattern->RecurrenceType(), outlook::olRecursMonthNth);
    EXPECT_EQ(pattern->Instance(), 2);
    EXPECT_EQ(pattern->Occurrences(), 6);

    // The series fields as the entry editor sets them anew after another
    // edit (the start's day of the month, no place): still the second
    // Tuesday, with its deleted occurrence.
    {
        auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
        a->GetRecurrencePattern()->setDeletedOccurrences({at(2026, 4, 14, 9)});
        a->Save();
    }
    PLMADODB::ClearRecordSet(calendar());
    readItem(id, calendar());
    // Taken literally, the row set up here means the 10th of every third month. 10 March is also
    // the second Tuesday, so the item's pattern still fits and must stay, deleted occurrence
    // included.
    PLMADODB::vCalClearRecurrance(calendar());
    for (const auto& [field, value] : {std::pair{"RecurrenceType", Variant(QStringLiteral("M"))},
                                       {"ISRecurring", Variant(true)}, {"RecurrenceIntervall", Variant(int32_t(3))},
                                       {"ModKey", Variant(QStringLiteral("D"))}, {"DayOfMonth", Variant(int32_t(10))}})
        rowaccess::set(calendar(), field, value);
    calendar().Update();
    ASSERT_TRUE(write(calendar(), false));
    pattern = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id))->GetRecurrencePattern();
    EXPECT_EQ(pattern->RecurrenceType(), outlook::olRecursMonthNth);
    EXPECT_EQ(pattern->Instance(), 2);
    EXPECT_EQ(pattern->DayOfWeekMask(), 4);
    EXPECT_EQ(pattern->DeletedOccurrences(), std::vector<double>{at(2026, 4, 14, 9)});
}

TEST_F(CalendarWriteTest, MovedWeeklySeriesMovesItsPattern)
{
    const QString id = addSeries(QStringLiteral("Sport"), at(2026, 3, 2, 18), outlook::olRecursWeekly, 1, 2);
    readItem(id, calendar());
    // The pattern's start follows the move from Monday 2 March to Tuesday 3 March, and its mask
    // goes from 2 to 4. oldStartDate holds the day the row had before the edit.
    rowaccess::set(calendar(), "oldStartDate", Variant::fromDate(at(2026, 3, 2)));
    rowaccess::set(calendar(), "StartDate", Variant::fromDate(at(2026, 3, 3)));
    rowaccess::set(calendar(), "WeekDayMask", int32_t(4));
    calendar().Update();
    ASSERT_TRUE(write(calendar(), false));
    auto pattern = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id))->GetRecurrencePattern();
    EXPECT_EQ(pattern->PatternStartDate(), at(2026, 3, 3));
    EXPECT_EQ(pattern->DayOfWeekMask(), 4);
    EXPECT_EQ(date(calendar(), "PIMRecPatt"), at(2026, 3, 3));
}

TEST_F(CalendarWriteTest, KindCategoryIsSetAndClearedAgain)
{
    const QString id = addAppointment(QStringLiteral("0891234"), at(2026, 3, 1, 10));
    readItem(id, calendar());
    auto categories = [&] { return std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id))->Categories(); };
    struct Step {
        const char* typ;
        const char* categories;
        int32_t meeting;
    } steps[] = {{"3", "Call", 0}, {"5", "important day", 0}, {"", "", 0}, {"1", "", 1}};
    // All steps write the same appointment, so each has to replace what the one before left: the
    // empty type clears "important day", and type 1 sets the meeting status with no category.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typ);
        rowaccess::set(calendar(), "Typ", QString::fromLatin1(s.typ));
        calendar().Update();
        ASSERT_TRUE(write(calendar(), false));
        EXPECT_EQ(categories(), QString::fromLatin1(s.categories));
        EXPECT_EQ(std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id))->MeetingStatus(), s.meeting);
    }
    // A category of the user's own stays.
    auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
    // The row still has type 1, which has no category of its own; the write may clear a kind's
    // category but not this one.
    a->setCategories(QStringLiteral("Work"));
    a->Save();
    ASSERT_TRUE(write(calendar(), false));
    EXPECT_EQ(categories(), QStringLiteral("Work"));
}

TEST_F(CalendarWriteTest, NewRowGetsTheItemsIdAndIsLogged)
{
    // The row has no UID yet; UID and EntryID both come from the item the write creates.
    addRow(calendar(), {{"PIM", true},
                        {"Text", QStringLiteral("Neu")},
                        {"PIMText", QStringLiteral("Neu")},
                        {"Start", Variant::fromDate(at(2026, 6, 1, 12))},
                        {"StartDate", Variant::fromDate(at(2026, 6, 1))},
                        {"StartTime", QStringLiteral("12:00")},
                        {"Alarm", true}});
    ASSERT_TRUE(write(calendar(), true));
    const QString id = text(calendar(), "UID");
    EXPECT_EQ(text(calendar(), "EntryID"), id);
    auto a = std::dynamic_pointer_cast<outlook::AppointmentItem>(item(id));
    EXPECT_EQ(a->Subject(), QStringLiteral("Neu"));
    EXPECT_EQ(a->Start(), at(2026, 6, 1, 12));
    EXPECT_TRUE(a->ReminderSet());
    // Alarm is set with no lead time in the row, which gives a reminder at the start itself.
    EXPECT_EQ(a->ReminderMinutesBeforeStart(), 0);
    EXPECT_EQ(prog().PIMCalendarCount, 1);
    EXPECT_EQ(lastLog("Action"), QStringLiteral("created"));
    EXPECT_EQ(lastLog("Error"), QStringLiteral("No"));
}

TEST_F(CalendarWriteTest, FailedNewWriteLeavesNoEmptyAppointment)
{
    addRow(calendar(), {{"PIM", true}, {"PIMText", QStringLiteral("Neu")},
                        {"Start", Variant::fromDate(at(2026, 6, 1, 12))}, {"StartTime", QStringLiteral("12:00")}});
    QString error;
    // The fault strikes when the subject is set, at a point where the new item already exists, so
    // the failed write has to take that item away again.
    ASSERT_TRUE(store->setFaultPlan({QStringLiteral("Set property=Subject hr=0x80004005")}, &error)) << error.toStdString();
    failOnUnexpectedBoxes = false;
    EXPECT_FALSE(write(calendar(), true));
    store->setFaultPlan({});
    EXPECT_EQ(calendarItems()->Count(), 0);
    EXPECT_EQ(lastLog("Error"), QStringLiteral("Yes"));
    EXPECT_EQ(prog().LogPendingFlag, -1);
}

TEST_F(CalendarWriteTest, NothingWrittenIsNoSuccess)
{
    failOnUnexpectedBoxes = false;
    // A row not meant for Outlook: no transfer, no log row.
    addRow(calendar(), {{"PIM", false}});
    EXPECT_FALSE(write(calendar(), true));
    EXPECT_EQ(logRows(), 0);
    // Outlook not in use, or an item that is gone: a failed transfer.
    rowaccess::set(calendar(), "PIM", true);
    calendar().Update();
    prog().OutlookAvailable = 0;
    EXPECT_FALSE(write(calendar(), true));
    EXPECT_EQ(lastLog("Error"), QStringLiteral("Yes"));
    prog().OutlookAvailable = -1;
    // No appointment has this id. The row is written as known, since a new one would get an item
    // of its own instead of looking for this one.
    rowaccess::set(calendar(), "UID", QStringLiteral("E0000"));
    calendar().Update();
    EXPECT_FALSE(write(calendar(), false));
    // One log row for each failed transfer; the row not meant for Outlook added none.
    EXPECT_EQ(logRows(), 2);
    EXPECT_EQ(lastLog("Error"), QStringLiteral("Yes"));
}

TEST_F(CalendarWriteTest, QueuedRowsGetTemporaryIdsThatAreNoNumbers)
{
    // From here writes are queued: they succeed, but the store and the log stay empty until a
    // transfer runs.
    prog().SaveTyp = 2;
    for (int i = 0; i < 2; ++i)
        addRow(calendar(), {{"PIM", true}, {"UID", QString()}, {"PIMText", QStringLiteral("Neu")}});
    calendar().MoveFirst();
    EXPECT_TRUE(write(calendar(), true));
    calendar().MoveNext();
    EXPECT_TRUE(write(calendar(), true));
    Recordset& pending = *prog().CalendarPendingRecordset;
    ASSERT_EQ(pending.RecordCount(), 2);
    pending.MoveFirst();
    // Each queued row takes one new number: the first has T51 as EntryID and T52 as UID, the
    // second T52 and T53, so the counter ends at 53. The T keeps the ids from reading as numbers.
    EXPECT_EQ(text(pending, "EntryID"), QStringLiteral("T51"));
    EXPECT_EQ(text(pending, "UID"), QStringLiteral("T52"));
    EXPECT_EQ(number(pending, "TransferMode"), 1);
    EXPECT_EQ(number(pending, "TransferNew"), 1);
    EXPECT_TRUE(flag(pending, "PIMNew"));
    pending.MoveNext();
    EXPECT_EQ(text(pending, "EntryID"), QStringLiteral("T52"));
    EXPECT_EQ(text(pending, "UID"), QStringLiteral("T53"));
    EXPECT_EQ(prog().CalendarTempIDCounter, 53);
    EXPECT_TRUE(windows.tools[QStringLiteral("PLMTools/PLMSave")]);
    EXPECT_EQ(calendarItems()->Count(), 0);
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(prog().PIMCalendarCount, 2);

    // Carried out later, the write takes place.
    prog().TransferRunning = -1;
    pending.MoveFirst();
    EXPECT_TRUE(write(pending, true));
    EXPECT_EQ(calendarItems()->Count(), 1);
    EXPECT_EQ(text(pending, "EntryID"), QStringLiteral("T51")); // kept during a transfer
}

} // namespace
} // namespace oltest
