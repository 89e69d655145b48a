// Which commands can be used: program state in, tool states out, as a table.

#include "main_window_fixture.h"

namespace {

// Everything a case can set before the tools are looked at. The defaults describe an empty
// calendar view with nothing queued, so a case names only what differs. Designated initialisers
// have to follow the order of these fields.
struct State {
    int16_t view = 0;
    int calRows = 0;
    int cardRows = 0;
    // The cases use 2 for the mode that queues changes and 1 for the mode that writes them at
    // once. With 2 the transfer menu is shown and auto-sync is disabled; with 1 it is the other
    // way round, provided the phone was read.
    int16_t saveTyp = 2;
    int16_t sync = 1;
    bool outlook = true;
    bool mobileInfoRead = false;
    int16_t mobileEntries = 0;
    int16_t mobileContacts = 0;
    int calPending = 0;
    int cardPending = 0;
    bool validFlag = true;
    const char* openBand = nullptr; // a drop-down band opened after the refresh
};

// One tool and what is expected of it. The same key can stand in several bands, so a tool is named
// by both band and key.
struct Expect {
    const char* band;
    const char* key;
    int enabled = -1; // -1: not checked
    int visible = -1;
};

struct Case {
    const char* name;
    State state;
    std::vector<Expect> tools;
};

// The commands for both sides need both sides filled. With one calendar change queued and no
// contact change, PLMTransferCal is enabled but PLMTransferBoth is not; with one of each queued,
// PLMTransferBoth is enabled as well. The phone clears follow the two phone counts in the same
// way.
const Case cases[] = {
    {"calendar view without rows",
     {},
     {{"PLMEntryMenu", "PLMOpenEntry", 0},
      {"PLMEntryMenu", "PLMDeleteEntry", 0},
      {"PLMEntryMenu", "PLMFindEntry", 0},
      {"PLMExtraMenu", "PLMSort", 0},
      {"PLMTools", "PLMFindEntry", 0},
      {"PLMTools", "PLMSort", 0},
      {"PLMTools", "PLMClear", 0},
      {"PLMTools", "PLMNewEntry", 1},
      {"PLMTools", "PLMCalendar", 1, 1}}},
    {"calendar view with rows",
     {.calRows = 2},
     {{"PLMEntryMenu", "PLMOpenEntry", 1},
      {"PLMEntryMenu", "PLMDeleteEntry", 1},
      {"PLMEntryMenu", "PLMFindEntry", 1},
      {"PLMExtraMenu", "PLMSort", 1},
      {"PLMTools", "PLMFindEntry", 1},
      {"PLMTools", "PLMSort", 1},
      {"PLMTools", "PLMClear", 1}}},
    {"contact view follows the contact grid and hides the date range",
     {.view = 1, .calRows = 2, .cardRows = 0},
     {{"PLMEntryMenu", "PLMOpenEntry", 0},
      {"PLMTools", "PLMFindEntry", 0},
      {"PLMTools", "PLMClear", 0},
      {"PLMTools", "PLMCalendar", -1, 0}}},
    {"contact view with contacts",
     {.view = 1, .cardRows = 3},
     {{"PLMEntryMenu", "PLMOpenEntry", 1}, {"PLMTools", "PLMSort", 1}, {"PLMTools", "PLMClear", 1}}},
    {"queue mode disables the auto-sync",
     {.saveTyp = 2, .mobileInfoRead = true},
     {{"PLMTools", "PLMAutoSync", 0}, {"PLMOrganizerMenu", "PLMAutoSync", 0}}},
    {"write-at-once mode with the phone read enables it",
     {.saveTyp = 1, .mobileInfoRead = true},
     {{"PLMTools", "PLMAutoSync", 1}, {"PLMOrganizerMenu", "PLMAutoSync", 1}}},
    {"without Outlook neither auto-sync nor Outlook read is offered",
     {.outlook = false},
     {{"PLMOrganizerMenu", "PLMAutoSync", -1, 0}, {"PLMTools", "PLMReadOrganizer", -1, 0}}},
    {"auto-sync not chosen in the settings",
     {.sync = 0},
     {{"PLMOrganizerMenu", "PLMAutoSync", -1, 0}, {"PLMTools", "PLMReadOrganizer", -1, 1}}},
    {"phone calendar entries allow clearing it",
     {.mobileEntries = 3},
     {{"PLMTools", "PLMClearMobileCal", 1}}},
    {"column tools are always disabled",
     {.calRows = 2},
     {{"PLMClearGridMenu", "PLMClearBothCol", 0},
      {"PLMClearGridMenu", "PLMClearMobileCol", 0},
      {"PLMClearGridMenu", "PLMClearOrgCol", 0}}},
    {"organiser menu: transfers by their queues, phone clears by the counts",
     {.mobileEntries = 2, .mobileContacts = 0, .calPending = 1, .openBand = "PLMOrganizerMenu"},
     {{"PLMOrganizerMenu", "PLMTransfer", -1, 1},
      {"PLMTransferMenu", "PLMTransferBoth", 0},
      {"PLMTransferMenu", "PLMTransferCal", 1},
      {"PLMTransferMenu", "PLMTransferCard", 0},
      {"PLMClearMobileMenu", "PLMClearMobileBoth", 0},
      {"PLMClearMobileMenu", "PLMClearMobileCal", 1},
      {"PLMClearMobileMenu", "PLMClearMobileCard", 0}}},
    {"organiser menu: both queues and both phone stores",
     {.saveTyp = 1, .mobileEntries = 2, .mobileContacts = 4, .calPending = 1, .cardPending = 1,
      .openBand = "PLMOrganizerMenu"},
     {{"PLMOrganizerMenu", "PLMTransfer", -1, 0},
      {"PLMTransferMenu", "PLMTransferBoth", 1},
      {"PLMClearMobileMenu", "PLMClearMobileBoth", 1}}},
    {"entry menu: edit follows the current calendar row's validity",
     {.calRows = 1, .validFlag = false, .openBand = "PLMEntryMenu"},
     {{"PLMEntryMenu", "PLMOpenEntry", 0}}},
    {"entry menu: edit disabled on an empty calendar grid, also in the contact view",
     {.view = 1, .cardRows = 2, .openBand = "PLMEntryMenu"},
     {{"PLMEntryMenu", "PLMOpenEntry", 0}}},
    {"extra menu: grid clears by the tables' rows",
     {.calRows = 0, .cardRows = 1, .openBand = "PLMExtraMenu"},
     {{"PLMClearWindowMenu", "PLMClearWindowBoth", 0},
      {"PLMClearWindowMenu", "PLMClearWindowCal", 0},
      {"PLMClearWindowMenu", "PLMClearWindowCard", 1}}},
};

class EnablingTest : public MainWindowTest {
protected:
    // Empties the table and fills it with count rows. The two add helpers are not told the table,
    // so a count above 0 belongs only with the calendar or contact grid table. For the queue the
    // function is called with 0 and just empties it.
    void rows(adodb::Recordset& table, int count, bool calendar, bool valid = true)
    {
        while (table.RecordCount() > 0) {
            // In ADO a deleted record stays current until the table is moved, so each pass goes to
            // the first remaining row before it deletes.
            table.MoveFirst();
            table.Delete();
            table.UpdateBatch();
        }
        for (int i = 0; i < count; ++i) {
            if (calendar) {
                addCalendarRow(i + 1, QStringLiteral("Entry %1").arg(i));
                // Written to the table's current row, which relies on addCalendarRow leaving the
                // new row current.
                table.Fields(QStringLiteral("ValidFlag")).setValue(vb::Variant(valid));
                table.Update();
            } else {
                addContactRow(QStringLiteral("Name %1").arg(i), QString(), QString(), QString());
            }
        }
    }
    // Brings tables, view and program flags into the state of one case, then runs a command so
    // that the tools are refreshed from it. Each field of State is applied each time, because the
    // window and the program state are shared by all cases of the test.
    void apply(const State& s)
    {
        auto& p = prog();
        rows(*p.CalendarGridRecordset, s.calRows, true, s.validFlag);
        rows(*p.ContactGridRecordset, s.cardRows, false);
        rows(*p.CalendarPendingRecordset, 0, true);
        for (int i = 0; i < s.calPending; ++i)
            queueCalendarChange();
        // The contact queue is emptied first, since the loop below adds to whatever is there and
        // cardPending is meant as the exact count.
        while (p.ContactPendingRecordset->RecordCount() > 0) {
            p.ContactPendingRecordset->MoveFirst();
            p.ContactPendingRecordset->Delete();
        }
        for (int i = 0; i < s.cardPending; ++i) {
            PLMADODB::vCardCreateNewRecord(*p.ContactPendingRecordset);
            p.ContactPendingRecordset->Update();
        }
        // The tables were emptied and refilled, so the grids are bound again before a view is
        // chosen.
        rebind();
        if (s.view == 0)
            w().vcalView_Click();
        else
            w().vcardView_click();
        // The flags are set before the command below, whose closing refresh has to see them.
        p.SaveTyp = s.saveTyp;
        p.Sync = s.sync;
        // Program flags hold -1 for true and 0 for false.
        p.OutlookAvailable = s.outlook ? -1 : 0;
        p.MobileInfoRead = s.mobileInfoRead ? -1 : 0;
        p.MobileEntryCount = s.mobileEntries;
        p.MobileContactCount = s.mobileContacts;
        // A command's end: the refresh every command runs.
        w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMClearOrgCol")));
        // Opening a band sets its tools once more, by rules that can differ from the refresh. In
        // the contact view with contacts, PLMOpenEntry is enabled after the refresh alone, but
        // disabled once PLMEntryMenu is opened over an empty calendar grid. The band is therefore
        // opened last.
        if (s.openBand) {
            EXPECT_TRUE(w().ActiveBar21.openBand(QString::fromLatin1(s.openBand)));
        }
    }
};

TEST_F(EnablingTest, ToolStatesFromProgramState)
{
    // The cases run one after another in the same window, so a tool left over from the previous
    // case also shows whether the refresh sets it in both directions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply(c.state);
        for (const Expect& e : c.tools) {
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(e.band), QLatin1String(e.key)).toStdString());
            forms::Tool& t = tool(e.band, e.key);
            // A negative value skips the check. The tool is still looked up, so a wrong band or
            // key does not go unnoticed.
            if (e.enabled >= 0) {
                EXPECT_EQ(t.Enabled(), e.enabled == 1);
            }
            if (e.visible >= 0) {
                EXPECT_EQ(t.Visible(), e.visible == 1);
            }
        }
        // Outside a command the four main-menu entries are enabled.
        for (const char* key : {"PLMOrganizer", "mnuEntry", "PLMExtra", "mnuHelp"})
            EXPECT_TRUE(tool("MainMenu", key).Enabled()) << key;
    }
}

// The band is added first, so the refusal cannot come from its being absent. The help menu then
// shows that other bands still open.
TEST_F(EnablingTest, CustomiseBandNeverOpens)
{
    w().ActiveBar21.AddBand(QStringLiteral("SysCustomize"), forms::BandRole::Menu);
    EXPECT_FALSE(w().ActiveBar21.openBand(QStringLiteral("SysCustomize")));
    EXPECT_TRUE(w().ActiveBar21.openBand(QStringLiteral("PLMHelpMenu")));
}

TEST_F(EnablingTest, MainMenuEndsEnabledWhateverTheCommandsDid)
{
    // Unpaired or failing commands cannot leave the main menu disabled.
    w().OnOffActiveBar(false);
    // Switched off twice and never on again. If the calls were counted, the single command below
    // would lift only one of them and the menu would stay disabled.
    w().OnOffActiveBar(false);
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMNewEntry")));
    for (const char* key : {"PLMOrganizer", "mnuEntry", "PLMExtra", "mnuHelp"})
        EXPECT_TRUE(tool("MainMenu", key).Enabled()) << key;
}

// Only a calendar change is queued here, so the save tool is off in the contact view and on again
// after the return to the calendar view. No command runs in between; the view switch alone has to
// set it.
TEST_F(EnablingTest, ViewSwitchSetsTheSaveTool)
{
    queueCalendarChange();
    w().vcardView_click();
    EXPECT_FALSE(tool("PLMTools", "PLMSave").Enabled());
    w().vcalView_Click();
    EXPECT_TRUE(tool("PLMTools", "PLMSave").Enabled());
}

} // namespace
