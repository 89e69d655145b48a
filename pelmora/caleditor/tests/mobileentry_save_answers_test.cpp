// The alarm question's answers when saving at once, by Save and on closing
// the window: what the phone and the store hold afterwards, compared whole
// with what they should hold.
#include "immediate_save_fixture.h"

namespace caleditor_test {
namespace {

// The phone entry and the appointment as stored first, and as Yes leaves
// them: the call-back at 08:00 without an alarm.
const QString PhoneBefore = QStringLiteral("DTSTART:20260615T090000\nDTEND:20260615T100000\nDESCRIPTION:Dentist\n");
const QString PhoneAfterYes =
    QStringLiteral("DTSTART:20260610T080000Z\nDTEND:20260610T083000Z\nDESCRIPTION:Call back\n");
const QString StoreBefore = QStringLiteral("  Subject: Dentist\n  Start: 2026-06-15 09:00:00\n  End: 2026-06-15 10:00:00\n"
                                           "  MeetingStatus: 0\n  AllDayEvent: false\n  ReminderSet: false\n"
                                           "  ReminderMinutesBeforeStart: 0\n  ReminderOverrideDefault: false\n");
const QString StoreAfterYes = QStringLiteral("  Subject: Call back\n  Start: 2026-06-10 08:00:00\n  End: 2026-06-10 08:30:00\n"
                                             "  MeetingStatus: 0\n  AllDayEvent: false\n  ReminderSet: false\n"
                                             "  ReminderMinutesBeforeStart: 0\n  ReminderOverrideDefault: true\n");

// The dump with one part replaced; the part must be there.
QString replaced(QString dump, const QString& part, const QString& by)
{
    EXPECT_EQ(dump.count(part), 1) << dump.toStdString();
    return dump.replace(part, by);
}

struct AnswerCase {
    const char* name;
    bool closeBox; // asked on closing the window instead of by Save
    int answer;
    bool stored;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlarmAnswerDumps : public ImmediateSaveTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AlarmAnswerDumps, OnlyYesWritesAndThenWithoutTheAlarm)
{
    const AnswerCase& c = GetParam();
    storedEntry(3);
    const QString phoneBefore = phone(), storeBefore = pim();
    MobileEntry& e = load();
    // Moved to this morning, which has passed, with the alarm on.
    e.EndDatePicker.setValue(oledate::DateSerial(2026, 6, 10));
    e.StartTime.setText(QStringLiteral("08:00"));
    e.EndTime.setText(QStringLiteral("08:30"));
    e.EntryAlarm.setValue(1);
    e.EntryDescriptionText.setText(QStringLiteral("Call back"));
    if (c.closeBox) {
        boxes.expect(QStringLiteral("Save changes?"), msgbox::vbYes);
        boxes.expect(QStringLiteral("Alarm cannot be activated"), c.answer);
        EXPECT_EQ(e.Unload(0), c.stored);
    } else {
        boxes.expect(QStringLiteral("Alarm cannot be activated"), c.answer);
        save();
    }
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(e.isLoaded(), !c.stored);
    if (!c.stored) {
        EXPECT_EQ(phone(), phoneBefore);
        EXPECT_EQ(pim(), storeBefore);
        // The edits stay in the editor, the grid row as loaded.
        EXPECT_EQ(e.EntryDescriptionText.Text(), QStringLiteral("Call back"));
        EXPECT_EQ(e.StartTime.Text(), QStringLiteral("08:00"));
        EXPECT_EQ(e.EntryAlarm.Value(), 1);
        grid().MoveFirst();
        EXPECT_EQ(grid().Fields("Text").Value().toString(), QStringLiteral("Dentist"));
        EXPECT_EQ(prog().EntryEditorLoaded, -1);
        return;
    }
    // The same place and the same appointment, rewritten.
    EXPECT_EQ(phone(), replaced(phoneBefore, PhoneBefore, PhoneAfterYes));
    EXPECT_EQ(pim(), replaced(storeBefore, StoreBefore, StoreAfterYes));
    EXPECT_EQ(prog().EntryEditorLoaded, 0);
    ASSERT_EQ(grid().RecordCount(), 1);
    grid().MoveFirst();
    EXPECT_FALSE(grid().Fields("Alarm").Value().toBool());
    EXPECT_EQ(grid().Fields("Text").Value().toString(), QStringLiteral("Call back"));
}

INSTANTIATE_TEST_SUITE_P(Editor, AlarmAnswerDumps,
                         ::testing::Values(AnswerCase{"Yes", false, msgbox::vbYes, true},
                                           AnswerCase{"No", false, msgbox::vbNo, false},
                                           AnswerCase{"Cancel", false, msgbox::vbCancel, false},
                                           AnswerCase{"CloseBoxYes", true, msgbox::vbYes, true},
                                           AnswerCase{"CloseBoxNo", true, msgbox::vbNo, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace caleditor_test
