// OK of the options dialog: the port, the switch to immediate transfer with
// queued changes, the spare places, the contact folder, the language, the
// main window's tools and font, and the port-list warning.

#include "pelmora/options/tests/options_fixture.h"
#include "platform/forms/testing/driver.h"
#include "platform/registry/key.h"
#include "platform/rlx/rlx.h"

#include <QTimer>

namespace {

// Adds a live file-store object to the state, so that a test can see from the pointer whether OK
// let go of it.
class OptionsApply : public OptionsFixture {
protected:
    // A file-store reference that OK may release.
    void holdFileStore()
    {
        // The object comes from the phone server that SetUp registered. The check matters because
        // a pointer that was null from the start would look like a released one.
        prog().RLXFileStore = com::CreateObject<rlx::IRLXFileStore>(rlx::CLSID_RLXFileStore);
        ASSERT_TRUE(prog().RLXFileStore);
    }
};

// Runs OK with stored ports that are in the list (COM1, COM3), differ from it in letter case, or
// are missing from it. Two results must agree in each case: the port afterwards and whether the
// file store was released.
TEST_F(OptionsApply, PortIsReplacedOnlyByAnotherListedPort)
{
    struct Case {
        const char* name;
        const char* stored;
        // Position 0 is COM1 and position 1 is COM3.
        int choose; // list position chosen by the user, -1: none
        const char* portAfter;
        bool storeReleased;
    };
    const Case cases[] = {
        {"same port in other letters", "com3", -1, "com3", false},
        {"another listed port", "COM3", 0, "COM1", true},
        {"a port the list does not hold: the list's first is shown, the stored one kept", "COM7", -1, "COM7", false},
        {"a port the list does not hold, another chosen", "COM7", 1, "COM3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().PORT = QString::fromLatin1(c.stored);
        holdFileStore();
        Einstellungen& d = dialog();
        // COM7 is not in the list, so the dialog shows the first port without the user having
        // chosen it. OK has to tell this display from a real choice.
        if (QString::fromLatin1(c.stored) == QLatin1String("COM7")) {
            EXPECT_EQ(d.cboPort.ListIndex(), 0);
            EXPECT_EQ(d.cboPort.Text(), "COM1");
        }
        if (c.choose >= 0)
            d.cboPort.setListIndex(c.choose);
        d.cmdOK_Click();
        EXPECT_EQ(prog().PORT, QString::fromLatin1(c.portAfter));
        // The store is expected to go exactly when the port changes; "com3" against COM3 counts as
        // the same port and keeps its stored spelling.
        EXPECT_EQ(prog().RLXFileStore == nullptr, c.storeReleased);
    }
}

// A user opens the options, perhaps picks a port with the keys, changes the
// spare places and presses OK: the registry keeps a stored port the PC does
// not list today (an adapter unplugged) unless another one was picked.
TEST_F(OptionsApply, OkKeepsAStoredPortTheListDoesNotHoldUnlessAnotherIsPicked)
{
    struct Case {
        const char* name;
        const char* stored;
        int downKeys; // presses of Down in the port list
        const char* saved;
    };
    // With COM7 stored the list starts at COM1. One key leads to COM3; going away and back ends at
    // COM1 again, and this now counts as a choice and is saved, unlike the untouched list.
    const Case cases[] = {
        {"not listed, untouched", "COM7", 0, "COM7"},
        {"not listed, the next port picked", "COM7", 1, "COM3"},
        {"not listed, picked away and back", "COM7", 2, "COM1"},
        {"listed, untouched", "COM3", 0, "COM3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().PORT = QString::fromLatin1(c.stored);
        Einstellungen& d = Einstellungen::instance();
        // The user's actions are set up before ShowModal, because that call returns only after the
        // dialog has closed.
        const auto user = forms::drive::whenShownModally([&d]() -> forms::Form& { return d; }, [&] {
            EXPECT_EQ(d.cboPort.Text(), QString::fromLatin1(c.stored) == u"COM7" ? "COM1" : c.stored);
            // With two presses the second one is Up, so the selection goes from COM1 to COM3 and
            // back to COM1.
            for (int i = 0; i < c.downKeys; ++i)
                forms::drive::pressKey(d.cboPort, forms::keyCodeFromQt(c.downKeys == 2 && i == 1 ? Qt::Key_Up
                                                                                                  : Qt::Key_Down));
            d.Puffer_Anzahl.setText(QStringLiteral("3"));
            forms::drive::mouseClick(d.cmdok);
        });
        d.ShowModal(nullptr);
        // The OK click must have closed and unloaded the dialog before the saved values are read.
        ASSERT_FALSE(d.isLoaded());
        // Reads the registry itself instead of prog().PORT, so the check covers what was saved and
        // not just the state in memory.
        const registry::Key suite(registry::HKEY_LOCAL_MACHINE, registry::suiteKey(), registry::KEY_QUERY_VALUE);
        EXPECT_EQ(suite.text(QStringLiteral("PORT"), 256).value_or(QStringLiteral("<none>")),
                  QString::fromLatin1(c.saved));
        // Shows that OK took over the typed value as well. The reset to 4 lets the next case start
        // from a number that differs from the typed 3.
        EXPECT_EQ(prog().freeMobileEntries, 3);
        prog().freeMobileEntries = 4;
    }
}

// SaveTyp 2 queues changes and 1 transfers them at once. The question is expected only when the
// mode goes from 2 to 1 and at least one list holds a row; either answer switches the mode.
TEST_F(OptionsApply, SwitchToImmediateTransferWithQueuedChanges)
{
    struct Case {
        const char* name;
        int16_t saveTyp;
        bool calendarQueued, contactQueued;
        int answer; // 0: no question expected
        QStringList transfers;
        int16_t saveTypAfter;
        bool stillQueued;
    };
    const QString cal = QStringLiteral("TransfervCal");
    const QString card = QStringLiteral("TransfervCard");
    // Yes runs both transfers even if just one list has rows: the first case queues a contact and
    // still expects the calendar call, ahead of the contact call.
    const Case cases[] = {
        {"contacts queued, Yes carries out both lists", 2, false, true, msgbox::vbYes, {cal, card}, 1, true},
        {"calendar queued, No switches and keeps the queue", 2, true, false, msgbox::vbNo, {}, 1, true},
        {"nothing queued: no question", 2, false, false, 0, {}, 1, false},
        {"already immediate: no question", 1, true, true, 0, {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().SaveTyp = c.saveTyp;
        // New tables for each case, since rows queued by the case before would otherwise still
        // count.
        prog().CalendarPendingRecordset = pendingTable();
        prog().ContactPendingRecordset = pendingTable();
        if (c.calendarQueued)
            queue(*prog().CalendarPendingRecordset);
        if (c.contactQueued)
            queue(*prog().ContactPendingRecordset);
        transfers.calls.clear();
        main.visible.clear();
        outlook.listed = false; // keep the folder step out of this case
        Einstellungen& d = dialog();
        d.saveNow.setValue(true);
        if (c.answer)
            expectBox(QStringLiteral("Changes not yet transferred. Transfer now?"), c.answer);
        d.cmdOK_Click();
        // Zero pending means that the announced question really came up.
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(transfers.calls, c.transfers);
        EXPECT_EQ(prog().SaveTyp, c.saveTypAfter);
        // The recording transfers leave the tables alone, so the row of the Yes case is still
        // there: 0 + 1 = 1.
        const int queued = prog().CalendarPendingRecordset->RecordCount() + prog().ContactPendingRecordset->RecordCount();
        EXPECT_EQ(queued > 0, c.stillQueued);
        // The Save tool stays offered while the mode stays queued.
        EXPECT_EQ(main.visible.value(QStringLiteral("PLMTools.PLMSave")), c.saveTypAfter == 2);
    }
}

// The most entries allowed are the capacity less the spare places: 100 - 6 = 94. "2.6" is rounded
// to 3, while a negative or non-numeric spare text leaves the old 4 and 96 in place.
TEST_F(OptionsApply, SparePlacesAndCountsFromTheirTexts)
{
    struct Case {
        const char* name;
        const char* spare;
        const char* next;
        int16_t freeAfter, maxAfter, nextAfter;
    };
    const Case cases[] = {
        {"numbers", "6", "2.6", 6, 94, 3},
        {"negative spare and zero count", "-1", "0", 4, 96, 0},
        {"no numbers", "x", "y", 4, 96, 0}, // the count rule already made "y" into "0"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set again because an accepted OK changes them.
        prog().freeMobileEntries = 4;
        prog().GlobalMaxMobileEntries = 96;
        Einstellungen& d = dialog();
        d.Puffer_Anzahl.setText(QString::fromLatin1(c.spare));
        d.nächsten_anzahl.setText(QString::fromLatin1(c.next));
        d.cmdOK_Click();
        EXPECT_EQ(prog().freeMobileEntries, c.freeAfter);
        EXPECT_EQ(prog().GlobalMaxMobileEntries, c.maxAfter);
        EXPECT_EQ(prog().SyncnaechstenAnzahl, c.nextAfter);
    }
}

// With 98 entries and 4 spare places the limit of 96 is too low. After the box the spare places
// become 100 - 98 = 2 and the limit 98.
TEST_F(OptionsApply, TooFewPlacesLeftLowersTheSparePlaces)
{
    prog().MobileEntryCount = 98;
    Einstellungen& d = dialog();
    expectBox(QStringLiteral("The number of spare mobile entries"));
    d.cmdOK_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(prog().freeMobileEntries, 2);
    EXPECT_EQ(prog().GlobalMaxMobileEntries, 98);
}

// More entries than places: the spare places never go below none, and the
// user who declines the reset keeps them.
TEST_F(OptionsApply, SparePlacesResetOnlyWhenAcceptedAndNeverBelowNone)
{
    struct Case {
        const char* name;
        int16_t entries;
        int answer;
        int16_t freeAfter, maxAfter;
    };
    // For 105 entries the difference is 100 - 105 = -5, which is held at 0, so the limit becomes
    // the full capacity of 100. When declined, 4 and 96 stay although 98 entries exist.
    const Case cases[] = {
        {"more entries than places", 105, msgbox::vbYes, 0, 100},
        {"declined", 98, msgbox::vbNo, 4, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().MobileEntryCount = c.entries;
        prog().freeMobileEntries = 4;
        prog().GlobalMaxMobileEntries = 96;
        Einstellungen& d = dialog();
        d.Puffer_Anzahl.setText(QStringLiteral("4"));
        expectBox(QStringLiteral("The number of spare mobile entries"), c.answer);
        d.cmdOK_Click();
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(prog().freeMobileEntries, c.freeAfter);
        EXPECT_EQ(prog().GlobalMaxMobileEntries, c.maxAfter);
    }
}

// Auto-sync is visible when Sync is on, Save when SaveTyp is 2. Both auto-sync entries are
// disabled in queued mode; in immediate mode the menu entry is enabled, while the toolbar one also
// depends on whether the phone was read.
TEST_F(OptionsApply, MainWindowToolsFollowSyncAndTransferMode)
{
    struct Case {
        const char* name;
        int16_t sync, saveTyp, infoRead;
        bool autoVisible, saveVisible, toolEnabled, menuEnabled;
    };
    const Case cases[] = {
        {"sync, immediate, phone read", 1, 1, -1, true, false, true, true},
        {"sync, immediate, no phone: the tool keeps its state from the sync rule", 1, 1, 0, true, false, false, true},
        {"sync, queued", 1, 2, -1, true, true, false, false},
        {"no sync, immediate", 0, 1, -1, false, false, true, true},
        {"no sync, queued", 0, 2, 0, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().Sync = c.sync;
        prog().SaveTyp = c.saveTyp;
        prog().MobileInfoRead = c.infoRead;
        // Emptied so that the values checked below come from this case's OK.
        main.visible.clear();
        main.enabled.clear();
        dialog().cmdOK_Click();
        EXPECT_EQ(main.visible.value(QStringLiteral("PLMTools.PLMAutoSync")), c.autoVisible);
        EXPECT_EQ(main.visible.value(QStringLiteral("PLMOrganizerMenu.PLMAutoSync")), c.autoVisible);
        EXPECT_EQ(main.visible.value(QStringLiteral("PLMTools.PLMSave")), c.saveVisible);
        EXPECT_EQ(main.enabled.value(QStringLiteral("PLMTools.PLMAutoSync")), c.toolEnabled);
        EXPECT_EQ(main.enabled.value(QStringLiteral("PLMOrganizerMenu.PLMAutoSync")), c.menuEnabled);
    }
}

// Two rounds of OK build on each other: the first binds a folder, the second fails to bind another
// and must leave the first one in use.
TEST_F(OptionsApply, ContactFolderIsBoundAtEveryOk)
{
    Einstellungen& d = dialog();
    // Position 1 of the fake's folders is "Club" with the id E-2, the values expected below.
    d.FolderComboBox.setListIndex(1);
    // One queued contact is enough to bring up the transfer question at the folder change.
    queue(*prog().ContactPendingRecordset);
    expectBox(QStringLiteral("Transfer now?"), msgbox::vbYes);
    d.cmdOK_Click();
    EXPECT_EQ(transfers.calls, QStringList{QStringLiteral("TransfertoMobile")});
    EXPECT_EQ(prog().FolderName, "Club");
    EXPECT_EQ(prog().FolderEntryID, "E-2");
    EXPECT_TRUE(main.calls.contains(QStringLiteral("ReadOrganizerCard")));

    // A failing bind keeps the folder in use; its values are stored.
    outlook.bindFails = true;
    // The queued row is still in the table, as the recorded transfer does not remove it, so the
    // question comes up a second time.
    main.calls.clear();
    Einstellungen& again = dialog();
    again.FolderComboBox.setListIndex(2);
    expectBox(QStringLiteral("Transfer now?"), msgbox::vbNo);
    // The error raised by the fake must stay out of the error reports, or TearDown fails the test.
    again.cmdOK_Click();
    EXPECT_EQ(prog().FolderParent, "Personal Folders");
    EXPECT_EQ(prog().FolderName, "Club");
}

// Each case counts the language reloads asked of the main window; the part after the loop does the
// same for the font.
TEST_F(OptionsApply, LanguageAndFontTakeEffectOnlyWhenChanged)
{
    struct Case {
        const char* name;
        const char* stored;
        const char* chosen; // option clicked, empty: none
        const char* after;
        bool reloads;
    };
    // "0c0a" matches no row because codes are compared exactly, so OK stores 0809 and the language
    // is loaded again.
    const Case cases[] = {
        {"unchanged", "0407", "", "0407", false},
        {"a flag chosen", "0407", "fra_image", "040C", true},
        {"a code of no option becomes English", "0c0a", "", "0809", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().Sprache = QString::fromLatin1(c.stored);
        main.calls.clear();
        Einstellungen& d = dialog();
        // An empty text starts with the terminating zero, so no flag is clicked.
        if (*c.chosen)
            d.languageImage(QString::fromLatin1(c.chosen)).Click();
        d.cmdOK_Click();
        EXPECT_EQ(prog().Sprache, QString::fromLatin1(c.after));
        // filter looks for a part of the entry, which is needed because the recorded call also
        // carries the library path.
        EXPECT_EQ(main.calls.filter(QStringLiteral("SetLanguage")).size(), c.reloads ? 1 : 0);
        EXPECT_TRUE(main.calls.filter(QStringLiteral("SetFont")).isEmpty());
    }
    Einstellungen& d = dialog();
    // Takes an entry other than the one shown, so the choice is a real change; the list needs at
    // least two fonts for this.
    const int other = d.Font_auswahl.ListIndex() == 0 ? 1 : 0;
    d.Font_auswahl.setListIndex(other);
    // Read before OK, which closes the dialog.
    const QString face = d.Font_auswahl.Text();
    d.cmdOK_Click();
    EXPECT_EQ(prog().FormFontIndex, other);
    EXPECT_EQ(prog().FormFont, face);
    // The calls were not cleared after the loop, but its last case found no font call, so the one
    // counted here belongs to this OK.
    EXPECT_EQ(main.calls.filter(QStringLiteral("SetFont")).size(), 1);
}

TEST_F(OptionsApply, NoPortFoundIsToldOnlyToThePersonOpeningTheDialog)
{
    // Replaces the fixture's phone server with one whose PC has no ports; the first has to be
    // unregistered before the second takes its place.
    rlx::unregisterServer();
    rlx::PhoneDescription none;
    none.ports.clear();
    rlx::PhoneImage::create(home() + QStringLiteral("/bare"), none);
    rlx::registerServer(home() + QStringLiteral("/bare"));

    // Read by another part of the program: loaded without a box.
    Einstellungen& d = Einstellungen::instance();
    EXPECT_EQ(d.cboPort.ListCount(), 0);
    EXPECT_EQ(prog().OptionsOpen, -1);
    // Unloaded so that ShowModal below starts with a fresh load.
    d.Unload();

    // Opened to be shown: the warning, then the dialog (closed by Cancel).
    expectBox(QStringLiteral("No COM-port found!"));
    // Queued before the blocking call; it runs once the dialog's event loop is turning and lets
    // ShowModal return.
    QTimer::singleShot(0, [&d] { d.cmdcancel_Click(); });
    d.ShowModal(nullptr);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(d.isLoaded());

    // A silent run shows no box either.
    prog().GlobalCommandSilent = -1;
    QTimer::singleShot(0, [&d] { d.cmdcancel_Click(); });
    d.ShowModal(nullptr);
    EXPECT_FALSE(d.isLoaded());
}

} // namespace
