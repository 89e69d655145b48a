// The options dialog: its controls at design time, its events and its
// opening and closing.

#include "pelmora/options/einstellungen.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/options/options_languages.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/screen.h"

// Builds the options dialog, wires its events and handles opening and closing it. The constructor
// hangs the controls in their containers and ends by connecting the handlers, while design gives
// the form and its controls their fixed sizes, captions and flag pictures. Callers reach the one
// shared dialog through instance, and ShowModal loads it if needed before showing it. Closing runs
// through Form_Unload, which hands control back to the main window and clears the open mark in the
// program state.
Einstellungen::Einstellungen() : Form(QStringLiteral("Einstellungen"))
{
    // Rows without an image name get an option but no image, so a position in languageImages need
    // not be the row number; look images up by name. Adding at the end of a deque leaves earlier
    // elements where they are, so references to them stay valid.
    for (const OptionsLanguage& row : OptionsLanguages::all()) {
        languageOptions.emplace_back(this, row.option);
        languageOptions.back().setContainer(&Sprachen_Frame);
        if (!row.image.isEmpty()) {
            languageImages.emplace_back(this, row.image);
            languageImages.back().setContainer(&Sprachen_Frame);
        }
    }

    // The number is the tab page, counted from 0 up to 4 for the five pages of SSTab1. Groups go
    // into the page frame and single controls into their group, so each control belongs to its
    // page through its containers.
    Allgemein_Frame.setContainer(&SSTab1, 0);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &ReadOnStart, &ReadonStartvCard, &autodel_check, &sync_check, &RLX_Check, &saveFrame,
             &comport_Frame, &Puffer_Frame, &Folder_Frame, &Font_Frame})
        c->setContainer(&Allgemein_Frame);
    saveNow.setContainer(&saveFrame);
    saveLater.setContainer(&saveFrame);
    port_label.setContainer(&comport_Frame);
    cboPort.setContainer(&comport_Frame);
    Puffer_Label.setContainer(&Puffer_Frame);
    Puffer_Anzahl.setContainer(&Puffer_Frame);
    FolderComboBox.setContainer(&Folder_Frame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Font_Label, &FontSize_Label, &Font_auswahl, &FontSize_Auswahl})
        c->setContainer(&Font_Frame);

    Autodelete_Frame.setContainer(&SSTab1, 1);
    autodelete_zeit_frame.setContainer(&Autodelete_Frame);
    delete_terminrypen_frame.setContainer(&Autodelete_Frame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &loeschen_vor_option, &loeschen_letzten_option, &vergangene_option, &DTPicker1,
             &loeschen_letzten_anzahl, &termin_loeschen_label, &serie_delete_check})
        c->setContainer(&autodelete_zeit_frame);
    for (forms::CheckBox* c : deleteKindBoxes())
        c->setContainer(&delete_terminrypen_frame);

    // Page 2 has no page frame of its own: its groups and loose controls sit directly on the tab.
    // That is why design lists four page frames for five pages.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &protocoll_frame, &fraConnection, &speed_frame, &IrDaCheck, &IrDADelay, &GlobalTimeOut, &timeout_label, &Label6})
        c->setContainer(&SSTab1, 2);
    for (int i = 0; i < optFlow.Count(); ++i)
        optFlow(i).setContainer(&protocoll_frame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&cboDataBits, &cboParity, &cboStopBits, &Label3, &Label4, &Label5})
        c->setContainer(&fraConnection);
    cboSpeed.setContainer(&speed_frame);

    Sprachen_Frame.setContainer(&SSTab1, 3);

    Sync_Frame.setContainer(&SSTab1, 4);
    typ_frame.setContainer(&Sync_Frame);
    termintypen_frame.setContainer(&Sync_Frame);
    zeitraum_frame.setContainer(&Sync_Frame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&ueberschreibt_Option, &fuellt_Option, &uebernimmt_Option, &abgleich_Option})
        c->setContainer(&typ_frame);
    for (forms::CheckBox* c : syncKindBoxes())
        c->setContainer(&termintypen_frame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Alarm_Option, &Alarm_Anzahl, &Alarm_Label, &ab_heute_Option, &ab_kalender_auswahl, &Einträge_von_bis_Option,
             &von_date, &bis_label, &bis_date, &nächsten_Option, &nächsten_anzahl, &auswahl})
        c->setContainer(&zeitraum_frame);

    Font_auswahl.setSorted(true);
    // Must follow the language loop above, because wireEvents looks up each flag image by name and
    // the lookup raises an error when the image does not exist yet.
    wireEvents();
}

// The dialog is built on the first call and the same object is returned from then on. Unloading
// does not destroy it, so its member variables keep their values from one opening to the next
// unless code resets them.
Einstellungen& Einstellungen::instance()
{
    static Einstellungen form;
    return form;
}

// The order is a contract: wireEvents uses one index for this array, for deleteKindBoxes and for
// both lists of handler names. A changed order here must be changed in all of them.
std::array<forms::CheckBox*, 7> Einstellungen::syncKindBoxes()
{
    return {&notiz_check, &treffen_check, &geburtstage_check, &nummer_check, &aniversity_check, &important_check, &all_check};
}

std::array<forms::CheckBox*, 7> Einstellungen::deleteKindBoxes()
{
    return {&delete_notiz_option,     &delete_treffen_option,   &delete_geburtstage_option, &delete_nummer_option,
            &delete_anniversy_option, &delete_important_option, &delete_all_option};
}

// Names are compared exactly, including case. An unknown name raises ObjectNotSet with that name
// as its text, so callers never get an empty result to check.
forms::OptionButton& Einstellungen::languageOption(const QString& name)
{
    for (forms::OptionButton& o : languageOptions)
        if (o.Name() == name)
            return o;
    vb::Raise(vb::err::ObjectNotSet, name);
}

// A language row without an image has no entry here and would raise the error, so callers test
// row.image before asking.
forms::Image& Einstellungen::languageImage(const QString& name)
{
    for (forms::Image& i : languageImages)
        if (i.Name() == name)
            return i;
    vb::Raise(vb::err::ObjectNotSet, name);
}

void Einstellungen::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    // Esc leaves the dialog as its close box does.
    setEscapeCloses(true);
    // Sizes are in twips, 1440 to the inch: at 96 dpi 7200 by 6700 is about 480 by 447 pixels.
    Move(0, 0, 7200, 6700);
    // The tab control draws each page's frame; the page frames only hold
    // their groups, which stand at and on their edges.
    for (forms::Frame* page : {&Allgemein_Frame, &Autodelete_Frame, &Sprachen_Frame, &Sync_Frame})
        page->setBorderStyle(0);
    cmdok.Move(0, 0, 1335, 375);
    cmdcancel.Move(0, 0, 1335, 375);
    cmdok.setCaption(QStringLiteral("OK"));
    cmdcancel.setCaption(QStringLiteral("Cancel"));
    port_label.setWidth(735);
    Alarm_Label.setWidth(615);
    termin_loeschen_label.setWidth(1095);
    termin_loeschen_label.setWordWrap(true);
    for (forms::ComboBox* c : {&cboPort, &FolderComboBox, &Font_auswahl, &FontSize_Auswahl, &auswahl, &cboDataBits,
                               &cboParity, &cboStopBits, &cboSpeed})
        c->setHeight(315);
    // Four characters keep a typed number at 9999 or below.
    nächsten_anzahl.setMaxLength(4);
    IrDADelay.setText(QStringLiteral("700"));
    GlobalTimeOut.setText(QStringLiteral("7500"));
    fraConnection.setCaption(QStringLiteral("Parameter"));
    // The loop runs to the size of optFlow, not of this list, so a further option button needs a
    // further caption here.
    const char* flows[] = {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (int i = 0; i < optFlow.Count(); ++i)
        optFlow(i).setCaption(QString::fromLatin1(flows[i]));

    const auto& rows = OptionsLanguages::all();
    for (const OptionsLanguage& row : rows) {
        if (row.image.isEmpty())
            continue;
        forms::Image& image = languageImage(row.image);
        image.Move(0, 0, 480, 480);
        // The picture is made in pixels for the same 480 twips as its box, 32 pixels at 96 dpi.
        image.setPicture(OptionsLanguages::flagPicture(row.flag, forms::toPixels(480)));
    }
}

void Einstellungen::wireEvents()
{
    ueberschreibt_Option.Click = [this] { ueberschreibt_Option_Click(); };
    fuellt_Option.Click = [this] { fuellt_Option_Click(); };
    uebernimmt_Option.Click = [this] { uebernimmt_Option_Click(); };
    abgleich_Option.Click = [this] { abgleich_Option_Click(); };
    Alarm_Option.Click = [this] { Alarm_Option_Click(); };
    ab_heute_Option.Click = [this] { ab_heute_Option_Click(); };
    Einträge_von_bis_Option.Click = [this] { Einträge_von_bis_Option_Click(); };
    nächsten_Option.Click = [this] { nächsten_Option_Click(); };
    Alarm_Anzahl.LostFocus = [this] { Alarm_Anzahl_LostFocus(); };
    nächsten_anzahl.Change = [this] { nächsten_anzahl_Change(); };
    auswahl.Click = [this] { auswahl_Click(); };
    // Any Click counts as the user's own choice of port. Code that sets this flag must do so after
    // a selection that itself raises Click, or the mark is lost.
    cboPort.Click = [this] { m_portShownInstead = false; };
    von_date.Change = [this] { von_date_Change(); };
    bis_date.Change = [this] { bis_date_Change(); };
    for (forms::DateControl* field : {&von_date, &bis_date}) {
        // The pointer is captured by value because the loop variable is gone when the event fires.
        // Leaving the field and picking a date go to separate handlers.
        field->LostFocus = [this, field] { date_Entered(*field); };
        field->Click = [this, field] { date_Picked(*field); };
    }

    // Static, so the lambdas below can read the names without capturing them and after this method
    // has returned.
    static const char* syncProcs[] = {"notiz_check_Click",      "treffen_check_Click",    "geburtstage_check_Click",
                                      "nummer_check_Click",     "aniversity_check_Click", "important_check_Click",
                                      "all_check_Click"};
    static const char* deleteProcs[] = {"delete_notiz_option_Click",     "delete_treffen_option_Click",
                                        "delete_geburtstage_option_Click", "delete_nummer_option_Click",
                                        "delete_anniversy_option_Click", "delete_important_option_Click",
                                        "delete_all_option_Click"};
    const auto sync = syncKindBoxes();
    const auto del = deleteKindBoxes();
    // One index ties box and name together: for i = 2, geburtstage_check reports
    // "geburtstage_check_Click" and delete_geburtstage_option reports
    // "delete_geburtstage_option_Click".
    for (std::size_t i = 0; i < sync.size(); ++i) {
        sync[i]->Click = [this, i] { kindBox_Click(syncProcs[i]); };
        del[i]->Click = [this, i] { kindBox_Click(deleteProcs[i]); };
    }
    autodel_check.Click = [this] { autodel_check_Click(); };
    sync_check.Click = [this] { sync_check_Click(); };
    ReadOnStart.Click = [this] { ReadOnStart_Click(); };
    loeschen_vor_option.Click = [this] { loeschen_vor_option_Click(); };
    loeschen_letzten_option.Click = [this] { loeschen_letzten_option_Click(); };
    vergangene_option.Click = [this] { vergangene_option_Click(); };
    loeschen_letzten_anzahl.LostFocus = [this] { loeschen_letzten_anzahl_LostFocus(); };
    Puffer_Anzahl.LostFocus = [this] { Puffer_Anzahl_LostFocus(); };
    RLX_Check.Click = [this] { RLX_Check_Click(); };
    Font_auswahl.Click = [this] { Font_auswahl_Click(); };
    FontSize_Auswahl.Click = [this] { FontSize_Auswahl_Click(); };
    FolderComboBox.DropDown = [this] { FolderComboBox_DropDown(); };
    IrDaCheck.Click = [this] { IrDaCheck_Click(); };
    IrDADelay.Change = [this] { numericOnly_Change(IrDADelay, QStringLiteral("1")); };
    GlobalTimeOut.Change = [this] { numericOnly_Change(GlobalTimeOut, QStringLiteral("7500")); };
    // The text is remembered on entering the box, and the KeyPress handlers below read it at the
    // time of the key, not of the wiring. They get the key by reference, so they can change it.
    IrDADelay.GotFocus = [this] { SavedIrDADelayText = IrDADelay.Text(); };
    GlobalTimeOut.GotFocus = [this] { SavedTimeOutText = GlobalTimeOut.Text(); };
    IrDADelay.KeyPress = [this](int16_t& key) { savedText_KeyPress(IrDADelay, SavedIrDADelayText, key); };
    GlobalTimeOut.KeyPress = [this](int16_t& key) { savedText_KeyPress(GlobalTimeOut, SavedTimeOutText, key); };
    cmdok.Click = [this] { cmdOK_Click(); };
    cmdcancel.Click = [this] { cmdcancel_Click(); };

    const auto& rows = OptionsLanguages::all();
    // The handler gets the row of the language table, not the position among the images, since
    // rows without an image are skipped.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].image.isEmpty())
            languageImage(rows[i].image).Click = [this, i] { languageImage_Click(int(i)); };
}

void Einstellungen::ShowModal(forms::Form* owner)
{
    // The flag is up only while this load runs, which lets loading code tell an opening from a
    // load caused by reading a control. A dialog that is already loaded is shown without loading
    // again.
    if (!isLoaded()) {
        m_openingToShow = true;
        Load();
        m_openingToShow = false;
    }
    // Asked again because loading can end with the form not loaded; then nothing is shown.
    if (isLoaded())
        Show(forms::vbModal, owner);
}

// Writes no setting itself; the program state is put right in Form_Unload, which the unload runs.
void Einstellungen::cmdcancel_Click()
{
    trappedVoid("Einstellungen", "cmdCancel_Click", [&] { Unload(); });
}

// Cancel is left untouched, so this handler never holds the dialog open. The main window is
// released only outside a silent run and when one is registered.
void Einstellungen::Form_Unload(int16_t& /*Cancel*/)
{
    ProgramState& p = prog();
    if (p.GlobalCommandSilent == 0 && p.OptionsMain) {
        p.OptionsMain->clearCommandBusy();
        p.OptionsMain->OnOffActiveBar();
    }
    // Outside the condition, so the open mark is also cleared in a silent run or without a main
    // window.
    p.OptionsOpen = 0;
}

// Builds the dialog if this is the first use, but does not load it. The stored address stays good
// until the program's static objects are destroyed.
void Einstellungen::linkOptionsFont() { prog().OptionsFont = &instance(); }

QString Einstellungen::fontName() { return Font_auswahl.Text(); }
QString Einstellungen::fontSizeText() { return FontSize_Auswahl.Text(); }

namespace Main_Modul {

void SilentOptionForm()
{
    trappedVoid("Main_Modul", "SilentOptionForm", [] {
        Einstellungen& dialog = Einstellungen::instance();
        // The progress window of the start stays open but out of sight: moved
        // off the screen and hidden, since a window manager keeps part of a
        // window that is moved off the screen on it.
        Status_Anzeige& status = Status_Anzeige::instance();
        // One full screen width to the left: on a screen 28800 twips wide the window starts at
        // -28800, so one no wider than the screen lies wholly outside it.
        status.setLeft(-forms::Screen::Width());
        status.setVisible(false);
        dialog.ShowModal(nullptr);
    });
}

} // namespace Main_Modul
