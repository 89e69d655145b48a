// Saving from the editor: the alarm question's answers, the sides, the texts
// and the rows the delete paths act on (changes queued, SaveTyp 2).
#include "caleditor_fixture.h"

#include "platform/oledate/format.h"

namespace caleditor_test {
namespace {

// The calendar rows of a table, one line each.
QString dump(Recordset& t)
{
    // Leaves the table's cursor where it found it if that was on a row, so a test can call this
    // between a cursor move and the action it checks.
    QString out;
    // An empty table gives an empty string, and MoveFirst is never tried on it.
    if (t.RecordCount() == 0)
        return out;
    // The walk below ends at EOF, so the position has to be read before it starts.
    const int pos = t.AbsolutePosition();
    for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
        out += QStringLiteral("%1|%2|%3|%4|%5\n")
                   .arg(t.Fields("EntryID").Value().toString(), t.Fields("Text").Value().toString(),
                        t.Fields("PIMText").Value().toString(),
                        oledate::Format(t.Fields("Start").Value().toDate(), QStringLiteral("dd.mm.yyyy hh:mm")),
                        t.Fields("EntryType").Value().toString());
    // ADO row positions count from 1; its values for BOF, EOF and unknown are negative and name no
    // row to go back to.
    if (pos >= 1)
        t.setAbsolutePosition(pos);
    return out;
}

class SaveTest : public EditorTest {
protected:
    // Calls the bar's handler directly with the save tool, so a save runs without a click on a
    // shown window.
    void save() { MobileEntry::instance().ActiveBar21_ToolClick(tool("EntrySave")); }
    Recordset& grid() { return *prog().CalendarGridRecordset; }
    Recordset& pending() { return *prog().CalendarPendingRecordset; }
};

TEST_F(SaveTest, NewEntryForBothSidesTakesTheLowestFreeIndexAndOneGridRow)
{
    newEntry();
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(QStringLiteral("Team meeting about the plan"));
    e.StartTime.setText(QStringLiteral("11:00"));
    e.EndTime.setText(QStringLiteral("12:00"));
    save();
    EXPECT_FALSE(e.isLoaded());
    // The grid starts empty, so the entry gets index 1, and both sides share one row of type 3.
    // The text has 27 characters, below the 32 at which the phone text is cut, so both text
    // columns are equal.
    EXPECT_EQ(dump(grid()), QStringLiteral("1|Team meeting about the plan|Team meeting about the plan|10.06.2026 11:00|3\n"));
    EXPECT_GE(pending().RecordCount(), 1);
    EXPECT_EQ(prog().EntryEditorLoaded, 0);
}

struct AlarmCase {
    const char* name;
    int answer;
    bool closed, stored;
};

// GoogleTest finds this by its name and prints the case's label instead of its raw bytes.
void PrintTo(const AlarmCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlarmAnswers : public SaveTest, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(AlarmAnswers, PastAlarmAsksAndTheAnswerDecides)
{
    const AlarmCase& c = GetParam();
    prog().MobileCalendarRead = 0; // Outlook only
    newEntry();
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(QStringLiteral("Call back"));
    e.StartTime.setText(QStringLiteral("08:00"));
    e.EndTime.setText(QStringLiteral("08:30"));
    // The answer is queued before save() because the question comes up inside it; pending() at 0
    // afterwards proves that it was asked.
    boxes.expect(QStringLiteral("Alarm cannot be activated"), c.answer);
    save();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(e.isLoaded(), !c.closed);
    EXPECT_EQ(grid().RecordCount(), c.stored ? 1 : 0);
    if (c.stored) {
        // section from field 1 drops the EntryID, so the check does not depend on the index given.
        // The final 1 is the Outlook-only type.
        EXPECT_EQ(dump(grid()).section(QLatin1Char('|'), 1), QStringLiteral("Call back|Call back|10.06.2026 08:00|1\n"));
        grid().MoveFirst();
        // Yes stores the entry, but with its alarm off.
        EXPECT_FALSE(grid().Fields("Alarm").Value().toBool());
    } else {
        // The edits stay for another try.
        EXPECT_EQ(e.EntryDescriptionText.Text(), QStringLiteral("Call back"));
        EXPECT_EQ(e.EntryAlarm.Value(), 1);
        EXPECT_EQ(prog().CalendarWorkRecordset->RecordCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Editor, AlarmAnswers,
                         ::testing::Values(AlarmCase{"Yes", msgbox::vbYes, true, true},
                                           AlarmCase{"No", msgbox::vbNo, false, false},
                                           AlarmCase{"Cancel", msgbox::vbCancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, PhoneTextIsCutButOutlookKeepsTheWholeText)
{
    existingEntry(3);
    MobileEntry& e = load();
    // These are 39 characters, so the phone columns must end in "for bot" while PIMText keeps all
    // of them.
    const QString text = QStringLiteral("Forty characters of text for both sides");
    e.EntryDescriptionText.setText(text);
    save();
    EXPECT_FALSE(e.isLoaded());
    grid().MoveFirst();
    EXPECT_EQ(grid().Fields("Text").Value().toString(), text.left(32));
    EXPECT_EQ(grid().Fields("Description").Value().toString(), text.left(32));
    EXPECT_EQ(grid().Fields("PIMText").Value().toString(), text);
}

TEST_F(SaveTest, UntickingBothSidesRemovesTheEditedRowNotTheCurrentOne)
{
    // The last argument puts two other rows ahead of the edited one, which is why its grid
    // position is 3.
    existingEntry(2, {}, 2);
    MobileEntry& e = load();
    ASSERT_EQ(prog().EntryGridPosition, 3);
    boxes.expect(QStringLiteral("Warning!"), msgbox::vbOK);
    // Type 2 stands on the phone only. With this tick gone no side is left, and the save turns
    // into a delete.
    e.CheckMobile.setValue(0);
    // The cursor is moved away on purpose: a delete that followed it would report row 1 instead of
    // 3.
    grid().MoveFirst();
    save();
    // value(0) gives an empty string when no call was recorded, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(main.calls.value(0), QStringLiteral("StartDeleteEntry 3"));
    EXPECT_FALSE(e.isLoaded());
}

TEST_F(SaveTest, DeleteActsOnTheEditedRow)
{
    existingEntry(1, {}, 2);
    MobileEntry& e = load();
    grid().MoveFirst();
    boxes.expect(QStringLiteral("Dentist"), msgbox::vbOK);
    e.ActiveBar21_ToolClick(tool("EntryDelete"));
    EXPECT_EQ(main.calls.value(0), QStringLiteral("StartDeleteEntry 3"));
    EXPECT_FALSE(e.isLoaded());
}

TEST_F(SaveTest, DeleteAnsweredCancelKeepsTheEditor)
{
    existingEntry(1);
    MobileEntry& e = load();
    boxes.expect(QStringLiteral("Dentist"), msgbox::vbCancel);
    e.ActiveBar21_ToolClick(tool("EntryDelete"));
    EXPECT_TRUE(main.calls.isEmpty());
    EXPECT_TRUE(e.isLoaded());
}

TEST_F(SaveTest, TooLongDailySeriesIsRefusedAndTheEditorStays)
{
    existingEntry(1);
    MobileEntry& e = load();
    e.ActiveBarEntrySerie_Click(true);
    // The entry starts on 15 June 2026, so this end makes it run into the next day, where the
    // daily series already has its next appointment.
    e.EndDatePicker.setValue(oledate::DateSerial(2026, 6, 16));
    boxes.expect(QStringLiteral("The duration of the appointment must be shorter"), msgbox::vbOK);
    save();
    EXPECT_TRUE(e.isLoaded());
    EXPECT_EQ(pending().RecordCount(), 0);
}

TEST_F(SaveTest, CloseBoxAsksOnlyAfterAnEdit)
{
    existingEntry(1);
    MobileEntry& e = load();
    // Nothing was edited, so no answer is queued and the editor simply closes.
    EXPECT_TRUE(e.Unload(0));

    existingEntry(1);
    MobileEntry& again = load();
    again.EntryDescriptionText.setText(QStringLiteral("Dentist at 9"));
    boxes.expect(QStringLiteral("Save changes?"), msgbox::vbNo);
    // No still closes the editor, and the edit is dropped: nothing is queued for it.
    EXPECT_TRUE(again.Unload(0));
    EXPECT_EQ(pending().RecordCount(), 0);
}

TEST_F(SaveTest, CloseBoxSaveWritesTheEditedRowOnly)
{
    existingEntry(1, {}, 2);
    MobileEntry& e = load();
    e.EntryDescriptionText.setText(QStringLiteral("Dentist at 9"));
    grid().MoveFirst();
    boxes.expect(QStringLiteral("Save changes?"), msgbox::vbYes);
    EXPECT_TRUE(e.Unload(0));
    // Rows 50 and 51 come out as they were, although the cursor stood on the first of them. Their
    // date is day zero of the OLE calendar.
    EXPECT_EQ(dump(grid()), QStringLiteral("50|other||30.12.1899 00:00|2\n51|other||30.12.1899 00:00|2\n"
                                           "7|Dentist at 9|Dentist at 9|15.06.2026 09:00|1\n"));
}

} // namespace
} // namespace caleditor_test
