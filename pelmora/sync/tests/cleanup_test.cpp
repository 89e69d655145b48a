/*
 * Runs the clean-up routines of Verwaltung against the calendar and contact grid tables and checks
 * what they leave behind. The main fixture sets the program state as if the phone and Outlook had
 * both been read; the tests then fill a table, call a routine and compare rows, counters, read
 * flags, tool states and the logged window calls. The clearing routines take out the phone's share
 * and keep the rows that are Outlook's alone, while the resets put a new, empty table in place of
 * the old one. A second fixture takes the tables away to see how the failure is reported.
 */
#include "pelmora/sync/tests/sync_fixture.h"
#include "pelmora/sync/verwaltung.h"

#include <gtest/gtest.h>

namespace {

using namespace synctest;

// Rows of both tables by the sides they are on.
const Values kOutlookOnly = {{"PIM", true}, {"EntryType", 1}};
const Values kPhoneOnly = {{"Mobile", true}, {"EntryType", 2}};
// A clean-up that keeps such a row must turn EntryType 3 into 1 and drop the Mobile flag.
const Values kBoth = {{"PIM", true}, {"Mobile", true}, {"EntryType", 3}};
// Only creafromMob sets this row apart from kBoth, yet the calendar clean-up deletes it while
// kBoth stays.
const Values kBothFromPhone = {{"PIM", true}, {"Mobile", true}, {"EntryType", 3}, {"creafromMob", true}};

class CleanUp : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        phoneAndOutlookRead();
    }
    // Flags use -1 for true. The Outlook counts of 9 exceed the rows the tests add, so a 9 found
    // afterwards means that nothing was counted again.
    void phoneAndOutlookRead()
    {
        auto& p = prog();
        p.MobileInfoRead = -1;
        p.MobileCalendarRead = -1;
        p.MobileEntryCount = 3;
        p.MobileContactsRead = -1;
        p.MobileContactCount = 2;
        p.PIMCalendarRead = -1;
        p.PIMCalendarCount = 9;
        p.PIMContactsRead = -1;
        p.PIMContactCount = 9;
    }
    // The values come in as a copy, so adding the name leaves the shared row constants unchanged.
    static void add(Recordset& t, const char* name, Values values, bool contact)
    {
        values.emplace_back(contact ? "LastName" : "Text", name);
        contact ? addContact(t, values) : addCalendar(t, values);
    }
    // Each remaining row: its name, EntryType and Mobile flag.
    static std::vector<QString> rows(Recordset& t, const char* nameField)
    {
        // A cleaned row reads "both 1"; the same row left as it was would read "both 3 mobile".
        // The walk ends with the table at EOF.
        std::vector<QString> out;
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            out.push_back(
                QStringLiteral("%1 %2%3").arg(text(t, nameField), text(t, "EntryType"),
                                              t.Fields("Mobile").Value().toBool() ? " mobile" : ""));
        return out;
    }
    bool phoneToolsOff() const
    {
        return windows.tools.at("PLMOrganizerMenu/PLMAutoSync") == false &&
               windows.tools.at("PLMTools/PLMAutoSync") == false &&
               windows.tools.at("PLMTools/PLMClearMobileCal") == false;
    }
};

TEST_F(CleanUp, CalendarKeepsOnlyOutlooksSide)
{
    add(calendar(), "outlook", kOutlookOnly, false);
    add(calendar(), "phone", kPhoneOnly, false);
    add(calendar(), "both", kBoth, false);
    add(calendar(), "twin found for phone", kBothFromPhone, false);
    add(calendar(), "phone 2", kPhoneOnly, false);
    Verwaltung::vCalClearAfterMobileError();

    EXPECT_EQ(rows(calendar(), "Text"), (std::vector<QString>{"outlook 1", "both 1"}));
    const auto& p = prog();
    EXPECT_EQ(p.MobileCalendarRead, 0);
    EXPECT_EQ(p.MobileEntryCount, 0);
    EXPECT_EQ(p.MobileInfoRead, 0);
    // Two of the five rows remain, so the count goes from 9 to 2 and the calendar still counts as
    // read from Outlook.
    EXPECT_EQ(p.PIMCalendarCount, 2);
    EXPECT_EQ(p.PIMCalendarRead, -1);
    // The contacts are not touched.
    EXPECT_EQ(p.MobileContactCount, 2);
    EXPECT_TRUE(phoneToolsOff());
    EXPECT_EQ(windows.calls, (std::vector<QString>{"progress", "rebind 0"}));
}

TEST_F(CleanUp, CalendarOfThePhoneAloneLeavesNothingOfOutlook)
{
    add(calendar(), "phone", kPhoneOnly, false);
    Verwaltung::vCalClearAfterMobileError();
    EXPECT_EQ(calendar().RecordCount(), 0);
    EXPECT_EQ(prog().PIMCalendarCount, 0);
    // With no row left the Outlook flag falls back to 0 as well, unlike in the test above.
    EXPECT_EQ(prog().PIMCalendarRead, 0);
}

TEST_F(CleanUp, ContactsWithAndWithoutTheLinkedRows)
{
    struct Case {
        const char* name;
        bool keepGrid, dropLinked;
        std::vector<QString> remaining;
        std::vector<QString> calls;
        int32_t pimCount; // 9: not counted again
    };
    // The phone's own row goes in all three cases. Dropping the linked rows also removes "both"
    // and "twin" and recounts, giving 1; keeping the grid only suppresses the window calls.
    const Case cases[] = {
        {"linked rows stay", false, false, {"outlook 1", "both 1", "twin 1"}, {"rebind 1"}, 9},
        {"linked rows go", false, true, {"outlook 1"}, {"progress", "rebind 1"}, 1},
        {"grid kept", true, false, {"outlook 1", "both 1", "twin 1"}, {}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has zeroed the phone's flags and counts, so they are set anew.
        phoneAndOutlookRead();
        windows.calls.clear();
        while (contacts().RecordCount() > 0) {
            // A deleted row stays current until the position moves, hence the move before each
            // Delete.
            contacts().MoveFirst();
            contacts().Delete();
        }
        add(contacts(), "outlook", kOutlookOnly, true);
        add(contacts(), "phone", kPhoneOnly, true);
        add(contacts(), "both", kBoth, true);
        add(contacts(), "twin", kBoth, true);
        Verwaltung::vCardClearAfterMobileError(c.keepGrid, c.dropLinked);
        EXPECT_EQ(rows(contacts(), "LastName"), c.remaining);
        EXPECT_EQ(windows.calls, c.calls);
        EXPECT_EQ(prog().PIMContactCount, c.pimCount);
        EXPECT_EQ(prog().MobileContactsRead, 0);
        EXPECT_EQ(prog().MobileContactCount, 0);
        // This counter belongs to the calendar, so clearing the contacts must leave its 3 alone.
        EXPECT_EQ(prog().MobileEntryCount, 3);
        EXPECT_TRUE(phoneToolsOff());
    }
}

TEST_F(CleanUp, ResetGivesAnEmptyTableAndKeepsThePhoneConnection)
{
    struct Case {
        int16_t saveTyp;
        int16_t infoRead;
        bool autoSync;
    };
    // AutoSync stays on only with SaveTyp 1 and the phone's info read; the other two cases each
    // break one of these conditions.
    const Case cases[] = {{1, -1, true}, {2, -1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        // The traces are 9, 19 and 10, so a failure names its case.
        SCOPED_TRACE(c.saveTyp * 10 + c.infoRead);
        windows.calls.clear();
        prog().SaveTyp = c.saveTyp;
        prog().MobileInfoRead = c.infoRead;
        prog().PIMCalendarCount = 4;
        add(calendar(), "outlook", kOutlookOnly, false);
        // Kept for its address only; it is not dereferenced after the reset.
        const Recordset* old = prog().CalendarGridRecordset.get();
        Verwaltung::vCalReset(prog().CalendarGridRecordset);

        Recordset& fresh = calendar();
        EXPECT_NE(&fresh, old);
        EXPECT_EQ(fresh.State(), adodb::adStateOpen);
        EXPECT_EQ(fresh.RecordCount(), 0);
        EXPECT_EQ(fresh.Fields().Count(), 65);
        // The grid has to let go of the old table before it is bound to the new one.
        EXPECT_EQ(windows.calls, (std::vector<QString>{"detach 0", "bind 0"}));
        // A reset keeps the info flag, whereas the clean-up after a phone error sets it to 0.
        EXPECT_EQ(prog().MobileInfoRead, c.infoRead);
        EXPECT_EQ(prog().MobileCalendarRead, 0);
        EXPECT_EQ(prog().PIMCalendarCount, 0);
        EXPECT_EQ(windows.tools.at("PLMOrganizerMenu/PLMAutoSync"), c.autoSync);
        EXPECT_EQ(windows.tools.at("PLMTools/PLMAutoSync"), c.autoSync);
        EXPECT_FALSE(windows.tools.at("PLMTools/PLMClearMobileCal"));
    }

    prog().PIMContactCount = 4;
    add(contacts(), "outlook", kOutlookOnly, true);
    Verwaltung::vCardReset(prog().ContactGridRecordset);
    EXPECT_EQ(contacts().RecordCount(), 0);
    EXPECT_EQ(contacts().Fields().Count(), 45);
    EXPECT_EQ(prog().PIMContactCount, 0);
    EXPECT_EQ(prog().MobileContactsRead, 0);
}

class CleanUpWithoutTables : public SyncTest {};

TEST_F(CleanUpWithoutTables, AMissingGridTableIsReported)
{
    prog().CalendarGridRecordset.reset();
    prog().ContactGridRecordset.reset();
    Verwaltung::vCalClearAfterMobileError();
    Verwaltung::vCardClearAfterMobileError(false, false);
    // Both calls return normally and leave one report each, in call order. The assertion stops the
    // test before the indexes below could run past the end.
    ASSERT_EQ(ErrorsCode::reports().size(), 2u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "vCalClearAfterMobileError");
    EXPECT_EQ(ErrorsCode::reports()[1].proc, "vCardClearAfterMobileError");
    EXPECT_EQ(ErrorsCode::reports()[1].error.Number, vb::err::ObjectNotSet);
    // The reports are not held by the fixture, so they are emptied here by hand.
    ErrorsCode::clearReports();
}

} // namespace
