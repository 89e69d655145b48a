// The main window's links and the service links together on a loaded main
// window, a small simulated phone and a PIM store: every link is set after
// start-up and gone after prog().reset(), and the commands of the bar reach
// the phone and the store through them.

#include "pelmora/windowlinks/tests/window_links_fixture.h"
#include "pelmora/cardeditor/entry_show.h"
#include "pelmora/autosync/autosync_window.h"
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/links/service_links.h"
#include "pelmora/mainwindow/tests/main_window_fixture.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "pelmora/startup/status_anzeige.h"
#include "pelmora/windowlinks/window_links.h"
#include "platform/forms/testing/driver.h"
#include "platform/oledate/format.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/testing/image_dump.h"

#include <QFile>
#include <QTimer>

#include <memory>

namespace {

using adodb::Recordset;
using vb::Variant;

// The names of the links that are set.
QStringList installedLinks()
{
    const ProgramState& p = prog();
    QStringList set;
    auto add = [&set](bool on, const char* name) {
        if (on)
            set << QString::fromLatin1(name);
    };
    add(Mobile::outlookWriters(), "OutlookWriters");
    add(Mobile::phoneDeleter(), "PhoneDeleter");
    add(Mobile::syncEngine(), "SyncEngine");
    add(Mobile::transferWindows(), "TransferWindows");
    add(Mobile::progressWindow(), "ProgressWindow");
    add(Mobile::readWindow(), "ReadWindow");
    add(Mobile::outlookSide(), "OutlookSide");
    add(MOSOutlook::windowLink(), "OutlookWindowLink");
    bool small = true;
    try {
        SmallWindows::mainWindow();
    } catch (const vb::Error&) {
        small = false;
    }
    add(small, "SmallWindows");
    add(p.ContactWriters, "ContactPairWriters");
    add(p.OptionsMain, "OptionsMain");
    add(p.OptionsTransfers, "OptionsTransfers");
    add(p.OptionsOutlook, "OptionsOutlook");
    add(p.OptionsFont, "OptionsFont");
    return set;
}

TEST_F(WindowLinksTest, EveryLinkIsSetAndResetClearsThem)
{
    EXPECT_EQ(installedLinks(),
              QStringList({"OutlookWriters", "PhoneDeleter", "SyncEngine", "TransferWindows", "ProgressWindow",
                           "ReadWindow", "OutlookSide", "OutlookWindowLink", "SmallWindows", "ContactPairWriters",
                           "OptionsMain", "OptionsTransfers", "OptionsOutlook", "OptionsFont"}));
    EXPECT_NE(&mainOperations(), &ops);

    w().GridEXCal.setDataSource(nullptr);
    w().GridEXCard.setDataSource(nullptr);
    prog().reset();
    EXPECT_EQ(installedLinks(), QStringList());
    // The operations are the defaults again: a command changes nothing.
    EXPECT_NE(&mainOperations(), &ops);
    // What the window's unload expects of the run.
    prog().GlobalCommandKill = -1;
    prog().GlobalCanBeUnload = -1;
    ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
}

// The commands without an owner here go on to the operations installed
// before; those with one do not reach them.
TEST_F(WindowLinksTest, OtherCommandsGoToTheOperationsInstalledBefore)
{
    run("PLMNewEntry");
    run("PLMAutoSync");
    EXPECT_EQ(ops.calls, QStringList({"NewEntry", "SyncMain"}));
}

// A contact changed on both sides since the last run: the phone writers ask
// through the comparison dialog, with the progress window out of its way.
TEST_F(WindowLinksTest, ContactComparisonAsksThroughTheDialog)
{
    Recordset phone, outlook;
    for (auto [table, name] : {std::pair{&phone, "Smith"}, {&outlook, "Smyth"}}) {
        PLMADODB::vCardInitRS(*table);
        PLMADODB::vCardCreateNewRecord(*table);
        rowaccess::set(*table, "LastName", Variant(QString::fromLatin1(name)));
        table->Update();
    }
    Status_Anzeige& status = Status_Anzeige::instance();
    status.Start(QStringLiteral("Save"), &w(), 0);
    ASSERT_TRUE(status.Visible());
    bool progressHidden = false;
    const auto answer = forms::drive::whenShownModally([]() -> forms::Form& { return EntryShow::instance(); }, [&] {
        EntryShow& form = EntryShow::instance();
        progressHidden = !status.Visible();
        form.ch_MobileoverPIM.setValue(true);
        form.Bu_OK.Click();
    });
    ASSERT_NE(Mobile::transferWindows(), nullptr);
    EXPECT_EQ(Mobile::transferWindows()->compareContacts(phone, outlook), 1);
    EXPECT_TRUE(progressHidden);
    EXPECT_TRUE(status.Visible());
    EXPECT_FALSE(EntryShow::instance().isLoaded());
    status.Quit();
}

// The automatic sync reads and sets the date-range pickers of the window; a
// start text that is no date gives no date.
TEST_F(WindowLinksTest, AutoSyncUsesTheDateRangePickers)
{
    AutoSync::RunWindow* window = AutoSync::runWindow();
    ASSERT_NE(window, nullptr);
    window->setPickers(oledate::Date(46000), oledate::Date(46010));
    EXPECT_EQ(w().StartDatePicker.DateValue(), oledate::Date(46000));
    EXPECT_EQ(window->startPicker(), oledate::Date(46000));
    EXPECT_EQ(window->endPicker(), oledate::Date(46010));
    EXPECT_EQ(window->setStartPickerText(oledate::Format(oledate::Date(46005), QString())),
              oledate::Date(46005));
    EXPECT_EQ(window->setStartPickerText(QStringLiteral("soon")), oledate::Date(0));
    EXPECT_EQ(w().StartDatePicker.Text(), QStringLiteral("soon"));
}

// The calendar editor's deletions go the main window's way: the silent one
// through the calendar entry deletion of the operations installed before.
TEST_F(WindowLinksTest, CalendarEditorDeletesThroughTheMainWindow)
{
    MobileEntryLinks::MainWindow* link = MobileEntryLinks::mainWindow();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(&link->mainForm(), &w());
    // The main window carries out both deletions itself now.
    prog().SaveTyp = 1;
    phoneWith({1, 2});
    run("PLMReadMobileCal");
    Recordset& grid = *prog().CalendarGridRecordset;
    grid.MoveFirst();
    rowaccess::set(grid, "Mobile", Variant(false));
    grid.Update();
    link->EntryDelete(grid);
    EXPECT_EQ(grid.RecordCount(), 1);
    grid.MoveFirst();
    link->StartDeleteEntry(grid);
    EXPECT_EQ(grid.RecordCount(), 0);
    EXPECT_FALSE(rlx::testing::dumpText(*image).contains(QStringLiteral("DESCRIPTION:M1")));
    EXPECT_FALSE(rlx::testing::dumpText(*image).contains(QStringLiteral("DESCRIPTION:M2")));
    EXPECT_TRUE(ops.calls.isEmpty()) << ops.calls.join(u' ').toStdString();
}

TEST_F(WindowLinksTest, PhoneReadCommandFillsTheCalendarGrid)
{
    phoneWith({1, 2, 4});
    run("PLMReadMobileCal");
    EXPECT_TRUE(ops.calls.isEmpty()) << ops.calls.join(u' ').toStdString();
    EXPECT_EQ(prog().CalendarGridRecordset->RecordCount(), 3);
    EXPECT_EQ(w().GridEXCal.RowCount(), 3);
    EXPECT_EQ(prog().MobileCalendarRead, -1);
    QStringList texts;
    for (int row = 1; row <= 3; ++row) {
        w().GridEXCal.setRow(row);
        texts << w().GridEXCal.Value(7).toString();
    }
    texts.sort();
    EXPECT_EQ(texts, QStringList({"M1", "M2", "M4"}));
    EXPECT_EQ(prog().CommandBusy, 0);
}

// The phone-book clear: read through the dispatcher, confirmed, and every
// phone contact deleted through the phone deleter.
TEST_F(WindowLinksTest, PhoneBookClearDeletesEveryPhoneContact)
{
    prog().SaveTyp = 1;
    phoneWith({}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    w().vcardView_click();
    run("PLMReadMobileCard");
    ASSERT_EQ(prog().ContactGridRecordset->RecordCount(), 2);
    ASSERT_EQ(w().GridEXCard.RowCount(), 2);
    ASSERT_GT(prog().MobileContactCount, 0);
    ASSERT_TRUE(rlx::testing::dumpText(*image).contains(QStringLiteral("Alder")));

    expectBox(QStringLiteral("Are you sure?"), msgbox::vbOK);
    run("PLMClearMobileCard");
    EXPECT_EQ(prog().ContactGridRecordset->RecordCount(), 0);
    EXPECT_FALSE(rlx::testing::dumpText(*image).contains(QStringLiteral("Alder")));
    EXPECT_FALSE(rlx::testing::dumpText(*image).contains(QStringLiteral("Birch")));
    EXPECT_EQ(prog().CommandBusy, 0);
}

// The grid editing's contact deletion removes the contact from the side
// whose flag was cleared; the row goes with its last side.
TEST_F(WindowLinksTest, ContactDeletionOfTheGridReachesThePhone)
{
    prog().SaveTyp = 1;
    phoneWith({}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    w().vcardView_click();
    run("PLMReadMobileCard");
    Recordset& grid = *prog().ContactGridRecordset;
    ASSERT_EQ(grid.RecordCount(), 2);
    grid.MoveFirst();
    const QString last = rowaccess::text(grid, "LastName");
    rowaccess::set(grid, "Mobile", Variant(false));
    grid.Update();
    EXPECT_TRUE(mainOperations().vCardEntryDelete(grid, false));
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_FALSE(rlx::testing::dumpText(*image).contains(last));
    EXPECT_FALSE(ops.calls.contains(QStringLiteral("vCardEntryDelete")));
}

TEST_F(WindowLinksTest, OutlookReadCommandFillsTheContactGrid)
{
    const QString file = home() + QStringLiteral("/contacts.vcf");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Rowan;Eve\r\nFN:Eve Rowan\r\nTEL;TYPE=HOME:0228 2\r\nEND:VCARD\r\n");
    out.close();
    QString error;
    ASSERT_EQ(store->importVcf(file, &error), 1) << error.toStdString();
    w().vcardView_click();
    run("PLMReadOrganizer");
    EXPECT_TRUE(ops.calls.isEmpty()) << ops.calls.join(u' ').toStdString();
    ASSERT_EQ(w().GridEXCard.RowCount(), 1);
    EXPECT_EQ(w().GridEXCard.Value(3).toString(), QStringLiteral("Rowan"));
    EXPECT_EQ(prog().PIMContactCount, 1);
}

// The contact pair merge's writers: a phone-bound contact goes to the phone
// book, an Outlook-bound one over its existing contact in the store.
TEST_F(WindowLinksTest, ContactPairWritersReachThePhoneAndTheStore)
{
    prog().SaveTyp = 1;
    phoneWith({});
    ProgramState& p = prog();
    Recordset& contacts = *p.ContactGridRecordset;
    PLMADODB::vCardCreateNewRecord(contacts);
    rowaccess::set(contacts, "LastName", Variant(QStringLiteral("Sorrel")));
    rowaccess::set(contacts, "FirstName", Variant(QStringLiteral("Ian")));
    rowaccess::set(contacts, "Phone", Variant(QStringLiteral("0228 3")));
    contacts.Update();
    p.ContactWriters->sendPhoneContact(contacts);
    EXPECT_TRUE(rlx::testing::dumpText(*image).contains(QStringLiteral("Sorrel")));
    EXPECT_FALSE(rowaccess::text(contacts, "MobileID").isEmpty());

    int16_t isNew = -1;
    rowaccess::set(contacts, "PIMLastName", Variant(QStringLiteral("Sorrel")));
    rowaccess::set(contacts, "PIM", Variant(true));
    contacts.Update();
    ASSERT_TRUE(MOSOutlook::vCardWriteOutookEntry(contacts, isNew, p.OLContactFolder));
    rowaccess::set(contacts, "PIMLastName", Variant(QStringLiteral("Tansy")));
    contacts.Update();
    p.ContactWriters->writeOutlookContact(contacts);
    EXPECT_TRUE(store->dump().contains(QStringLiteral("Tansy")));
    EXPECT_FALSE(store->dump().contains(QStringLiteral("Sorrel")));
}

// A contact written while saving waits reaches the store when Save carries
// out the contact list through the Outlook writers.
TEST_F(WindowLinksTest, QueuedOutlookWriteLandsInTheStoreOnSave)
{
    w().vcardView_click();
    ProgramState& p = prog();
    Recordset& contacts = *p.ContactGridRecordset;
    PLMADODB::vCardCreateNewRecord(contacts);
    for (const auto& [field, value] : {std::pair{"PIMLastName", "Quince"}, std::pair{"PIMFirstName", "Ada"},
                                        std::pair{"LastName", "Quince"}, std::pair{"FirstName", "Ada"}})
        rowaccess::set(contacts, field, Variant(QString::fromLatin1(value)));
    rowaccess::set(contacts, "PIM", Variant(true));
    // An empty id: the queued row gets a temporary one that finds it again.
    rowaccess::set(contacts, "EntryID", Variant(QString()));
    contacts.Update();
    int16_t isNew = -1;
    ASSERT_TRUE(MOSOutlook::vCardWriteOutookEntry(contacts, isNew, p.OLContactFolder));
    ASSERT_EQ(p.ContactPendingRecordset->RecordCount(), 1);
    EXPECT_FALSE(store->dump().contains(QStringLiteral("Quince")));

    run("PLMSave");
    EXPECT_EQ(p.ContactPendingRecordset->RecordCount(), 0);
    EXPECT_TRUE(store->dump().contains(QStringLiteral("Quince")));
    contacts.MoveFirst();
    EXPECT_FALSE(rowaccess::text(contacts, "UID").isEmpty());
}

// A deletion queued for Outlook drops the queued Outlook write of the same
// contact, through the pending list's check; a contact that was to be made
// in Outlook then never reaches it.
TEST_F(WindowLinksTest, QueuedOutlookDeletionDropsTheQueuedWrite)
{
    struct Case {
        const char* name;
        int16_t isNew;
        int leftInList;
    };
    ProgramState& p = prog();
    Recordset& pending = *p.ContactPendingRecordset;
    for (const Case& c : {Case{"existing contact: the deletion stays", 0, 1}, Case{"new contact: both go", -1, 0}}) {
        SCOPED_TRACE(c.name);
        PLMADODB::ClearRecordSet(pending);
        Recordset& contacts = *p.ContactGridRecordset;
        PLMADODB::vCardCreateNewRecord(contacts);
        rowaccess::set(contacts, "PIMLastName", Variant(QStringLiteral("Quince")));
        rowaccess::set(contacts, "PIM", Variant(true));
        rowaccess::set(contacts, "UID", Variant(QStringLiteral("OL-1")));
        rowaccess::set(contacts, "EntryID", Variant(QString()));
        contacts.Update();
        int16_t isNew = c.isNew;
        ASSERT_TRUE(MOSOutlook::vCardWriteOutookEntry(contacts, isNew, p.OLContactFolder));
        ASSERT_EQ(pending.RecordCount(), 1);
        MOSOutlook::RemoveEntryFromOutlook(contacts, p.OLContactFolder);
        ASSERT_EQ(pending.RecordCount(), c.leftInList);
        if (c.leftInList > 0) {
            pending.MoveFirst();
            EXPECT_EQ(rowaccess::number(pending, "TransferMode"), 2);
        }
    }
}

TEST_F(WindowLinksTest, OptionsDialogOffersTheStoresContactFolders)
{
    QString error;
    ASSERT_TRUE(store->addFolder(QStringLiteral("Archive"), 0, &error));
    ASSERT_TRUE(store->addFolder(QStringLiteral("Archive/Contacts"), outlook::olContactItem, &error));
    OptionsOutlookLink& outlook = *prog().OptionsOutlook;
    EXPECT_TRUE(outlook.available());
    EXPECT_TRUE(outlook.contactFolderOpen());
    EXPECT_FALSE(outlook.foldersListed());
    ASSERT_TRUE(outlook.OutlookContactFolder(w(), true));
    EXPECT_TRUE(outlook.foldersListed());
    ASSERT_EQ(outlook.folderCount(), 2);

    forms::ComboBox& list = Einstellungen::instance().FolderComboBox;
    ASSERT_TRUE(outlook.BuildOutlookContactFolderList(list));
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.Text(), QStringLiteral("Personal Folders\\Contacts"));

    outlook.openFolder(1);
    const OptionsFolder folder = outlook.currentFolder();
    EXPECT_EQ(folder.Parent, QStringLiteral("Archive"));
    EXPECT_EQ(folder.Name, QStringLiteral("Contacts"));
    EXPECT_EQ(folder.EntryID, prog().ContactFolderArray[1].EntryID);
    EXPECT_THROW(outlook.openFolder(2), vb::Error);
    EXPECT_EQ(prog().OLContactFolder->ParentName(), QStringLiteral("Archive"));
}

// The removal choices come from the saved settings until the dialog is
// loaded, then from its controls.
TEST_F(WindowLinksTest, RemovalChoicesFollowTheOptionsDialog)
{
    ProgramState& p = prog();
    p.DelOption = 3;
    p.DelTermine = 2;
    Mobile::AutoDeleteChoices c = Mobile::autoDeleteChoices();
    EXPECT_TRUE(c.vergangene_option);
    EXPECT_EQ(c.delete_treffen_option, 1);
    EXPECT_FALSE(Einstellungen::instance().isLoaded());

    Einstellungen& d = Einstellungen::instance();
    d.Load();
    d.loeschen_letzten_option.setValue(true);
    d.loeschen_letzten_anzahl.setText(QStringLiteral("12"));
    c = Mobile::autoDeleteChoices();
    EXPECT_TRUE(c.loeschen_letzten_option);
    EXPECT_FALSE(c.vergangene_option);
    EXPECT_EQ(c.loeschen_letzten_anzahl, QStringLiteral("12"));
}

// The options dialog shows modally over the main window; its unload ends
// the options command.
TEST_F(WindowLinksTest, OptionsDialogEndsItsCommandWhenItUnloads)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        Einstellungen& d = Einstellungen::instance();
        shown = d.Visible();
        EXPECT_NE(prog().CommandBusy, 0);
        d.cmdcancel_Click();
    });
    run("PLMComSettings");
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Einstellungen::instance().isLoaded());
    EXPECT_EQ(prog().CommandBusy, 0);
    EXPECT_EQ(prog().OptionsOpen, 0);
}

} // namespace
