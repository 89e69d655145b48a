// The change test, the date and time rules and the weekday boxes.
#include "caleditor_fixture.h"

#include "pelmora/caleditor/allgemein_editor.h"
#include "platform/oledate/format.h"

#include <functional>

namespace caleditor_test {
namespace {

using oledate::DateSerial;

// One edit made to a loaded entry and the answer expected from the change test. The edit also
// receives the box script, because some edits ask a question.
struct ChangeCase {
    const char* name;
    std::function<void(MobileEntry&, msgbox::ScriptedResponder&)> edit;
    // Check4Changes answers -1 when nothing changed and 0 when something did.
    int16_t unchanged;
};

// GoogleTest finds this by its signature and prints the case by name instead of dumping the bytes
// of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangeDetection : public EditorTest, public ::testing::WithParamInterface<ChangeCase> {};

// The entry is on both sides, so either target can be unticked as a change. It is loaded with its
// own values, and the edit is the only difference the comparison can find.
TEST_P(ChangeDetection, ComparesTheControlsWithTheLoadedEntry)
{
    existingEntry(3);
    MobileEntry& e = load();
    GetParam().edit(e, boxes);
    EXPECT_EQ(e.Check4Changes(e.CheckForChanges), GetParam().unchanged);
}

// Times are compared by the minute: 09:00:30 against 09:00 is no change, 09:01 is one. Texts are
// compared with their case, so "dentist" differs from "Dentist".
INSTANTIATE_TEST_SUITE_P(
    Editor, ChangeDetection,
    ::testing::Values(
        ChangeCase{"Nothing", [](MobileEntry&, auto&) {}, -1},
        ChangeCase{"AfterASaveStarted",
                   [](MobileEntry& e, auto&) {
                       // The text does differ here. The answer is still -1 because CheckForChanges
                       // is 0, which switches the comparison off.
                       e.EntryDescriptionText.setText(QStringLiteral("x"));
                       e.CheckForChanges = 0;
                   },
                   -1},
        ChangeCase{"PhoneTargetUnticked",
                   [](MobileEntry& e, msgbox::ScriptedResponder& b) {
                       // The answer must be queued before the box is unticked, since setValue
                       // itself raises the question.
                       b.expect(QStringLiteral("Warning! This entry will be deleted from mobile!"), msgbox::vbOK);
                       e.CheckMobile.setValue(0);
                   },
                   0},
        ChangeCase{"Kind", [](MobileEntry& e, auto&) { e.EntryOptions(0).setValue(true); }, 0},
        ChangeCase{"StartTimeToTheMinute", [](MobileEntry& e, auto&) { e.StartTime.setText(QStringLiteral("09:01")); },
                   0},
        ChangeCase{"SecondsDoNotCount",
                   [](MobileEntry& e, auto&) { e.StartTime.setText(QStringLiteral("09:00:30")); }, -1},
        ChangeCase{"EndDate", [](MobileEntry& e, auto&) { e.EndDatePicker.setValue(DateSerial(2026, 6, 16)); }, 0},
        ChangeCase{"Alarm", [](MobileEntry& e, auto&) { e.EntryAlarm.setValue(1); }, 0},
        ChangeCase{"TextCaseOnly",
                   [](MobileEntry& e, auto&) { e.EntryDescriptionText.setText(QStringLiteral("dentist")); }, 0},
        ChangeCase{"SeriesSwitchedOn", [](MobileEntry& e, auto&) { e.ActiveBarEntrySerie_Click(true); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// For a weekly series the weekdays count and the date of its first day does not: a week later at
// the same time is the same series, while one more ticked day is a change.
TEST_F(EditorTest, WeeklySeriesMovedToAnotherDayAtTheSameTimeIsNoChangeButItsWeekdaysAre)
{
    // The mask has one bit for each weekday: 12 is 4 for Tuesday plus 8 for Wednesday, so CheckDi
    // and CheckMi come up ticked.
    existingEntry(2, {{"ISRecurring", true}, {"RecurrenceType", QStringLiteral("W")}, {"Weekdaymask", int16_t(12)}});
    MobileEntry& e = load();
    EXPECT_EQ(e.CheckDi.Value(), 1);
    EXPECT_EQ(e.CheckMi.Value(), 1);
    e.DTPickerDatum.setValue(DateSerial(2026, 6, 22));
    // Set by hand because a picker change without a mouse click leaves the remembered start alone.
    // Start, remembered start and end all move by seven days, so the length stays the same.
    e.StartDateValue = DateSerial(2026, 6, 22);
    e.EndDatePicker.setValue(DateSerial(2026, 6, 22));
    EXPECT_EQ(e.Check4Changes(e.CheckForChanges), -1);
    e.CheckDo.setValue(1);
    EXPECT_EQ(e.Check4Changes(e.CheckForChanges), 0);
}

// Start on Monday 15 June 2026 09:00, end the same day 10:00 unless a case says otherwise.
struct TimeCase {
    // The two times are typed in before act runs; the dates and the last two texts are what the
    // editor must show afterwards.
    const char* name;
    const char* startTime;
    const char* endTime;
    std::function<void(MobileEntry&)> act;
    oledate::Date startDate, endDate;
    const char* expectStart;
    const char* expectEnd;
};

void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateTimeRules : public EditorTest, public ::testing::WithParamInterface<TimeCase> {};

// Checks that whichever of start and end is changed, the other one gives way so that the end does
// not lie before the start.
TEST_P(DateTimeRules, KeepTheEntryInOrder)
{
    const TimeCase& c = GetParam();
    existingEntry(2);
    MobileEntry& e = load();
    e.StartTime.setText(QString::fromLatin1(c.startTime));
    e.EndTime.setText(QString::fromLatin1(c.endTime));
    // The last accepted end time. Leaving the field with a text that has no separator, such as
    // 1030, brings this one back.
    e.SavedEndTimeText = QStringLiteral("10:00");
    c.act(e);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), c.startDate);
    EXPECT_EQ(e.EndDatePicker.DateValue(), c.endDate);
    EXPECT_EQ(e.StartTime.Text(), QString::fromLatin1(c.expectStart));
    EXPECT_EQ(e.EndTime.Text(), QString::fromLatin1(c.expectEnd));
}

// Monday is the day of the fixture's entry; the other two lie one day after and one day before it.
const oledate::Date Mon = DateSerial(2026, 6, 15), Tue = DateSerial(2026, 6, 16), Sun = DateSerial(2026, 6, 14);

// A start date moved past the end takes the end date along, and an end date moved before the start
// takes the start along; the times stay. An end time of 00:00 on the start day means the coming
// midnight, so the end date goes from Monday to Tuesday.
INSTANTIATE_TEST_SUITE_P(
    Editor, DateTimeRules,
    ::testing::Values(
        TimeCase{"StartAfterEndPullsTheEnd", "09:00", "10:00",
                 [](MobileEntry& e) { e.DTPickerDatum.setValue(Tue); }, Tue, Tue, "09:00", "10:00"},
        TimeCase{"LateStartEndsAt2359", "23:45", "23:50",
                 [](MobileEntry& e) {
                     // The end goes to Tuesday first, so moving the start there puts both on one
                     // day without pulling the end date. Half an hour after 23:45 would be past
                     // midnight, so the end becomes 23:59, even though 23:50 was already later
                     // than the start.
                     e.EndDatePicker.setValue(Tue);
                     e.DTPickerDatum.setValue(Tue);
                 },
                 Tue, Tue, "23:45", "23:59"},
        TimeCase{"StartAfterEndTimeGetsHalfAnHour", "10:00", "09:00",
                 [](MobileEntry& e) {
                     // Once both are on Tuesday, the end at 09:00 lies before the start at 10:00
                     // and is set to start plus 30 minutes, 10:30.
                     e.EndDatePicker.setValue(Tue);
                     e.DTPickerDatum.setValue(Tue);
                 },
                 Tue, Tue, "10:00", "10:30"},
        TimeCase{"EndBeforeStartPullsTheStart", "09:00", "10:00",
                 [](MobileEntry& e) { e.EndDatePicker.setValue(Sun); }, Sun, Sun, "09:00", "10:00"},
        TimeCase{"EndDateChangeBringsTheStartTimeBack", "10:00", "09:00",
                 [](MobileEntry& e) {
                     // With the end on Tuesday, 10:00 to 09:00 is in order. Back on Monday it is
                     // not, and since the end date was the one changed, the start time gives way
                     // and becomes 09:00.
                     e.EndDatePicker.setValue(Tue);
                     e.EndDatePicker.setValue(Mon);
                 },
                 Mon, Mon, "09:00", "09:00"},
        TimeCase{"MidnightEndMovesToTheNextDay", "10:00", "00:00", [](MobileEntry& e) { e.EndTime_LostFocus(); },
                 Mon, Tue, "10:00", "00:00"},
        TimeCase{"EndWithoutSeparatorIsPutBack", "09:00", "1030", [](MobileEntry& e) { e.EndTime_LostFocus(); },
                 Mon, Mon, "09:00", "10:00"},
        TimeCase{"OpeningTheEndListKeepsTheEndTime", "09:00", "11:30", [](MobileEntry& e) { e.EndTime_DropDown(); },
                 Mon, Mon, "09:00", "11:30"}),
    [](const auto& info) { return std::string(info.param.name); });

// The start is the first ticked weekday on or after the remembered date, which stays on the 17th
// through all the steps. Counting from the displayed date instead would make the start drift with
// each click.
TEST_F(EditorTest, WeekdayBoxesMoveTheStartFromTheRememberedDate)
{
    // Weekly series on Wednesday 17 June 2026, only Wednesday ticked.
    existingEntry(2, {{"ISRecurring", true},
                      {"RecurrenceType", QStringLiteral("W")},
                      {"Weekdaymask", int16_t(8)},
                      {"StartDate", date(2026, 6, 17)},
                      {"EndDate", date(2026, 6, 17)}});
    MobileEntry& e = load();
    auto& w = *prog().CalendarWorkRecordset;
    // Friday the 19th comes after Wednesday the 17th, which is still ticked, so the start stays.
    e.CheckFr.setValue(1);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), DateSerial(2026, 6, 17));
    // Without Wednesday the next ticked day from the 17th is Friday the 19th.
    e.CheckMi.setValue(0);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), DateSerial(2026, 6, 19));
    // The next Monday is the 22nd, later than Friday the 19th, so the start does not move.
    e.CheckMo.setValue(1);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), DateSerial(2026, 6, 19));
    // Only Monday is left, so the start goes to the 22nd and the mask holds just Monday's bit, 2.
    e.CheckFr.setValue(0);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), DateSerial(2026, 6, 22));
    EXPECT_EQ(w.Fields("Weekdaymask").Value().toInt16(), 2);
    // With no day ticked there is nothing to search for, and the start returns to the remembered
    // 17th.
    e.CheckMo.setValue(0);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), DateSerial(2026, 6, 17));
    EXPECT_EQ(w.Fields("Weekdaymask").Value().toInt16(), 0);
}

TEST_F(EditorTest, StartPickedWithTheMouseMovesTheWeekdayBit)
{
    // 18 is Monday, 2, plus Thursday, 16. Picking Tuesday moves the bit of the old start day to
    // the new one, and Thursday keeps its own.
    existingEntry(2, {{"ISRecurring", true}, {"RecurrenceType", QStringLiteral("W")}, {"Weekdaymask", int16_t(18)}});
    MobileEntry& e = load();
    // Set once, before the first change only. The second change below counts as typed without this
    // test resetting the flag, so handling the first one has to use it up.
    prog().DatePickedByMouse = -1;
    e.DTPickerDatum.setValue(DateSerial(2026, 6, 16));
    EXPECT_EQ(e.CheckDi.Value(), 1);
    EXPECT_EQ(e.CheckMo.Value(), 0);
    EXPECT_EQ(e.CheckDo.Value(), 1);
    EXPECT_EQ(e.StartDateValue, DateSerial(2026, 6, 16));
    // Typed without a click: mask and remembered start stay.
    e.DTPickerDatum.setValue(DateSerial(2026, 6, 17));
    EXPECT_EQ(e.CheckMi.Value(), 0);
    EXPECT_EQ(e.StartDateValue, DateSerial(2026, 6, 16));
}

// The period is a position in the list of EntryPeriode, and its meaning depends on the model:
// position 2 is monthly on KV62 but yearly on K18, whose list has no monthly period.
struct SerieCase {
    const char* name;
    const char* model;
    int period;
    int16_t mask;
    int minutes;
    bool fits;
};

void PrintTo(const SerieCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerieDuration : public EditorTest, public ::testing::WithParamInterface<SerieCase> {};

// An occurrence may last exactly as long as the shortest gap to the next one, but not a minute
// longer.
TEST_P(SerieDuration, FitsIntoThePeriodByItsCode)
{
    const SerieCase& c = GetParam();
    prog().MobileModel = QString::fromLatin1(c.model);
    existingEntry(2, {{"Weekdaymask", c.mask}});
    MobileEntry& e = load();
    e.ActiveBarEntrySerie_Click(true);
    tool("EntryPeriode").setListIndex(c.period);
    // Written again after the two tool steps, so the check sees exactly the mask of the case.
    prog().CalendarWorkRecordset->Fields("Weekdaymask").setValue(c.mask);
    // A day has 1440 minutes, so 2880 gives 17 June 09:00 and 2881 gives 09:01 on that day.
    const oledate::Date end = oledate::DateSerial(2026, 6, 15) + oledate::TimeSerial(9, 0, 0) + c.minutes / 1440.0;
    EXPECT_EQ(Allgemein::SerieControl(*prog().CalendarWorkRecordset, QStringLiteral("15.06.2026"),
                                      oledate::Format(oledate::DatePart(end), QStringLiteral("dd.mm.yyyy")),
                                      QStringLiteral("09:00"), oledate::Format(end, QStringLiteral("hh:mm")), true),
              c.fits);
}

// Mask 10 is Monday plus Wednesday, and the shorter gap between them is two days, 2880 minutes. A
// month is taken at its shortest, 28 days or 40320 minutes, so 40321 no longer fits; 40 days do
// fit into a year.
INSTANTIATE_TEST_SUITE_P(Editor, SerieDuration,
                         ::testing::Values(SerieCase{"Daily1440", "KV62", 0, 0, 1440, true},
                                           SerieCase{"Daily1441", "KV62", 0, 0, 1441, false},
                                           SerieCase{"WeeklyMoWe2880", "KV62", 1, 10, 2880, true},
                                           SerieCase{"WeeklyMoWe2881", "KV62", 1, 10, 2881, false},
                                           SerieCase{"Monthly40321", "KV62", 2, 0, 40321, false},
                                           SerieCase{"YearlyOnK18FortyDays", "K18", 2, 0, 40 * 1440, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the call kind, option 3, a character that cannot be dialled is dropped at once, at the end of
// the text as well as in the middle: 03x01 becomes 0301.
TEST_F(EditorTest, CallKindKeepsOnlyDialCharactersWhereverTheyAreTyped)
{
    existingEntry(2);
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(QStringLiteral("0301"));
    e.EntryOptions_Click(3);
    e.EntryDescriptionText.setText(QStringLiteral("12ab"));
    EXPECT_EQ(e.EntryDescriptionText.Text(), QStringLiteral("12"));
    e.EntryDescriptionText.setText(QStringLiteral("03x01"));
    EXPECT_EQ(e.EntryDescriptionText.Text(), QStringLiteral("0301"));
}

// In kind 0 the text is kept as typed, but spaces and brackets make it unfit for a call, so option
// 3 is disabled and noPhonecall is set in the working row. Digits with +, *, # and ? bring the
// option back.
TEST_F(EditorTest, MemoTextDecidesWhetherCallIsOffered)
{
    existingEntry(2);
    MobileEntry& e = load();
    e.EntryOptions_Click(0);
    e.EntryDescriptionText.setText(QStringLiteral("+49 (0)30"));
    EXPECT_FALSE(e.EntryOptions(3).Enabled());
    EXPECT_TRUE(prog().CalendarWorkRecordset->Fields("noPhonecall").Value().toBool());
    e.EntryDescriptionText.setText(QStringLiteral("+49030*#?"));
    EXPECT_TRUE(e.EntryOptions(3).Enabled());
    EXPECT_FALSE(prog().CalendarWorkRecordset->Fields("noPhonecall").Value().toBool());
}

} // namespace
} // namespace caleditor_test
