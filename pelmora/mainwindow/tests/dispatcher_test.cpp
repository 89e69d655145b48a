// The command dispatcher: every tool key runs its operation in the command
// frame, a second command while one runs is turned away, and the busy state
// always ends.

#include "main_window_fixture.h"

#include "pelmora/mainwindow/tool_command_table.h"
#include "platform/errors/vberror.h"

#include <QRegularExpression>

namespace {

using DispatcherTest = MainWindowTest;

// One row of the expected command table. Its place counts as well as its content, because the test
// compares it with ToolCommandTable index by index.
struct KeyCase {
    const char* key;
    const char* operation; // recorded name; empty: the window's own procedure
};

// Every key of the table with the operation it must run.
const KeyCase keyCases[] = {
    {"PLMReadOrganizer", "ReadOrganizer"},
    {"PLMReadOrganizerBoth", "ReadOrganizerBoth"},
    {"PLMReadOrganizerCal", "ReadOrganizerCal"},
    {"PLMReadOrganizerCard", "ReadOrganizerCard"},
    {"PLMReadMobile", "ReadMobile"},
    {"PLMReadMobileBoth", "ReadMobileBoth"},
    {"PLMReadMobileCal", "ReadMobileCal"},
    {"PLMReadMobileCard", "ReadMobileCard"},
    {"PLMTransferBoth", "TransferBoth"},
    {"PLMTransferCal", "TransferCal"},
    {"PLMTransferCard", "TransferCard"},
    {"PLMClear", "ClearGrid"},
    {"PLMClearWindowBoth", "ClearGridBoth"},
    {"PLMClearWindowCal", "ClearGridCal"},
    {"PLMClearWindowCard", "ClearGridCard"},
    {"PLMSwitchView", ""},
    {"PLMClearOrgCol", ""},
    {"PLMClearMobile", "ClearMobile"},
    {"PLMClearMobileBoth", "ClearMobileBoth"},
    {"PLMClearMobileCal", "ClearMobileCal"},
    {"PLMClearMobileCard", "ClearMobileCard"},
    {"PLMFindEntry", "GridexFindInColStart"},
    {"PLMSearch", "GridExFindStart"},
    {"PLMSort", "SortGridEX"},
    {"PLMCalendar", ""},
    {"PLMHelp", "CallHelp"},
    {"PLMAbout", "ShowAbout"},
    {"PLMComSettings", "ShowOptions"},
    {"PLMTestMobile", "RLXInfoAll"},
    {"PLMNewEntry", "NewEntry"},
    {"PLMOpenEntry", "OpenEntry"},
    {"PLMDeleteEntry", "DeleteEntry"},
    {"PLMEnd", "logWriteFile"},
    {"PLMLog", "ShowLog"},
    {"PLMSave", "TransfertoMobile"},
    {"PLMAutoSync", "SyncMain"},
    {"vCalView", ""},
    {"vCardView", ""},
};

TEST_F(DispatcherTest, EveryKeyRunsItsOperationInsideTheCommandFrame)
{
    // An assertion and not an expectation, because the loop below indexes keyCases by the size of
    // ToolCommandTable and would read past its end if that table were longer.
    ASSERT_EQ(std::size(keyCases), ToolCommandTable.size());
    prog().UseRLX = -1;
    for (std::size_t i = 0; i < ToolCommandTable.size(); ++i) {
        const KeyCase& c = keyCases[i];
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(ToolCommandTable[i].key, c.key);
        // Cleared for each key, so that an operation recorded for an earlier key cannot satisfy
        // the check of this one.
        ops.calls.clear();
        if (QLatin1String(c.key) == QLatin1String("PLMEnd"))
            continue; // closes the window: its own test below
        bool busyInside = false;
        bool menuOffInside = false;
        const QString op = QString::fromLatin1(c.operation);
        // The body runs at the moment the operation is called, so it sees the state in the middle
        // of the command: the busy flag set and the main menu off. Both flags start false, so an
        // operation that is not called fails the checks too.
        if (!op.isEmpty())
            ops.bodies[op] = [&] {
                busyInside = prog().CommandBusy != 0;
                menuOffInside = !tool("MainMenu", "mnuEntry").Enabled();
            };
        w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QString::fromLatin1(c.key)));
        if (!op.isEmpty()) {
            EXPECT_TRUE(ops.calls.contains(op)) << ops.calls.join(u',').toStdString();
            EXPECT_TRUE(busyInside);
            EXPECT_TRUE(menuOffInside);
        }
        // The body refers to locals of this pass, so it has to be gone before they end and the
        // next key is clicked.
        ops.bodies.clear();
        Status_Anzeige::instance().Quit();
        // The recorded ShowOptions opens no dialog and leaves OptionsOpen at 0, so the command has
        // to end at once like the others. OptionsDialogOpenKeepsTheCommandUntilItUnloads covers
        // the other case.
        if (QLatin1String(c.key) == QLatin1String("PLMComSettings")) {
            EXPECT_EQ(prog().OptionsOpen, 0);
        }
        EXPECT_EQ(prog().CommandBusy, 0);
        EXPECT_TRUE(tool("MainMenu", "mnuEntry").Enabled());
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// The keys whose procedure is the window's own: each shows its effect once
// the command has ended, in this order (the views change in between).
TEST_F(DispatcherTest, WindowsOwnKeysShowTheirEffect)
{
    // A key and the condition that has to hold right after its click has returned.
    struct Case {
        const char* key;
        std::function<bool()> done;
    };
    // The cases build on each other. The first switch changes only the calendar grid's View to 1.
    // After vCardView the same key changes the contact grid's View, while the calendar grid keeps
    // its 1. The last case relies on that 1 still being there, so reordering the rows breaks the
    // expected values.
    const Case cases[] = {
        {"PLMSwitchView", [] { return w().GridEXCal.View() == 1 && w().GridEXCard.View() == 0; }},
        {"PLMCalendar", [] { return w().StartCalendarFrame.Visible(); }},
        {"vCardView", [] { return prog().ContactsViewFlag == 1 && w().GridEXCard.Visible() && !w().GridEXCal.Visible(); }},
        {"PLMSwitchView", [] { return w().GridEXCard.View() == 1 && w().GridEXCal.View() == 1; }},
        {"vCalView", [] { return prog().ContactsViewFlag == 0 && w().GridEXCal.Visible(); }},
        // No operation: the frame alone runs, the window stays as it was.
        {"PLMClearOrgCol", [] { return prog().ContactsViewFlag == 0 && w().GridEXCal.View() == 1; }},
    };
    w().Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ops.calls.clear();
        w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QString::fromLatin1(c.key)));
        EXPECT_TRUE(c.done());
        // Only operations whose names begin with one of these words are ruled out; another
        // recorded call does not fail the case.
        EXPECT_TRUE(ops.calls.filter(QRegularExpression(QStringLiteral("^(Read|Transfer|Clear|New|Open|Delete)"))).isEmpty())
            << ops.calls.join(u',').toStdString();
        EXPECT_EQ(prog().CommandBusy, 0);
        // PLMCalendar leaves the date frame open, and it is cancelled here so that the next case
        // starts without it.
        if (w().StartCalendarFrame.Visible())
            w().CalCommandCancel_Click();
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// The whole list is compared, so the test fixes the order as well: the log is written before the
// program ends, and no other operation is recorded.
TEST_F(DispatcherTest, EndClosesTheWindowAndEndsTheProgram)
{
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMEnd")));
    EXPECT_FALSE(w().isLoaded());
    EXPECT_EQ(ops.calls, (QStringList{QStringLiteral("logWriteFile"), QStringLiteral("EndProgram")}));
}

// The scripted answer is Cancel. The window has to stay loaded, the queued change has to stay in
// its table, and the busy flag has to be released although the command did not go through.
TEST_F(DispatcherTest, EndAsksAboutQueuedChangesAndCancelKeepsTheProgram)
{
    queueCalendarChange();
    expectBox(QStringLiteral("Changes not yet transferred"), msgbox::vbCancel);
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMEnd")));
    EXPECT_TRUE(w().isLoaded());
    EXPECT_FALSE(ops.calls.contains(QStringLiteral("EndProgram")));
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 1);
    EXPECT_EQ(prog().CommandBusy, 0);
}

// The first three keys are absent from keyCases, while PLMClearOrgCol is listed there without an
// operation. Both kinds have to pass through the command frame, record nothing and leave the main
// menu enabled.
TEST_F(DispatcherTest, UnknownKeysStillRunTheFrame)
{
    for (const char* key : {"PLMTransfer", "PLMClearWindow", "miSeparator", "PLMClearOrgCol"}) {
        SCOPED_TRACE(key);
        forms::Tool& t = w().ActiveBar21.Tools(QString::fromLatin1(key));
        ops.calls.clear();
        w().ActiveBar21_ToolClick(t);
        EXPECT_TRUE(ops.calls.isEmpty());
        EXPECT_EQ(prog().CommandBusy, 0);
        EXPECT_TRUE(tool("MainMenu", "PLMOrganizer").Enabled());
    }
}

// The whole key is compared with its letter case: a lower-case spelling gives None, and so does a
// longer key that merely begins with a known one.
TEST_F(DispatcherTest, KeysCompareExactly)
{
    EXPECT_EQ(toolCommand(QStringLiteral("PLMClear")), ToolCommand::ClearGrid);
    EXPECT_EQ(toolCommand(QStringLiteral("plmclear")), ToolCommand::None);
    EXPECT_EQ(toolCommand(QStringLiteral("PLMClearGrids")), ToolCommand::None);
}

// The second click is made from inside the first command's operation, which puts it exactly where
// the busy flag is set. The checks inside the body show that the refusal does not end the running
// command, and those after it show that the first command still ends normally.
TEST_F(DispatcherTest, SecondCommandWhileOneRunsIsTurnedAway)
{
    addCalendarRow(3, QStringLiteral("Dentist"));
    rebind();
    // The running command has the progress window open and the user clicks
    // another tool while its events are served.
    ops.bodies[QStringLiteral("ReadMobile")] = [&] {
        Status_Anzeige::instance().Start(QStringLiteral("Pelmora"), &w(), 0);
        // The click itself counts as delivered even though its command is refused. The refusal
        // shows only in the call list below, which lacks NewEntry.
        EXPECT_TRUE(click("PLMTools", "PLMNewEntry"));
        // A refused command must not run the closing steps of the frame, or it would take away the
        // progress window, the busy flag and the disabled menu of the command still running.
        EXPECT_TRUE(Status_Anzeige::instance().isLoaded());
        EXPECT_EQ(prog().CommandBusy, -1);
        EXPECT_FALSE(tool("MainMenu", "PLMOrganizer").Enabled());
        Status_Anzeige::instance().Quit();
    };
    EXPECT_TRUE(click("PLMTools", "PLMReadMobile"));
    EXPECT_EQ(ops.calls, QStringList{QStringLiteral("ReadMobile")});
    EXPECT_EQ(prog().CommandBusy, 0);
    EXPECT_TRUE(tool("MainMenu", "PLMOrganizer").Enabled());
}

TEST_F(DispatcherTest, RefusedClickLeavesAnOpenDateFrameAlone)
{
    prog().SyncWindowStart = oledate::DateSerial(2026, 12, 1);
    ops.bodies[QStringLiteral("ReadMobile")] = [&] {
        w().PLMCalendar_Click();
        // Inside a lambda a failed ASSERT leaves only the lambda; the rest of the test goes on.
        ASSERT_TRUE(w().StartCalendarFrame.Visible());
        w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMSort")));
        EXPECT_TRUE(w().StartCalendarFrame.Visible());
        // The frame is closed before the running command ends, so it does not stay open beyond the
        // body.
        w().CalCommandCancel_Click();
    };
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMReadMobile")));
    EXPECT_EQ(ops.calls, QStringList{QStringLiteral("ReadMobile")});
}

TEST_F(DispatcherTest, BusyStateEndsAfterAFailureAndWhenOptionsDialogIsGone)
{
    struct Case {
        const char* name;
        const char* key;
        const char* operation;
        std::function<void()> body;
        // How many error reports the click may leave behind.
        std::size_t reports;
    };
    // Error 5 has to be reported once and error 364 not at all. In the last case the options
    // command is ended from inside ShowOptions, so the frame's own ending comes second and must do
    // no harm.
    const Case cases[] = {
        {"operation raises", "PLMReadMobile", "ReadMobile", [] { vb::Raise(5); }, 1},
        {"form unloaded (364) is not reported", "PLMNewEntry", "NewEntry", [] { vb::Raise(364); }, 0},
        {"options dialog never opened", "PLMComSettings", "ShowOptions", [] {}, 0},
        {"options dialog ended the command", "PLMComSettings", "ShowOptions",
         [] { Main_Form::instance().endOptionsCommand(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports accumulate, so they are emptied for each case; otherwise the one from the first
        // case would be counted in the second.
        ErrorsCode::clearReports();
        ops.bodies[QString::fromLatin1(c.operation)] = c.body;
        w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QString::fromLatin1(c.key)));
        EXPECT_EQ(prog().CommandBusy, 0);
        EXPECT_EQ(prog().EntryToolBusy, 0);
        for (const char* key : {"PLMOrganizer", "mnuEntry", "PLMExtra", "mnuHelp"})
            EXPECT_TRUE(tool("MainMenu", key).Enabled()) << key;
        EXPECT_EQ(ErrorsCode::reports().size(), c.reports);
        ops.bodies.clear();
    }
    ErrorsCode::clearReports();
}

// Setting OptionsOpen to -1 stands for a dialog that is still open when ShowOptions returns.
// ToolClick then returns with the command still busy, and only endOptionsCommand() releases it.
TEST_F(DispatcherTest, OptionsDialogOpenKeepsTheCommandUntilItUnloads)
{
    ops.bodies[QStringLiteral("ShowOptions")] = [] { prog().OptionsOpen = -1; };
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMComSettings")));
    EXPECT_EQ(prog().CommandBusy, -1);
    EXPECT_FALSE(tool("MainMenu", "PLMExtra").Enabled());
    // The flag is reset before the command is ended, as for a dialog that is already closed.
    prog().OptionsOpen = 0;
    w().endOptionsCommand();
    EXPECT_EQ(prog().CommandBusy, 0);
    EXPECT_TRUE(tool("MainMenu", "PLMExtra").Enabled());
}

// A failure must not block what follows: after the reported error a second command has to reach
// its operation.
TEST_F(DispatcherTest, ReportedFailureLeavesTheProgramReady)
{
    ops.bodies[QStringLiteral("ReadMobile")] = [] { vb::Raise(5); };
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMReadMobile")));
    // Asserted because front() on an empty list is undefined.
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    // The report carries the name of the click handler, where the error is caught, and not that of
    // the operation that raised it.
    EXPECT_EQ(ErrorsCode::reports().front().proc, QStringLiteral("ActiveBar21_ToolClick"));
    EXPECT_EQ(prog().CommandBusy, 0);
    ops.bodies.clear();
    ops.calls.clear();
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMNewEntry")));
    EXPECT_EQ(ops.calls, QStringList{QStringLiteral("NewEntry")});
    ErrorsCode::clearReports();
}

TEST_F(DispatcherTest, CurrentRowBeyondTheTableMovesToTheLastRow)
{
    addCalendarRow(3, QStringLiteral("One"));
    addCalendarRow(4, QStringLiteral("Two"));
    rebind();
    // MoveLast followed by MoveNext leaves the table at its end with no current row, although it
    // holds two.
    prog().CalendarGridRecordset->MoveLast();
    prog().CalendarGridRecordset->MoveNext(); // past the end
    // Starts at a value that is no row, so the check also fails when the operation is never
    // called. The row is read inside the operation, which proves that it was corrected before the
    // operation ran.
    int rowSeen = -1;
    ops.bodies[QStringLiteral("OpenEntry")] = [&] { rowSeen = w().GridEXCal.Row(); };
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMOpenEntry")));
    EXPECT_EQ(rowSeen, 2);
}

// Key 13 is Enter and 27 is Escape. Enter searches only when the grid has rows and the combo has a
// text; Escape empties the text.
TEST_F(DispatcherTest, SearchComboRunsTheSearchByItsRules)
{
    forms::Tool& combo = tool("PLMTools", "PLMSearch");
    combo.setText(QStringLiteral("Dent"));
    w().ActiveBar21_SearchKey(combo, 13, 0);
    EXPECT_TRUE(ops.calls.isEmpty()); // no rows yet
    addCalendarRow(3, QStringLiteral("Dentist"));
    rebind();
    // The text is not set again, so the Enter refused above must have left it in the combo.
    w().ActiveBar21_SearchKey(combo, 13, 0);
    EXPECT_EQ(ops.searched, QStringLiteral("Dent"));
    w().ActiveBar21_SearchKey(combo, 27, 0);
    EXPECT_EQ(combo.Text(), QString());
    ops.calls.clear();
    // The rows are still there, so this time it is the empty text that stops the search.
    w().ActiveBar21_SearchKey(combo, 13, 0);
    EXPECT_TRUE(ops.calls.isEmpty());
}

} // namespace
