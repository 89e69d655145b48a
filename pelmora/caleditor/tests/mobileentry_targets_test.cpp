// The two target boxes: unticking a side the entry stands on asks first, and
// the delete tools follow the ticks; a weekday click outside a weekly series.
#include "caleditor_fixture.h"

namespace caleditor_test {
namespace {

struct TargetCase {
    const char* name;
    int entryType; // 0: a new entry
    bool series;
    const char* box;      // "Mobile" or "PIM"
    int16_t tick;         // the value the user gives the box
    const char* question; // empty: nothing is asked
    int answer;
    int16_t boxAfter;
    bool deleteEnabled;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class TargetBoxes : public EditorTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetBoxes, AskBeforeASideIsDroppedAndSetTheDeleteTools)
{
    const TargetCase& c = GetParam();
    if (c.entryType == 0) {
        newEntry();
    } else if (c.series) {
        existingEntry(c.entryType, {{"ISRecurring", true}, {"RecurrenceType", QStringLiteral("D")}});
    } else {
        existingEntry(c.entryType);
    }
    MobileEntry& e = load();
    forms::CheckBox& box = QLatin1String(c.box) == QLatin1String("Mobile") ? e.CheckMobile : e.CheckPIM;
    if (*c.question)
        boxes.expect(QString::fromLatin1(c.question), c.answer);
    box.setValue(c.tick);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(boxes.shown().size(), *c.question ? 1u : 0u);
    EXPECT_EQ(box.Value(), c.boxAfter);
    // Cleared by the question; a click that asked nothing leaves it set.
    EXPECT_EQ(prog().DeleteCancelFlag, *c.question ? 0 : -1);
    EXPECT_EQ(tool("EntryDelete").Enabled(), c.deleteEnabled);
    EXPECT_EQ(e.ActiveBar21.Bands(QStringLiteral("Entry")).Tools(QStringLiteral("EntryDelete")).Enabled(),
              c.deleteEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, TargetBoxes,
    ::testing::Values(
        TargetCase{"NewAsksNothing", 0, false, "Mobile", 0, "", 0, 0, false},
        TargetCase{"PhoneOnlyOk", 2, false, "Mobile", 0, "This entry will be deleted from mobile!", msgbox::vbOK, 0,
                   false},
        TargetCase{"PhoneOnlyCancel", 2, false, "Mobile", 0, "This entry will be deleted from mobile!",
                   msgbox::vbCancel, 1, true},
        TargetCase{"PhoneSeries", 2, true, "Mobile", 0, "All entries of this series will be deleted from mobile",
                   msgbox::vbOK, 0, false},
        TargetCase{"BothPhoneOk", 3, false, "Mobile", 0, "This entry will be deleted from mobile!", msgbox::vbOK, 0,
                   true},
        TargetCase{"BothOutlookOk", 3, false, "PIM", 0, "You are removing the entry from Outlook!", msgbox::vbOK, 0,
                   true},
        TargetCase{"PhoneOnlyGainsOutlook", 2, false, "PIM", 1, "", 0, 1, true},
        TargetCase{"OutlookOnlyGainsThePhone", 1, false, "Mobile", 1, "", 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, WeekdayClickOutsideAWeeklySeriesKeepsTheStartAndStoresTheMask)
{
    existingEntry(2, {{"ISRecurring", true}, {"RecurrenceType", QStringLiteral("D")}});
    MobileEntry& e = load();
    e.CheckFr.setValue(1);
    EXPECT_EQ(e.DTPickerDatum.DateValue(), oledate::DateSerial(2026, 6, 15));
    EXPECT_EQ(prog().CalendarWorkRecordset->Fields("Weekdaymask").Value().toInt16(), 32);
}

} // namespace
} // namespace caleditor_test
