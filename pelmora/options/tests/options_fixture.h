#pragma once
// A run of Pelmora as the options dialog sees it: English texts, a phone
// server whose PC has the ports COM1 and COM3, every setting with a value of
// its own, and recording stand-ins for the main window, the pending-transfer
// lists and Outlook's contact folders.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/foundation/tests/locale_fixture.h"
#include "pelmora/options/einstellungen.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screen.h"
#include "platform/oledate/conversions.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QStringList>

#include <vector>

// Records what the dialog asks of the main window, in order.
struct RecordingMain : OptionsMainLink {
    // Keeps the order of the calls, while the two maps below keep just the last value for each
    // key, such as "PLMTools.PLMSave". Tests clear these fields between cases.
    QStringList calls;
    QHash<QString, bool> visible;
    QHash<QString, bool> enabled;
    void clearCommandBusy() override { calls << QStringLiteral("CommandBusy=False"); }
    void OnOffActiveBar() override { calls << QStringLiteral("OnOffActiveBar"); }
    void ReadOrganizerCard() override { calls << QStringLiteral("ReadOrganizerCard"); }
    void setToolVisible(const QString& band, const QString& tool, bool on) override { visible[band + u'.' + tool] = on; }
    void setToolEnabled(const QString& band, const QString& tool, bool on) override { enabled[band + u'.' + tool] = on; }
    // The library path is noted as it is at the moment of the call, so tests search for the
    // leading word instead of comparing the whole entry.
    void SetLanguage() override { calls << QStringLiteral("SetLanguage ") + prog().LanguageLibraryPath; }
    void applyUserFont() override { calls << QStringLiteral("SetFont ") + prog().UserFont.Name; }
};

// Records the transfers; a transfer empties its list as the real one does.
struct RecordingTransfers : OptionsTransferLink {
    // Each transfer adds its name and reports success. The pending tables are not touched, so a
    // queued row stays until the test replaces the table.
    QStringList calls;
    bool TransfervCal() override
    {
        calls << QStringLiteral("TransfervCal");
        return true;
    }
    bool TransfervCard() override
    {
        calls << QStringLiteral("TransfervCard");
        return true;
    }
    bool TransfertoMobile() override
    {
        calls << QStringLiteral("TransfertoMobile");
        return true;
    }
};

// Store ids are long texts (the settings load drops shorter ones).
inline QString storeId(const char* name) { return QString(100, u'0') + QString::fromLatin1(name); }

// Outlook with a few contact folders; the folder in use is `current`.
struct FakeOutlook : OptionsOutlookLink {
    // The position in this list is what the combo box rows, openFolder and `current` all refer to.
    // Two folders share the name Contacts, so parent and ids are needed to tell them apart.
    std::vector<OptionsFolder> folders{
        {QStringLiteral("Personal Folders"), QStringLiteral("Contacts"), QStringLiteral("E-1"), storeId("S-1")},
        {QStringLiteral("Personal Folders"), QStringLiteral("Club"), QStringLiteral("E-2"), storeId("S-1")},
        {QStringLiteral("Archive"), QStringLiteral("Contacts"), QStringLiteral("E-3"), storeId("S-2")}};
    int current = 0; // -1: no folder open
    bool isAvailable = true;
    // While false, folderCount gives 0; OutlookContactFolder sets it back to true.
    bool listed = true;
    // Counts the calls of OutlookContactFolder, so a test can tell whether the folders were
    // searched again.
    int walks = 0;
    bool bindFails = false;

    bool available() override { return isAvailable; }
    bool applicationSet() override { return true; }
    bool contactFolderOpen() override { return current >= 0; }
    bool foldersListed() override { return listed; }
    int16_t folderCount() override { return listed ? int16_t(folders.size()) : 0; }
    bool OutlookContactFolder(forms::Form&, bool) override
    {
        ++walks;
        listed = true;
        return true;
    }
    bool BuildOutlookContactFolderList(forms::ComboBox& list) override
    {
        // Emptied first, so that filling it again does not double the rows. A row reads like
        // "Personal Folders\Club".
        list.Clear();
        for (const OptionsFolder& f : folders)
            list.AddItem(f.Parent + u'\\' + f.Name);
        // Without an open folder the first row is selected, so the list still has a selection.
        list.setListIndex(current >= 0 ? current : 0);
        return true;
    }
    void openFolder(int position) override
    {
        // Raises before `current` is changed, so a failed bind leaves the old folder in use. With
        // three folders, positions -1 and 3 fail as well.
        if (bindFails || position < 0 || position >= int(folders.size()))
            vb::Raise(-2147221233);
        current = position;
    }
    OptionsFolder currentFolder() override
    {
        // Without this check, -1 would be turned into a huge index.
        if (current < 0)
            vb::Raise(91);
        return folders[std::size_t(current)];
    }
};

class OptionsFixture : public LocaleFixture {
protected:
    // The order counts: the base class comes first, the application object exists before forms are
    // used, and the phone image is created before the server is registered on its directory.
    void SetUp() override
    {
        LocaleFixture::SetUp();
        forms::ensureApplication();
        ProgramState& p = prog();
        LanguageTexts::useEnglish(p.LanguageTexts);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::darkCyan);
        forms::pictures::add(QStringLiteral("CVN62_16"), icon, forms::pictures::Kind::Icon);
        imageDir = home() + QStringLiteral("/phone");
        rlx::PhoneImage::create(imageDir, rlx::PhoneDescription{});
        rlx::registerServer(imageDir);
        ASSERT_TRUE(Registry_funktions::RegValCreate());
        everySetting();
        // Plain pointers to members of this fixture, valid as long as the test object lives.
        p.OptionsMain = &main;
        p.OptionsTransfers = &transfers;
        p.OptionsOutlook = &outlook;
        p.CalendarPendingRecordset = pendingTable();
        p.ContactPendingRecordset = pendingTable();
    }
    void TearDown() override
    {
        Einstellungen::instance().Unload();
        rlx::unregisterServer();
        // An error that the dialog caught and reported fails the test here, even if all its own
        // checks passed.
        for (const auto& r : ErrorsCode::reports())
            ADD_FAILURE() << "reported: " << r.modul.toStdString() << "." << r.proc.toStdString() << " "
                          << r.error.Description.toStdString();
        LocaleFixture::TearDown();
    }

    // Every setting the dialog shows, each with a value that no default has.
    static void everySetting()
    {
        ProgramState& p = prog();
        p.HomeDir = QStringLiteral("c:\\Pelmora");
        p.PORT = QStringLiteral("COM3");
        p.ReadOnStart = 1;
        p.ReadOnStartvCard = 1;
        p.Autodel = 1;
        p.Sync = 1;
        p.DelSerie = 1;
        p.SaveTyp = 2;
        p.SyncTyp = 3;
        // Sums of single bits: 1 + 4 + 32 = 37 here and 2 + 8 = 10 below. The two have no bit in
        // common, so a mix-up of the fields would show.
        p.SyncTermine = 1 | 4 | 32;
        p.DelTermine = 2 | 8;
        p.SyncZeitraum = 4;
        p.SyncAlarmAnzahl = 12;
        p.SyncnaechstenAnzahl = 5;
        p.DelAnzahl = 7;
        p.SyncTageWochenMonate = 2;
        p.SyncEintraegeab = oledate::DateSerial(2026, 11, 3);
        p.DelDate = oledate::DateSerial(2026, 6, 30);
        // One text holds both ends of the range with a tab between them; 23:59:59 makes the last
        // day count in full.
        p.SyncEintraegevonbis = oledate::CStr(oledate::DateSerial(2026, 12, 1)) + u'\t'
                                + oledate::CStr(oledate::DateSerial(2027, 1, 15) + oledate::TimeSerial(23, 59, 59));
        p.DelOption = 2;
        p.freeMobileEntries = 4;
        p.Sprache = QStringLiteral("0407");
        p.FormFont = QStringLiteral("Default-Font");
        p.FormFontSize = 8;
        p.FormFontIndex = -1;
        p.FormFontSizeIndex = 0;
        p.FolderParent = QStringLiteral("Personal Folders");
        p.FolderName = QStringLiteral("Contacts");
        p.FolderEntryID = QStringLiteral("E-1");
        p.FolderStoreID = storeId("S-1");
        // These numbers belong together: 100 places less 4 spare ones give the limit of 96, and 20
        // entries stay well below it, so OK does not ask about spare places. Change them together.
        p.MobileCapacity = 100;
        p.GlobalMaxMobileEntries = 96;
        p.MobileEntryCount = 20;
        p.MobileEntriesKnown = -1;
        p.SyncWindowStart = oledate::DateSerial(2026, 12, 12);
        p.SyncWindowEnd = oledate::DateSerial(2026, 12, 19) + oledate::TimeSerial(23, 59, 59);
    }

    static std::shared_ptr<adodb::Recordset> pendingTable()
    {
        auto table = std::make_shared<adodb::Recordset>();
        // The field is added before Open, as a recordset without a data source requires. The table
        // starts with no rows.
        table->Fields().Append("EntryID", adodb::adBSTR);
        table->Open();
        return table;
    }
    static void queue(adodb::Recordset& table)
    {
        // AddNew and Update together make one row. The tests look at the number of rows, so the
        // value itself does not matter.
        table.AddNew();
        table.Fields("EntryID").setValue(QStringLiteral("7"));
        table.Update();
    }

    static Einstellungen& dialog()
    {
        // There is one dialog instance, so references from repeated calls name the same object;
        // set the state before calling this.
        Einstellungen& d = Einstellungen::instance();
        d.Load();
        return d;
    }

    RecordingMain main;
    RecordingTransfers transfers;
    FakeOutlook outlook;
    QString imageDir;
};
