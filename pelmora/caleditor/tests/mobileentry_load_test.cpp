// The editor opened for each data state.
#include "caleditor_fixture.h"

#include "platform/oledate/format.h"

namespace caleditor_test {
namespace {

// Gives the first option that is set, or 6, one past the last index, when none is.
int selectedKind(MobileEntry& e)
{
    for (int i = 0; i < 6; ++i)
        if (e.EntryOptions(i).Value())
            return i;
    return 6;
}

// A data state and what the two target boxes and the delete tool must show for it. The box values
// are 1 for ticked and 0 for unticked; the enabled columns use the same two numbers.
struct LoadCase {
    const char* name;
    int entryType;                 // 0: a new entry
    bool outlook, phoneRead, full; // Outlook available, phone calendar read, phone full
    int pim, pimEnabled, mobile, mobileEnabled;
    bool deleteEnabled;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadStates : public EditorTest, public ::testing::WithParamInterface<LoadCase> {};

// The settings and the entry are put in place before load, because the boxes take their state from
// them while the editor opens.
TEST_P(LoadStates, TargetsAndDeleteToolsFollowTheDataState)
{
    const LoadCase& c = GetParam();
    auto& p = prog();
    p.OutlookAvailable = c.outlook ? -1 : 0;
    p.MobileCalendarRead = c.phoneRead ? -1 : 0;
    // Count equal to the maximum means that no place is left.
    if (c.full)
        p.MobileEntryCount = p.GlobalMaxMobileEntries;
    if (c.entryType == 0)
        newEntry();
    else
        existingEntry(c.entryType);
    MobileEntry& e = load();
    EXPECT_EQ(e.CheckPIM.Value(), c.pim);
    EXPECT_EQ(e.CheckPIM.Enabled(), c.pimEnabled != 0);
    EXPECT_EQ(e.CheckMobile.Value(), c.mobile);
    EXPECT_EQ(e.CheckMobile.Enabled(), c.mobileEnabled != 0);
    EXPECT_EQ(tool("EntryDelete").Enabled(), c.deleteEnabled);
    // A new entry opens as kind 0 with the alarm on; the stored one has MeetingStatus set, which
    // selects kind 1, and its alarm off.
    EXPECT_EQ(selectedKind(e), c.entryType == 0 ? 0 : 1);
    EXPECT_EQ(e.EntryAlarm.Value(), c.entryType == 0 ? 1 : 0);
    EXPECT_EQ(e.EntryDescriptionText.Text(), c.entryType == 0 ? QString() : QStringLiteral("Dentist"));
    EXPECT_EQ(e.Caption(), QStringLiteral("Pelmora Edit calendar entry"));
    EXPECT_FALSE(tool("EntryPeriode").Visible());
    EXPECT_FALSE(e.Wochentage.Visible());
    EXPECT_EQ(prog().EntryEditorLoaded, -1);
}

// A target that cannot be reached is locked. For the phone the tick still tells where the entry
// stands: PhoneOnlyPhoneNotRead keeps 1 but is disabled. Without Outlook the PIM box is unticked
// even for an entry on both sides. A full phone locks the box only for an entry not yet on it.
// Delete needs a stored entry on a side that is available, so an Outlook entry without Outlook
// cannot be deleted.
INSTANTIATE_TEST_SUITE_P(
    Editor, LoadStates,
    ::testing::Values(LoadCase{"New", 0, true, true, false, 1, 1, 1, 1, false},
                      LoadCase{"NewPhoneFull", 0, true, true, true, 1, 1, 0, 0, false},
                      LoadCase{"NewPhoneNotRead", 0, true, false, false, 1, 1, 0, 0, false},
                      LoadCase{"NewWithoutOutlook", 0, false, true, false, 0, 0, 1, 1, false},
                      LoadCase{"PhoneOnly", 2, true, true, false, 0, 1, 1, 1, true},
                      LoadCase{"PhoneOnlyPhoneNotRead", 2, true, false, false, 0, 1, 1, 0, true},
                      LoadCase{"OutlookOnly", 1, true, true, false, 1, 1, 0, 1, true},
                      LoadCase{"OutlookOnlyPhoneFull", 1, true, true, true, 1, 1, 0, 0, true},
                      LoadCase{"Both", 3, true, true, false, 1, 1, 1, 1, true},
                      LoadCase{"BothWithoutOutlook", 3, false, true, false, 0, 0, 1, 1, true},
                      LoadCase{"OutlookOnlyWithoutOutlook", 1, false, true, false, 0, 0, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The dates lie on both sides of the turn of the century, so a year cut to two digits and
// completed wrongly would show up here.
TEST_F(EditorTest, ExistingEntryShowsItsDatesWithTheirCenturyAndItsTimes)
{
    existingEntry(3, {{"StartDate", date(1999, 12, 31)}, {"EndDate", date(2000, 1, 1)}});
    MobileEntry& e = load();
    EXPECT_EQ(e.DTPickerDatum.DateValue(), oledate::DateSerial(1999, 12, 31));
    EXPECT_EQ(e.EndDatePicker.DateValue(), oledate::DateSerial(2000, 1, 1));
    EXPECT_EQ(e.StartTime.Text(), QStringLiteral("09:00"));
    EXPECT_EQ(e.EndTime.Text(), QStringLiteral("10:00"));
}

// The end is half an hour after the start: 23:45 gives 00:15, which belongs to 11 June. If the end
// date stayed on the 10th, the entry would end before it began.
TEST_F(EditorTest, NewEntryLateInTheDayEndsOnTheNextDay)
{
    platform::Clock::setManual(QDateTime(QDate(2026, 6, 10), QTime(23, 45)));
    newEntry();
    MobileEntry& e = load();
    EXPECT_EQ(e.StartTime.Text(), QStringLiteral("23:45"));
    EXPECT_EQ(e.EndTime.Text(), QStringLiteral("00:15"));
    EXPECT_EQ(e.DTPickerDatum.DateValue(), oledate::DateSerial(2026, 6, 10));
    EXPECT_EQ(e.EndDatePicker.DateValue(), oledate::DateSerial(2026, 6, 11));
    // The loaded end carries the date and the time together; having moved to the next day by
    // itself must not count as a change by the user.
    EXPECT_EQ(e.LoadedEnd, oledate::DateSerial(2026, 6, 11) + oledate::TimeSerial(0, 15, 0));
    EXPECT_EQ(e.Check4Changes(e.CheckForChanges), -1);
}

// The position is the expected place in the period list. Yearly is 3 on KV62 and 2 on K18, where
// the monthly period is missing.
struct SeriesCase {
    const char* name;
    const char* model;
    const char* type;
    int16_t mask;
    int position;
    bool weekdays;
    int16_t unchanged; // what the change test says right after the load
};

void PrintTo(const SeriesCase& c, std::ostream* os)
{
    *os << c.name;
}

class SeriesLoad : public EditorTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(SeriesLoad, PeriodAndWeekdayFrameFollowTheSeries)
{
    const SeriesCase& c = GetParam();
    prog().MobileModel = QString::fromLatin1(c.model);
    existingEntry(2, {{"ISRecurring", true}, {"RecurrenceType", QString::fromLatin1(c.type)}, {"Weekdaymask", c.mask}});
    MobileEntry& e = load();
    EXPECT_TRUE(tool("EntrySerie").Checked());
    EXPECT_TRUE(tool("EntryPeriode").Visible());
    EXPECT_TRUE(tool("EntryPeriode").Enabled());
    EXPECT_EQ(tool("EntryPeriode").ListIndex(), c.position);
    EXPECT_EQ(e.Wochentage.Visible(), c.weekdays);
    // The day boxes are disabled as well as hidden when the period is not weekly.
    EXPECT_EQ(e.CheckMo.Enabled(), c.weekdays);
    if (c.weekdays) {
        // The weekly case has mask 10, which is 2 for Monday plus 8 for Wednesday; Tuesday's 4 is
        // not in it.
        EXPECT_EQ(e.CheckMo.Value(), 1);
        EXPECT_EQ(e.CheckMi.Value(), 1);
        EXPECT_EQ(e.CheckDi.Value(), 0);
        // The form is as wide as its rightmost visible frame needs: up to the weekday frame for a
        // weekly series, otherwise up to the entry frame. A difference of up to 15 is accepted.
        EXPECT_NEAR(e.Width(), e.Wochentage.Left() + e.Wochentage.Width() + 600, 15);
    } else {
        EXPECT_NEAR(e.Width(), e.EntryFrame.Left() + e.EntryFrame.Width() + 1000, 15);
    }
    EXPECT_EQ(e.Check4Changes(e.CheckForChanges), c.unchanged);
}

// A monthly series on a phone without the monthly period opens as daily, so
// the change test sees a changed period.
INSTANTIATE_TEST_SUITE_P(Editor, SeriesLoad,
                         ::testing::Values(SeriesCase{"Weekly", "KV62", "W", 10, 1, true, -1},
                                           SeriesCase{"Yearly", "KV62", "Y", 0, 3, false, -1},
                                           SeriesCase{"YearlyOnK18", "K18", "Y", 0, 2, false, -1},
                                           SeriesCase{"MonthlyOnK18", "K18", "M", 0, 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Form_KeyDown takes the key by reference and sets it to 0 to swallow it. Tab, 9, and Enter, 13,
// are swallowed with each of the three modifiers, while a plain Tab passes through unchanged and
// can still move the focus.
TEST_F(EditorTest, ModifiedTabAndEnterNeverReachTheControls)
{
    newEntry();
    MobileEntry& e = load();
    for (int16_t shift : {1, 2, 4}) {
        for (int16_t key : {9, 13}) {
            // A new copy for each call, since the call before has set its own to 0.
            int16_t k = key;
            e.Form_KeyDown(k, shift);
            EXPECT_EQ(k, 0);
        }
    }
    int16_t tab = 9;
    e.Form_KeyDown(tab, 0);
    EXPECT_EQ(tab, 9);
}

} // namespace
} // namespace caleditor_test
