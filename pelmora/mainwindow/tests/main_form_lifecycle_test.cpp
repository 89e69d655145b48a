// The life of the main window: closes during a command, closes with queued
// changes, and the DDE link through which another instance closes it.

#include "main_window_fixture.h"

#include "platform/dde/testing/send_process.h"

namespace {

using LifecycleTest = MainWindowTest;

// Unload answers false under both choices, because the running ReadMobile still works with the
// window and its tables. The choice only decides what happens once the command has returned: with
// Yes the window is gone by the time click comes back, with No it is still loaded.
TEST_F(LifecycleTest, UserCloseDuringACommandAsksAndClosesAfterIt)
{
    struct Case {
        const char* name;
        int answer;
        bool closed;
    };
    for (const Case& c : {Case{"No keeps the window", msgbox::vbNo, false},
                          Case{"Yes closes after the command", msgbox::vbYes, true}}) {
        SCOPED_TRACE(c.name);
        // No stands before Yes, so the window is still loaded when the second case begins; the
        // reload serves an order in which a closing case comes earlier.
        if (!w().isLoaded())
            SetUp();
        ops.calls.clear();
        bool stillLoadedInside = false;
        bool tablesInside = false;
        // The recorder runs this body from inside ReadMobile, so the close arrives while the
        // command is still on the stack. The answer is set before Unload, because the box is
        // raised and answered within that call.
        ops.bodies[QStringLiteral("ReadMobile")] = [&] {
            expectBox(QStringLiteral("Close anyway?"), c.answer);
            EXPECT_FALSE(w().Unload(forms::vbFormControlMenu));
            stillLoadedInside = w().isLoaded();
            tablesInside = prog().CalendarGridRecordset != nullptr;
        };
        EXPECT_TRUE(click("PLMTools", "PLMReadMobile"));
        EXPECT_TRUE(stillLoadedInside);
        EXPECT_TRUE(tablesInside);
        EXPECT_EQ(w().isLoaded(), !c.closed);
        // The recorder stands in for both operations, so the test process goes on after
        // EndProgram.
        EXPECT_EQ(ops.calls.contains(QStringLiteral("UnloadOtherForms")), c.closed);
        EXPECT_EQ(ops.calls.contains(QStringLiteral("EndProgram")), c.closed);
        // Zero after both answers: no close is left waiting that a later command could carry out.
        EXPECT_EQ(prog().GlobalOutsideUnload, 0);
        // The body refers to locals of this round and must not outlive them.
        ops.bodies.clear();
    }
}

// Unlike a close by the user, this one has no answer prepared for it: Unload only refuses, and the
// window goes when SyncMain returns.
TEST_F(LifecycleTest, CloseByCodeDuringACommandWaitsForItsEnd)
{
    // Starts as false, so the test also fails if the command never reaches SyncMain.
    bool tablesAfterClose = false;
    ops.bodies[QStringLiteral("SyncMain")] = [&] {
        EXPECT_FALSE(w().Unload(forms::vbFormCode));
        // Minus one marks a close that waits for the end of the command.
        EXPECT_EQ(prog().GlobalOutsideUnload, -1);
        // The command goes on with its tables.
        tablesAfterClose = prog().CalendarGridRecordset != nullptr && w().isLoaded();
    };
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMAutoSync")));
    EXPECT_TRUE(tablesAfterClose);
    EXPECT_FALSE(w().isLoaded());
    EXPECT_TRUE(ops.calls.contains(QStringLiteral("EndProgram")));
}

TEST_F(LifecycleTest, CloseBeforeStartUpEndsIsRefusedSilently)
{
    // SetUp has already set this to -1; zero brings back the state before start-up ended. TearDown
    // sets it to -1 again, or its own Unload would be refused too.
    prog().GlobalCanBeUnload = 0;
    EXPECT_FALSE(w().Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(w().isLoaded());
    // The close is dropped, not put off: no mark stays behind for a later command to act on.
    EXPECT_EQ(prog().GlobalOutsideUnload, 0);
}

TEST_F(LifecycleTest, CloseWithQueuedChangesByAnswer)
{
    struct Case {
        const char* name;
        int answer;
        bool transfersSucceed;
        bool closed;
        // The recorded operations in their order, joined by commas; an empty string means that
        // none was called.
        const char* calls;
    };
    // With Yes both transfers run, although only a calendar change is queued, and TransfervCard
    // follows even when TransfervCal has failed. The calendar is read again in either case, while
    // logWriteFile appears only where the window really closes.
    const Case cases[] = {
        {"Cancel keeps the window", msgbox::vbCancel, true, false, ""},
        {"No closes and drops the queue", msgbox::vbNo, true, true, "logWriteFile"},
        {"Yes transfers, re-reads and closes", msgbox::vbYes, true, true,
         "TransfervCal,TransfervCard,vCalReadMobile,logWriteFile"},
        {"Yes with failed transfers keeps the window", msgbox::vbYes, false, false,
         "TransfervCal,TransfervCard,vCalReadMobile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases two and three close the window, so the third and fourth start with a fresh SetUp.
        // ops is a member of the fixture and lives on through it, which is why calls is cleared
        // for each case.
        if (!w().isLoaded())
            SetUp();
        // Must come after SetUp, which creates the tables anew and would drop the queued row.
        queueCalendarChange();
        ops.calls.clear();
        ops.transferResult = c.transfersSucceed;
        // A transfer that succeeds empties its list.
        ops.bodies[QStringLiteral("TransfervCal")] = [&] {
            auto& t = *prog().CalendarPendingRecordset;
            if (ops.transferResult)
                while (t.RecordCount() > 0) {
                    // Deleting leaves the position on a row that is gone, as in ADO, so each round
                    // goes back to the first remaining row. The loop ends because RecordCount
                    // falls by one each time.
                    t.MoveFirst();
                    t.Delete();
                    t.UpdateBatch();
                }
        };
        expectBox(QStringLiteral("Changes not yet transferred. Transfer now?"), c.answer);
        EXPECT_EQ(w().Unload(forms::vbFormControlMenu), c.closed);
        EXPECT_EQ(ops.calls.join(u','), QString::fromLatin1(c.calls));
        // Cancel never reaches a transfer, and a failed transfer skips the deleting body above, so
        // the one queued row must still be there in both cases.
        if (!c.closed) {
            EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 1);
            // A mark left at -1 would close the window at the end of the next command, as in
            // CloseByCodeDuringACommandWaitsForItsEnd; the click on PLMNewEntry below proves that
            // this does not happen.
            EXPECT_EQ(prog().GlobalOutsideUnload, 0);
            // The next command runs to its end and leaves the window open.
            ops.calls.clear();
            w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMNewEntry")));
            EXPECT_TRUE(w().isLoaded());
            // The row is taken out by hand so that the next case again starts with exactly one
            // queued change.
            prog().CalendarPendingRecordset->MoveFirst();
            prog().CalendarPendingRecordset->Delete();
            prog().CalendarPendingRecordset->UpdateBatch();
        }
    }
}

// Sends link commands from a real second process, so they come in from outside while this process
// handles them. The address is the window's AppTitle followed by the topic DDE; AppTitle differs
// for each test, so a command reaches this test's window and no other.
class DdeKillTest : public MainWindowTest {
protected:
    // Gives back the sender's status. Zero means that the link took the command, not that the
    // window closed: without the caller OL the status is 0 as well and the window stays.
    int sendKill()
    {
        return dde::testing::sendFromOtherProcess(testsupport::buildPath(QStringLiteral(PLM_DDE_SEND)), prog().AppTitle + QStringLiteral("|DDE"),
                                                  QStringLiteral("kill"));
    }
};

TEST_F(DdeKillTest, KillFromAnotherProcessClosesOnlyWithCallerOL)
{
    // Fatal, because without a listening link the statuses below would say nothing about how a
    // command is treated.
    ASSERT_TRUE(w().linkSource().isListening());
    EXPECT_EQ(sendKill(), 0);
    EXPECT_TRUE(w().isLoaded());

    // A command the link does not know gives 1, which shows that the 0 for kill is a real answer
    // and not the status of every message.
    EXPECT_EQ(dde::testing::sendFromOtherProcess(testsupport::buildPath(QStringLiteral(PLM_DDE_SEND)), prog().AppTitle + QStringLiteral("|DDE"),
                                                 QStringLiteral("FORMAT")),
              1);

    // The same command closes the window as soon as the caller is OL, so this value alone decides
    // between the two outcomes.
    prog().GlobalCommandCaller = QStringLiteral("OL");
    EXPECT_EQ(sendKill(), 0);
    EXPECT_FALSE(w().isLoaded());
    EXPECT_TRUE(ops.calls.contains(QStringLiteral("EndProgram")));
}

// The link takes the kill while ReadMobile is running and answers the sender at once, but the
// window and its tables last until the command returns. The sender therefore cannot tell from its
// status whether the window is already gone.
TEST_F(DdeKillTest, KillDuringACommandClosesAfterIt)
{
    prog().GlobalCommandCaller = QStringLiteral("OL");
    // Neither 0 nor 1, so a body that never ran cannot pass for an accepted command.
    int status = -1;
    bool loadedInside = false;
    ops.bodies[QStringLiteral("ReadMobile")] = [&] {
        status = sendKill();
        loadedInside = w().isLoaded() && prog().CalendarGridRecordset != nullptr;
    };
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMReadMobile")));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(loadedInside);
    EXPECT_FALSE(w().isLoaded());
}

using PhoneCommandsTest = MainWindowTest;

TEST_F(PhoneCommandsTest, ClearPhoneByAnswerAndResult)
{
    using D = MainOperations::DeleteAll;
    struct Case {
        const char* name;
        bool contacts;
        int answer;
        D result;
        int16_t saveTyp;
        const char* calls;
    };
    // DeleteMobFile needs three things together: contacts, the result Done and save mode 1. The
    // second case has Done and mode 1 but clears the calendar, so the snapshot stays; the last has
    // contacts and mode 1 but was stopped halfway, so it stays too.
    const Case cases[] = {
        {"calendar cancelled by the user", false, msgbox::vbCancel, D::Done, 1, ""},
        {"calendar done", false, msgbox::vbOK, D::Done, 1, "vCalDeleteAllMobileEntries"},
        {"contacts done, save mode 1 empties the snapshot", true, msgbox::vbOK, D::Done, 1,
         "vCardDeleteAllMobileEntries,DeleteMobFile"},
        {"contacts done, save mode 2 keeps it", true, msgbox::vbOK, D::Done, 2, "vCardDeleteAllMobileEntries"},
        {"contacts stopped in the progress window keep the snapshot", true, msgbox::vbOK, D::Cancelled, 1,
         "vCardDeleteAllMobileEntries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ops.calls.clear();
        // Without effect in the first case, where Cancel ends the handler before any deletion is
        // asked for.
        ops.deleteResult = c.result;
        prog().SaveTyp = c.saveTyp;
        expectBox(c.contacts ? QStringLiteral("All contacts will be deleted") : QStringLiteral("All calendar entries"),
                  c.answer);
        if (c.contacts)
            w().vCardClearMobile();
        else
            w().vCalClearMobile();
        EXPECT_EQ(ops.calls.join(u','), QString::fromLatin1(c.calls));
    }
}

TEST_F(PhoneCommandsTest, PhoneTest)
{
    // With phone access off the test of the phone still resets MobileInfoRead from -1 to 0, but
    // neither asks the phone nor opens the status window.
    prog().UseRLX = 0;
    prog().MobileInfoRead = -1;
    w().TestMobile_Click();
    EXPECT_FALSE(Status_Anzeige::instance().isLoaded());
    EXPECT_EQ(prog().MobileInfoRead, 0);
    EXPECT_FALSE(ops.calls.contains(QStringLiteral("RLXInfoAll")));

    // Now the phone is asked, and it answers because phoneAnswers is true by default. Maker and
    // model form the first line of the caption, with a carriage return before the result.
    prog().UseRLX = -1;
    prog().MobileManufacturer = QStringLiteral("Orvanta");
    prog().MobileModel = QStringLiteral("K62");
    w().TestMobile_Click();
    ASSERT_TRUE(Status_Anzeige::instance().isLoaded());
    EXPECT_EQ(Status_Anzeige::instance().Text.Caption(), QStringLiteral("Orvanta K62\rMobile OK"));
    // The phone test is over at this point, so the window offers OK to dismiss it and no button to
    // cancel.
    EXPECT_TRUE(Status_Anzeige::instance().OK.Visible());
    EXPECT_FALSE(Status_Anzeige::instance().Abbrechen.Visible());
    // The next command closes it.
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMNewEntry")));
    EXPECT_FALSE(Status_Anzeige::instance().isLoaded());
}

using DateFrameTest = MainWindowTest;

TEST_F(DateFrameTest, CancelRestoresTheWholeRange)
{
    auto& p = prog();
    const oledate::Date start = p.SyncWindowStart;
    const oledate::Date end = p.SyncWindowEnd;
    // Set before the frame opens, as this is the value that Cancel has to bring back.
    p.DateRange = 30;
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMCalendar")));
    w().StartDatePicker.setValue(oledate::DateSerial(2026, 11, 1));
    w().EndDatePicker.setValue(oledate::DateSerial(2027, 1, 15));
    // DateRange follows the pickers while the frame is still open: 30 days from 1 November to 1
    // December, 31 to 1 January and 14 to the 15th make 75. Cancel must therefore undo the length
    // as well as both ends.
    EXPECT_EQ(p.DateRange, 75);
    w().CalCommandCancel_Click();
    EXPECT_EQ(p.SyncWindowStart, start);
    EXPECT_EQ(p.SyncWindowEnd, end);
    EXPECT_EQ(p.DateRange, 30);
    EXPECT_FALSE(w().StartCalendarFrame.Visible());
}

// The start is the fixture's 1 December 2026. An end on 20 November lies before it and disables
// OK, an end on the same day is allowed, and a text that is no date disables it again.
TEST_F(DateFrameTest, OkButtonFollowsTheOrderOfTheDates)
{
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMCalendar")));
    w().EndDatePicker.setValue(oledate::DateSerial(2026, 11, 20));
    EXPECT_FALSE(w().CalCommandOK.Enabled());
    w().EndDatePicker.setValue(oledate::DateSerial(2026, 12, 1));
    EXPECT_TRUE(w().CalCommandOK.Enabled());
    w().EndDatePicker.setValue(QStringLiteral("no date"));
    EXPECT_FALSE(w().CalCommandOK.Enabled());
    w().CalCommandCancel_Click();
}

TEST_F(DateFrameTest, OkWithQueuedChangesAsksInTheUsersLanguage)
{
    auto& p = prog();
    // The state after an Outlook calendar of four entries was read, so that the new range gives a
    // reason to read again.
    p.PIMCalendarRead = -1;
    p.PIMCalendarCount = 4;
    queueCalendarChange();
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMCalendar")));
    w().EndDatePicker.setValue(oledate::DateSerial(2027, 1, 31));
    // Two questions come one after the other: first whether to use the new range, then what to do
    // with the queued change.
    expectBox(QStringLiteral("Synchronise with the new date range?"), msgbox::vbOK);
    expectBox(QStringLiteral("Changes not yet transferred. Transfer now?"), msgbox::vbNo);
    w().CalCommandOK_Click();
    // Answering No skips the transfers and goes straight on to reading Outlook. The list was not
    // cleared before, so it also shows that opening the frame carries out no operation.
    EXPECT_EQ(ops.calls.join(u','), QStringLiteral("vCalReadOutlook,EntryBackround"));
    // The picker gives a bare day; the end is moved to its last second so that entries on 31
    // January still fall inside.
    EXPECT_EQ(p.SyncWindowEnd, oledate::DateSerial(2027, 1, 31) + oledate::TimeSerial(23, 59, 59));
    EXPECT_EQ(p.CommandBusy, 0);
}

} // namespace

namespace {

class StartUpEndTest : public MainWindowTest {};

TEST_F(StartUpEndTest, PhoneReadsAtTheEndOfStartUpBySettings)
{
    struct Case {
        const char* name;
        int16_t useRLX;
        bool answers;
        int16_t readOnStart, readOnStartvCard;
        const char* calls;
    };
    // Phone access decides whether RLXInfoAll runs, its answer whether the reads may follow, and
    // the two settings which of them do. Only 1 chooses a read: the last case has 0 and 2, and
    // neither starts one. MobileEntriesPruefung closes the list in all four.
    const Case cases[] = {
        {"both reads", -1, true, 1, 1, "RLXInfoAll,vCalReadMobile,vCardReadMobile,MobileEntriesPruefung"},
        {"phone does not answer", -1, false, 1, 1, "RLXInfoAll,MobileEntriesPruefung"},
        {"phone access off", 0, true, 1, 1, "MobileEntriesPruefung"},
        {"reads not chosen", -1, true, 0, 2, "RLXInfoAll,MobileEntriesPruefung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& p = prog();
        // SetUp left start-up finished, so the flag goes back to 0 for each case; AppTimer_Timer
        // has to raise it to -1 itself, even when the phone is silent or switched off.
        p.GlobalCanBeUnload = 0;
        p.UseRLX = c.useRLX;
        p.ReadOnStart = c.readOnStart;
        p.ReadOnStartvCard = c.readOnStartvCard;
        ops.phoneAnswers = c.answers;
        ops.calls.clear();
        w().AppTimer_Timer();
        EXPECT_EQ(ops.calls.join(u','), QString::fromLatin1(c.calls));
        EXPECT_EQ(p.GlobalCanBeUnload, -1);
        EXPECT_EQ(p.ContactsViewFlag, 0);
        EXPECT_FALSE(Status_Anzeige::instance().isLoaded());
        EXPECT_TRUE(tool("PLMTools", "PLMReadMobile").Enabled());
        for (const char* key : {"PLMOrganizer", "mnuEntry", "PLMExtra", "mnuHelp"})
            EXPECT_TRUE(tool("MainMenu", key).Enabled()) << key;
    }
}

using LayoutTest = MainWindowTest;

TEST_F(LayoutTest, BothGridsShareOneRectangleAndSmallWindowsKeepTheirMinimum)
{
    w().Show();
    // The second size is narrow and the third very low, so the lower limits on the banner and the
    // subject column are tried in both directions.
    for (const auto& [width, height] : {std::pair{12000, 7500}, std::pair{3000, 2500}, std::pair{9000, 1500}}) {
        SCOPED_TRACE(width);
        w().Move(0, 0, width, height);
        w().PLMResize();
        EXPECT_EQ(prog().LayoutReady, -1);
        EXPECT_EQ(w().GridEXCard.Left(), w().GridEXCal.Left());
        EXPECT_EQ(w().GridEXCard.Top(), w().GridEXCal.Top());
        EXPECT_EQ(w().GridEXCard.Width(), w().GridEXCal.Width());
        EXPECT_EQ(w().GridEXCard.Height(), w().GridEXCal.Height());
        EXPECT_GE(w().Banner.Width(), 135);
        EXPECT_GE(w().GridEXCal.Columns(7).Width(), 800);
    }
}

TEST_F(LayoutTest, ProgressPanelReportsTheCountOfTheViewShown)
{
    prog().PIMCalendarCount = 12;
    prog().PIMContactCount = 7;
    w().SetProgressStatus(QStringLiteral("Outlook"), false);
    EXPECT_EQ(w().MOSStatusBar.Panels(QStringLiteral("ProgressIndicator")).Text(),
              QStringLiteral("Outlook Calendar entries read: 12 "));
    // Changing the view rewrites the panel by itself, with the count of contacts and without a new
    // call to SetProgressStatus.
    w().vcardView_click();
    EXPECT_EQ(w().MOSStatusBar.Panels(QStringLiteral("ProgressIndicator")).Text(),
              QStringLiteral("Outlook Contacts read: 7 "));
    // With true as the second argument the panel is emptied, whatever text is passed.
    w().SetProgressStatus(QStringLiteral("anything"), true);
    EXPECT_EQ(w().MOSStatusBar.Panels(QStringLiteral("ProgressIndicator")).Text(), QString());
}

// The panel is fitted to its text whenever the text, the font or the
// panel's width changed since the last fitting, also when the same text
// comes again.
TEST_F(LayoutTest, ProgressPanelFitsEachTextItShows)
{
    prog().OutlookAvailable = -1;
    auto& panel = w().MOSStatusBar.Panels(QStringLiteral("ProgressIndicator"));
    auto show = [&](int count) {
        prog().PIMCalendarCount = count;
        w().SetProgressStatus(QStringLiteral("Outlook"), false);
        return panel.Width();
    };
    // Hidden, as in a silent sync, the window fits the panel when it is shown.
    ASSERT_FALSE(w().Visible());
    // Ten digits set while the window is hidden; the width found after Show must equal the one
    // fitted for the same text later on screen.
    show(1234567890);
    w().Show();
    const int fittedOnShow = panel.Width();
    const int shortText = show(12);
    EXPECT_EQ(show(12), shortText);
    w().SetStatusBar(); // the panel back at its starting width
    ASSERT_NE(panel.Width(), shortText);
    // The text is the same as before and only the width was reset, so a fitting tied to changes of
    // text alone would leave the starting width.
    EXPECT_EQ(show(12), shortText);
    const int longText = show(1234567890);
    EXPECT_GT(longText, shortText);
    EXPECT_EQ(longText, fittedOnShow);
    EXPECT_EQ(show(12), shortText);
    // The panel already shows the text for 12, so the doubled font is the only difference and the
    // greater width must come from it.
    forms::Font larger = w().MOSStatusBar.Font();
    larger.Size *= 2;
    w().MOSStatusBar.setFont(larger);
    EXPECT_GT(show(12), shortText);
}

} // namespace

namespace {

using LinksTest = MainWindowTest;

TEST_F(LinksTest, SyncEngineRebindsAGridWithItsColumns)
{
    ASSERT_NE(prog().SyncViews, nullptr);
    // The table belongs to this test, and the grid is bound to that very object, as the comparison
    // with fresh.get() shows.
    auto fresh = std::make_shared<adodb::Recordset>();
    PLMADODB::InitCalendarRS(*fresh);
    prog().SyncViews->detachGrid(0);
    EXPECT_EQ(w().GridEXCal.DataSource(), nullptr);
    prog().SyncViews->bindGrid(0, *fresh);
    EXPECT_EQ(w().GridEXCal.DataSource(), fresh.get());
    EXPECT_EQ(w().GridEXCal.Columns(7).Caption(), QStringLiteral("Subject"));
    EXPECT_FALSE(w().GridEXCal.Columns(9).Visible());
    // Lets go of the table before it is destroyed at the end of the test, since TearDown still
    // unloads the window afterwards.
    prog().SyncViews->detachGrid(0);
}

} // namespace
