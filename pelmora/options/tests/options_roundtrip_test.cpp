// Opening the options dialog shows every setting in its control, and OK
// gives every setting back unchanged through the registry, in an
// interactive and in a silent run.

#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/options/tests/options_fixture.h"
#include "platform/oledate/conversions.h"

namespace {

// The settings the dialog shows, as one comparable record.
struct Shown {
    // The four folder settings share one string. The others keep their own fields, so a test can
    // name the one it expects to change.
    QString PORT, Sprache, FormFont, SyncEintraegevonbis, Folder;
    int ReadOnStart, ReadOnStartvCard, Autodel, Sync, DelSerie, SaveTyp, SyncTyp, SyncTermine, DelTermine,
        SyncZeitraum, SyncAlarmAnzahl, SyncnaechstenAnzahl, DelAnzahl, SyncTageWochenMonate, DelOption,
        freeMobileEntries, FormFontIndex, FormFontSizeIndex;
    double SyncEintraegeab, DelDate, FormFontSize;

    // The list fills the fields by position, in the order they are declared. Most are plain ints,
    // so two swapped entries would still compile, and a round trip would still compare equal
    // because both sides carry the same swap. The folder parts are joined with bars, as in
    // "Archive|Contacts|E-3|" and the store id, so a change in any one part makes the records
    // differ.
    static Shown of(const ProgramState& p)
    {
        return {p.PORT, p.Sprache, p.FormFont, p.SyncEintraegevonbis,
                p.FolderParent + u'|' + p.FolderName + u'|' + p.FolderEntryID + u'|' + p.FolderStoreID,
                p.ReadOnStart, p.ReadOnStartvCard, p.Autodel, p.Sync, p.DelSerie, p.SaveTyp, p.SyncTyp,
                p.SyncTermine, p.DelTermine, p.SyncZeitraum, p.SyncAlarmAnzahl, p.SyncnaechstenAnzahl,
                p.DelAnzahl, p.SyncTageWochenMonate, p.DelOption, p.freeMobileEntries, p.FormFontIndex,
                p.FormFontSizeIndex, p.SyncEintraegeab, p.DelDate, p.FormFontSize};
    }
    // Compares each field, the doubles exactly: a date or font size must come back from the
    // registry with the same value, not just a near one. A field added to the struct is compared
    // without further work, but has to be filled in of() as well.
    bool operator==(const Shown&) const = default;
};

// GoogleTest prints both records through this operator when a comparison fails. It stands in the
// namespace of Shown so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << s.PORT.toStdString() << " " << s.Sprache.toStdString() << " " << s.FormFont.toStdString() << " ["
              << s.SyncEintraegevonbis.toStdString() << "] " << s.Folder.toStdString() << " " << s.ReadOnStart
              << s.ReadOnStartvCard << s.Autodel << s.Sync << s.DelSerie << " save " << s.SaveTyp << " type "
              << s.SyncTyp << " kinds " << s.SyncTermine << "/" << s.DelTermine << " range " << s.SyncZeitraum
              << " counts " << s.SyncAlarmAnzahl << "/" << s.SyncnaechstenAnzahl << "/" << s.DelAnzahl << " unit "
              << s.SyncTageWochenMonate << " rule " << s.DelOption << " spare " << s.freeMobileEntries
              << " font " << s.FormFontIndex << "/" << s.FormFontSizeIndex << "/" << s.FormFontSize << " dates "
              << s.SyncEintraegeab << "/" << s.DelDate;
}

class OptionsRoundTrip : public OptionsFixture {
protected:
    // The settings as the registry gives them back after OK.
    static Shown reloaded()
    {
        // Works on the program's one shared state, so after the call prog() holds what the
        // registry gave back and no longer what OK left in memory. A test that needs the earlier
        // values takes its Shown first.
        ProgramState& p = prog();
        // SyncWindowStart is carried across the reset by hand. It is not part of Shown, so no
        // comparison here depends on it.
        const oledate::Date windowStart = p.SyncWindowStart;
        // Without the reset, a setting that OK failed to write would still hold its old value in
        // memory and the comparison would pass wrongly.
        p.reset<SettingsState>();
        Registry_funktions::RegValGet();
        // A failed port read is recorded and the function goes on; the ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(Registry_funktions::GetATCPort());
        p.SyncWindowStart = windowStart;
        return Shown::of(p);
    }
};

TEST_F(OptionsRoundTrip, InteractiveLoadShowsEverySetting)
{
    Einstellungen& d = dialog();
    EXPECT_EQ(d.cboPort.Text(), "COM3");
    EXPECT_EQ(d.cboPort.ListCount(), 2);
    EXPECT_EQ(d.ReadOnStart.Value(), 1);
    EXPECT_EQ(d.ReadonStartvCard.Value(), 1);
    EXPECT_EQ(d.autodel_check.Value(), 1);
    EXPECT_EQ(d.sync_check.Value(), 1);
    EXPECT_TRUE(d.saveLater.Value());
    EXPECT_FALSE(d.saveNow.Value());
    EXPECT_EQ(d.Puffer_Anzahl.Text(), "4");
    EXPECT_TRUE(d.uebernimmt_Option.Value());
    // The position in each array is the bit in the stored mask: the sync kinds are 1 + 4 + 32 =
    // 37, the kinds to delete 2 + 8 = 10.
    const int sync[] = {1, 0, 1, 0, 0, 1, 0}; // memos, birthdays, anniversaries (bit 5)
    const int del[] = {0, 1, 0, 1, 0, 0, 0};  // meetings, calls
    for (int bit = 0; bit < 7; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(d.syncKindBoxes()[std::size_t(bit)]->Value(), sync[bit]);
        EXPECT_EQ(d.deleteKindBoxes()[std::size_t(bit)]->Value(), del[bit]);
    }
    EXPECT_TRUE(d.nächsten_Option.Value());
    EXPECT_EQ(d.nächsten_anzahl.Text(), "5");
    // The list position is the stored unit itself, counted from 0, so 2 stands for months.
    EXPECT_EQ(d.auswahl.ListIndex(), 2);
    EXPECT_EQ(d.auswahl.Text(), "Months");
    EXPECT_EQ(d.Alarm_Anzahl.Text(), "12");
    EXPECT_EQ(d.ab_kalender_auswahl.DateValue(), oledate::DateSerial(2026, 11, 3));
    EXPECT_EQ(d.von_date.DateValue(), oledate::DateSerial(2026, 12, 1));
    EXPECT_EQ(d.bis_date.DateValue(), oledate::DateSerial(2027, 1, 15));
    EXPECT_TRUE(d.loeschen_letzten_option.Value());
    EXPECT_EQ(d.loeschen_letzten_anzahl.Text(), "7");
    EXPECT_EQ(d.DTPicker1.DateValue(), oledate::DateSerial(2026, 6, 30));
    EXPECT_EQ(d.serie_delete_check.Value(), 1);
    EXPECT_TRUE(d.languageOption(QStringLiteral("deutsch_option")).Value());
    EXPECT_EQ(d.Font_auswahl.Text(), "Default-Font");
    EXPECT_EQ(d.FontSize_Auswahl.Text(), "8");
    EXPECT_EQ(d.FolderComboBox.Text(), "Personal Folders\\Contacts");
    EXPECT_EQ(prog().FolderListText, "Personal Folders\\Contacts");
    EXPECT_EQ(d.Caption(), "Pelmora-options");
    EXPECT_EQ(prog().OptionsOpen, -1);
    EXPECT_EQ(prog().FontChanged, 0);
    EXPECT_TRUE(d.cmdok.Enabled());
}

TEST_F(OptionsRoundTrip, InteractiveOkGivesEverySettingBack)
{
    // Taken before dialog(), because loading already changes a setting.
    const Shown before = Shown::of(prog());
    Einstellungen& d = dialog();
    // The font index was -1: the load put the position of "Default-Font" in.
    Shown expected = before;
    // Only this field may differ from the settings before the load; the rest must match exactly.
    expected.FormFontIndex = prog().FormFontIndex;
    EXPECT_EQ(d.Font_auswahl.List(expected.FormFontIndex), "Default-Font");
    d.cmdOK_Click();
    EXPECT_FALSE(d.isLoaded());
    EXPECT_EQ(reloaded(), expected);
    EXPECT_EQ(prog().OptionsOpen, 0);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("OnOffActiveBar")));
    EXPECT_FALSE(main.calls.contains(QStringLiteral("ReadOrganizerCard")));
    EXPECT_TRUE(transfers.calls.isEmpty());
}

TEST_F(OptionsRoundTrip, InteractiveOkStoresWhatTheUserChanged)
{
    Einstellungen& d = dialog();
    // The port list has two entries; the load chose COM3, and position 0 is COM1.
    d.cboPort.setListIndex(0);
    d.ReadOnStart.setValue(0);
    d.abgleich_Option.setValue(true);
    // Adds bit 1 to the stored sync kinds: 37 becomes 39, which is the 1 | 2 | 4 | 32 expected
    // below.
    d.treffen_check.setValue(1);
    d.Alarm_Anzahl.setText(QStringLiteral("30"));
    d.ab_heute_Option.setValue(true);
    d.ab_kalender_auswahl.setValue(oledate::DateSerial(2027, 2, 1));
    d.vergangene_option.setValue(true);
    // Sets bit 6 and leaves the single kinds ticked, so the mask grows from 10 to 74 instead of
    // being replaced.
    d.delete_all_option.setValue(1);
    d.loeschen_letzten_anzahl.setText(QStringLiteral("9"));
    d.DTPicker1.setValue(oledate::DateSerial(2026, 1, 2));
    d.serie_delete_check.setValue(0);
    d.Puffer_Anzahl.setText(QStringLiteral("6"));
    d.languageOption(QStringLiteral("spanisch_option")).setValue(true);
    d.FolderComboBox.setListIndex(2);
    d.cmdOK_Click();

    // Read back once and kept, as each call resets and reloads the shared state.
    const Shown back = reloaded();
    EXPECT_EQ(back.PORT, "COM1");
    EXPECT_EQ(back.ReadOnStart, 0);
    EXPECT_EQ(back.SyncTyp, 4);
    EXPECT_EQ(back.SyncTermine, 1 | 2 | 4 | 32);
    EXPECT_EQ(back.SyncZeitraum, 2);
    EXPECT_EQ(back.SyncAlarmAnzahl, 30);
    EXPECT_EQ(back.SyncEintraegeab, oledate::DateSerial(2027, 2, 1));
    EXPECT_EQ(back.DelOption, 3);
    EXPECT_EQ(back.DelTermine, 2 | 8 | 64);
    EXPECT_EQ(back.DelAnzahl, 9);
    EXPECT_EQ(back.DelDate, oledate::DateSerial(2026, 1, 2));
    EXPECT_EQ(back.DelSerie, 0);
    EXPECT_EQ(back.freeMobileEntries, 6);
    EXPECT_EQ(back.Sprache, "0C0A");
    EXPECT_EQ(back.Folder, "Archive|Contacts|E-3|" + storeId("S-2"));
    // Not a field of Shown, so it is read from the program state: with 6 spare places the limit is
    // 94.
    EXPECT_EQ(prog().GlobalMaxMobileEntries, 94);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("SetLanguage c:\\Pelmora\\Lng\\PLMRES0C0A.dll")));
    EXPECT_TRUE(main.calls.contains(QStringLiteral("ReadOrganizerCard")));
}

TEST_F(OptionsRoundTrip, SilentLoadShowsTheReducedDialogAndFillsTheRemovalControls)
{
    // Has to be set before dialog(), since the load decides by it what to show and fill.
    prog().GlobalCommandSilent = -1;
    Einstellungen& d = dialog();
    EXPECT_FALSE(d.SSTab1.TabVisible(1));
    EXPECT_FALSE(d.SSTab1.TabVisible(2));
    EXPECT_FALSE(d.SSTab1.TabVisible(3));
    EXPECT_EQ(d.SSTab1.Tab(), 0);
    EXPECT_FALSE(d.Font_auswahl.Enabled());
    // With an empty list there is no position to look up, so the font index keeps its -1 in a
    // silent run.
    EXPECT_EQ(d.Font_auswahl.ListCount(), 0);
    // Neither save option is set and ReadOnStart shows 0, although the settings hold other values.
    // OK in a silent run therefore must not store these controls.
    EXPECT_FALSE(d.saveNow.Value());
    EXPECT_FALSE(d.saveLater.Value());
    EXPECT_EQ(d.ReadOnStart.Value(), 0);
    EXPECT_FALSE(d.sync_check.Enabled());
    // The automatic removal reads these: they hold the settings.
    EXPECT_TRUE(d.loeschen_letzten_option.Value());
    EXPECT_EQ(d.loeschen_letzten_anzahl.Text(), "7");
    EXPECT_EQ(d.DTPicker1.DateValue(), oledate::DateSerial(2026, 6, 30));
    EXPECT_EQ(d.serie_delete_check.Value(), 1);
    // These two boxes are bits 1 and 3 of the kinds to delete, the 2 + 8 of the interactive run.
    EXPECT_EQ(d.delete_treffen_option.Value(), 1);
    EXPECT_EQ(d.delete_nummer_option.Value(), 1);
    EXPECT_EQ(d.delete_all_option.Value(), 0);
    // The sync settings are shown as in an interactive run.
    EXPECT_TRUE(d.uebernimmt_Option.Value());
    EXPECT_EQ(d.nächsten_anzahl.Text(), "5");
}

TEST_F(OptionsRoundTrip, SilentOkGivesEverySettingBack)
{
    prog().GlobalCommandSilent = -1;
    const Shown before = Shown::of(prog());
    Einstellungen& d = dialog();
    d.cmdOK_Click();
    EXPECT_FALSE(d.isLoaded());
    // Compared with the untouched record, without the font index correction the interactive test
    // needs.
    EXPECT_EQ(reloaded(), before);
    // No main-window steps in a silent run.
    EXPECT_TRUE(main.calls.isEmpty());
    EXPECT_TRUE(main.visible.isEmpty());
}

TEST_F(OptionsRoundTrip, SilentOkAppliesOnlyWhatTheReducedDialogShows)
{
    prog().GlobalCommandSilent = -1;
    Einstellungen& d = dialog();
    d.ueberschreibt_Option.setValue(true);
    d.nächsten_anzahl.setText(QStringLiteral("2"));
    d.auswahl.setListIndex(1);
    d.Puffer_Anzahl.setText(QStringLiteral("3"));
    d.vergangene_option.setValue(true); // hidden tab: not applied in a silent run
    d.cmdOK_Click();
    const Shown back = reloaded();
    EXPECT_EQ(back.SyncTyp, 1);
    EXPECT_EQ(back.SyncnaechstenAnzahl, 2);
    EXPECT_EQ(back.SyncTageWochenMonate, 1);
    EXPECT_EQ(back.freeMobileEntries, 3);
    // The option set above would give 3, as in the interactive run; the stored rule stays 2.
    EXPECT_EQ(back.DelOption, 2);
    // Both save options are off in the reduced dialog, yet the stored choice survives.
    EXPECT_EQ(back.SaveTyp, 2);
    EXPECT_EQ(back.Sprache, "0407");
}

TEST_F(OptionsRoundTrip, SummaryPrintReadsTheFontChoicesThroughTheLink)
{
    prog().FormFontSizeIndex = 1;
    Einstellungen::linkOptionsFont();
    // instance() hands out the dialog without loading it, which dialog() would do; the test needs
    // it unloaded to see the link load it.
    Einstellungen& d = Einstellungen::instance();
    ASSERT_FALSE(d.isLoaded());
    // This first read through the link loads the dialog, unseen; the size text is then the list
    // entry at position 1, "9".
    EXPECT_EQ(prog().OptionsFont->fontName(), "Default-Font");
    EXPECT_EQ(prog().OptionsFont->fontSizeText(), "9");
    EXPECT_TRUE(d.isLoaded());
    EXPECT_FALSE(d.Visible());
    d.Unload();
    EXPECT_EQ(prog().OptionsFont, &d); // still linked: the next read loads it again
}

TEST_F(OptionsRoundTrip, LoadFailureIsReportedAndHidesTheDialog)
{
    prog().SyncTageWochenMonate = 9; // a unit position the list does not have
    Einstellungen& d = dialog();
    // Fatal on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports().front().modul, "Einstellungen");
    EXPECT_EQ(ErrorsCode::reports().front().proc, "Form_Load");
    // The whole list is compared, so a failed load must make exactly these two calls, in this
    // order.
    EXPECT_EQ(main.calls, QStringList({QStringLiteral("CommandBusy=False"), QStringLiteral("OnOffActiveBar")}));
    EXPECT_TRUE(d.isLoaded());
    EXPECT_FALSE(d.Visible());
    // The dialog is hidden but still loaded, so it still counts as open.
    EXPECT_EQ(prog().OptionsOpen, -1);
    // The report was expected, so it is removed before the test ends.
    ErrorsCode::clearReports();
}

} // namespace
