// The phone clears of the bar against a simulated phone: each kind is
// cleared only when the phone information is read, the phone is counted to
// hold entries of that kind and phone access is allowed.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "platform/rlx/testing/image_dump.h"

namespace {

// Each row of a table pairs a clear command and a program state with the kinds of entry that must
// vanish. One parameterized test fills a simulated phone, reads it through the program's own
// commands, then overwrites the program's flags and counts just before running the clear. Results
// are judged on a text dump of the phone image rather than on the grids. A separate test covers a
// cancelled first question.
struct ClearCase {
    const char* name;
    const char* key;
    int16_t view; // 0 calendar, 1 contacts
    // -1 for read, 0 for not read.
    int16_t infoRead;
    // What the program believes, not what the phone holds: the image has two entries of each kind
    // in every case, so a count of 0 must leave both in place.
    int16_t calendarCount;
    int16_t contactCount;
    int16_t useRLX;
    bool calendarCleared; // the calendar question came and was answered OK
    bool contactsCleared;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClearCase.
void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.name;
}

const ClearCase kClearCases[] = {
    {"BothKindsCounted", "PLMClearMobileBoth", 0, -1, 2, 2, 1, true, true},
    {"BothWithEmptyCalendarKeepsCalendarClearsContacts", "PLMClearMobileBoth", 0, -1, 0, 2, 1, false, true},
    {"BothWithNoContactsClearsCalendar", "PLMClearMobileBoth", 1, -1, 2, 0, 1, true, false},
    {"CalendarView", "PLMClearMobile", 0, -1, 2, 2, 1, true, false},
    {"CalendarViewWithCalendarUncounted", "PLMClearMobile", 0, -1, 0, 2, 1, false, false},
    {"ContactViewGatedByContactCount", "PLMClearMobile", 1, -1, 0, 2, 1, false, true},
    {"ContactViewWithContactsUncounted", "PLMClearMobile", 1, -1, 2, 0, 1, false, false},
    {"Calendar", "PLMClearMobileCal", 1, -1, 2, 2, 1, true, false},
    {"CalendarUncounted", "PLMClearMobileCal", 0, -1, 0, 2, 1, false, false},
    {"Contacts", "PLMClearMobileCard", 0, -1, 2, 2, 1, false, true},
    {"ContactsUncounted", "PLMClearMobileCard", 1, -1, 2, 0, 1, false, false},
    {"PhoneInformationNotRead", "PLMClearMobileBoth", 0, 0, 2, 2, 1, false, false},
    {"PhoneAccessSwitchedOff", "PLMClearMobileBoth", 0, -1, 2, 2, 0, false, false},
};

class PhoneClearTest : public WindowLinksTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(PhoneClearTest, ClearsEachCountedKindAfterItsQuestion)
{
    const ClearCase& c = GetParam();
    ProgramState& p = prog();
    p.SaveTyp = 1;
    phoneWith({1, 2}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    run("PLMReadMobileCal");
    w().vcardView_click();
    run("PLMReadMobileCard");
    ASSERT_EQ(p.CalendarGridRecordset->RecordCount(), 2);
    ASSERT_EQ(p.ContactGridRecordset->RecordCount(), 2);
    // The contact read left the contact view showing, so view 1 needs no switch.
    if (c.view == 0)
        w().vcalView_Click();
    // Set only after the reads, which fill in the counts themselves and would overwrite these
    // values.
    p.MobileInfoRead = c.infoRead;
    p.MobileEntryCount = c.calendarCount;
    p.MobileContactCount = c.contactCount;
    p.UseRLX = c.useRLX;
    // The calendar question comes first; any question not expected fails.
    if (c.calendarCleared)
        expectBox(QStringLiteral("All calendar entries will be deleted"), msgbox::vbOK);
    if (c.contactsCleared)
        expectBox(QStringLiteral("All contacts will be deleted"), msgbox::vbOK);
    run(c.key);
    const QString phone = rlx::testing::dumpText(*image);
    // Comparing with the negated flag checks both directions: cleared entries are gone and spared
    // ones still there.
    EXPECT_EQ(phone.contains(QStringLiteral("DESCRIPTION:M1")), !c.calendarCleared) << phone.toStdString();
    EXPECT_EQ(phone.contains(QStringLiteral("DESCRIPTION:M2")), !c.calendarCleared);
    EXPECT_EQ(phone.contains(QStringLiteral("Alder")), !c.contactsCleared);
    EXPECT_EQ(phone.contains(QStringLiteral("Birch")), !c.contactsCleared);
    // Checked for refused clears too, so a command that stops early must also restore the pointer
    // and release the busy state.
    EXPECT_EQ(w().MousePointer(), forms::vbDefault);
    EXPECT_EQ(p.CommandBusy, 0);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Commands, PhoneClearTest, ::testing::ValuesIn(kClearCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancelling the calendar question of the clear of both kinds still asks
// for the contacts.
TEST_F(WindowLinksTest, CancelledCalendarClearStillAsksForTheContacts)
{
    ProgramState& p = prog();
    p.SaveTyp = 1;
    phoneWith({1}, {QStringLiteral("Alder")});
    run("PLMReadMobileCal");
    run("PLMReadMobileCard");
    // Here the counts come from the reads; a zero would suppress its question and make the test
    // meaningless.
    ASSERT_GT(p.MobileEntryCount, 0);
    ASSERT_GT(p.MobileContactCount, 0);
    p.MobileInfoRead = -1;
    expectBox(QStringLiteral("All calendar entries will be deleted"), msgbox::vbCancel);
    expectBox(QStringLiteral("All contacts will be deleted"), msgbox::vbOK);
    run("PLMClearMobileBoth");
    const QString phone = rlx::testing::dumpText(*image);
    EXPECT_TRUE(phone.contains(QStringLiteral("DESCRIPTION:M1")));
    EXPECT_FALSE(phone.contains(QStringLiteral("Alder")));
}

} // namespace
