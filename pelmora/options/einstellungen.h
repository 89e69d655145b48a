#pragma once
// Einstellungen: the options dialog. Every setting the user may change has a
// control here; loading copies the settings in, OK copies them back and
// saves them, and the handlers keep the controls consistent in between.

#include "pelmora/foundation/logwindow_state.h"
#include "pelmora/options/options_layout.h"
#include "platform/forms/controls.h"
#include "platform/forms/datecontrol.h"
#include "platform/forms/form.h"
#include "platform/forms/tabcontrol.h"

#include <array>
#include <deque>

class Einstellungen : public forms::Form, public OptionsFontLink {
public:
    static Einstellungen& instance();

    // Loads the dialog on the way to being shown and shows it modally over
    // `owner` (null: alone). A load caused only by reading a control shows
    // no warning box.
    void ShowModal(forms::Form* owner);

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;
    void LoadPropertySettings();
    void InitEinstellungen();
    void cmdOkCheck();
    void cmdOK_Click();
    void cmdcancel_Click();

    // The font choices for the summary print: once linked, reading them
    // loads the dialog without showing it. Start-up links it once.
    static void linkOptionsFont();
    QString fontName() override;
    QString fontSizeText() override;

    // The layout's places and sizes in twips as computed, before the
    // window's pixel grid rounds them.
    const OptionsLayout& layoutTwips() const { return m_layout; }

    forms::TabControl SSTab1{this, QStringLiteral("SSTab1"), 5};
    forms::CommandButton cmdok{this, QStringLiteral("cmdok")};
    forms::CommandButton cmdcancel{this, QStringLiteral("cmdcancel")};

    // General tab.
    forms::Frame Allgemein_Frame{this, QStringLiteral("Allgemein_Frame")};
    forms::CheckBox ReadOnStart{this, QStringLiteral("ReadOnStart")};
    forms::CheckBox ReadonStartvCard{this, QStringLiteral("ReadonStartvCard")};
    forms::CheckBox autodel_check{this, QStringLiteral("autodel_check")};
    forms::CheckBox sync_check{this, QStringLiteral("sync_check")};
    forms::CheckBox RLX_Check{this, QStringLiteral("RLX_Check")};
    forms::Frame saveFrame{this, QStringLiteral("saveFrame")};
    forms::OptionButton saveNow{this, QStringLiteral("saveNow")};
    forms::OptionButton saveLater{this, QStringLiteral("saveLater")};
    forms::Frame comport_Frame{this, QStringLiteral("comport_Frame")};
    forms::Label port_label{this, QStringLiteral("port_label")};
    forms::ComboBox cboPort{this, QStringLiteral("cboPort"), 0};
    forms::Frame Puffer_Frame{this, QStringLiteral("Puffer_Frame")};
    forms::Label Puffer_Label{this, QStringLiteral("Puffer_Label")};
    forms::TextBox Puffer_Anzahl{this, QStringLiteral("Puffer_Anzahl")};
    forms::Frame Folder_Frame{this, QStringLiteral("Folder_Frame")};
    forms::ComboBox FolderComboBox{this, QStringLiteral("FolderComboBox")};
    forms::Frame Font_Frame{this, QStringLiteral("Font_Frame")};
    forms::Label Font_Label{this, QStringLiteral("Font_Label")};
    forms::Label FontSize_Label{this, QStringLiteral("FontSize_Label")};
    forms::ComboBox Font_auswahl{this, QStringLiteral("Font_auswahl")};
    forms::ComboBox FontSize_Auswahl{this, QStringLiteral("FontSize_Auswahl")};

    // Autodelete Settings tab.
    forms::Frame Autodelete_Frame{this, QStringLiteral("Autodelete_Frame")};
    forms::Frame autodelete_zeit_frame{this, QStringLiteral("autodelete_zeit_frame")};
    forms::OptionButton loeschen_vor_option{this, QStringLiteral("loeschen_vor_option")};
    forms::OptionButton loeschen_letzten_option{this, QStringLiteral("loeschen_letzten_option")};
    forms::OptionButton vergangene_option{this, QStringLiteral("vergangene_option")};
    forms::DateControl DTPicker1{this, QStringLiteral("DTPicker1")};
    forms::TextBox loeschen_letzten_anzahl{this, QStringLiteral("loeschen_letzten_anzahl")};
    forms::Label termin_loeschen_label{this, QStringLiteral("termin_loeschen_label")};
    forms::CheckBox serie_delete_check{this, QStringLiteral("serie_delete_check")};
    forms::Frame delete_terminrypen_frame{this, QStringLiteral("delete_terminrypen_frame")};
    forms::CheckBox delete_all_option{this, QStringLiteral("delete_all_option")};
    forms::CheckBox delete_notiz_option{this, QStringLiteral("delete_notiz_option")};
    forms::CheckBox delete_treffen_option{this, QStringLiteral("delete_treffen_option")};
    forms::CheckBox delete_geburtstage_option{this, QStringLiteral("delete_geburtstage_option")};
    forms::CheckBox delete_nummer_option{this, QStringLiteral("delete_nummer_option")};
    forms::CheckBox delete_anniversy_option{this, QStringLiteral("delete_anniversy_option")};
    forms::CheckBox delete_important_option{this, QStringLiteral("delete_important_option")};

    // COM-Port settings tab (never shown; its values are stored nowhere).
    forms::Frame protocoll_frame{this, QStringLiteral("protocoll_frame")};
    forms::ControlArray<forms::OptionButton> optFlow{this, QStringLiteral("optFlow"), 4};
    forms::Frame fraConnection{this, QStringLiteral("fraConnection")};
    forms::ComboBox cboDataBits{this, QStringLiteral("cboDataBits")};
    forms::ComboBox cboParity{this, QStringLiteral("cboParity")};
    forms::ComboBox cboStopBits{this, QStringLiteral("cboStopBits")};
    forms::Label Label3{this, QStringLiteral("Label3")};
    forms::Label Label4{this, QStringLiteral("Label4")};
    forms::Label Label5{this, QStringLiteral("Label5")};
    forms::Frame speed_frame{this, QStringLiteral("speed_frame")};
    forms::ComboBox cboSpeed{this, QStringLiteral("cboSpeed")};
    forms::CheckBox IrDaCheck{this, QStringLiteral("IrDaCheck")};
    forms::TextBox IrDADelay{this, QStringLiteral("IrDADelay")};
    forms::TextBox GlobalTimeOut{this, QStringLiteral("GlobalTimeOut")};
    forms::Label timeout_label{this, QStringLiteral("timeout_label")};
    forms::Label Label6{this, QStringLiteral("Label6")};

    // Language Settings tab: one option per language, in the order of the
    // language table, and the flag images of the first thirteen.
    forms::Frame Sprachen_Frame{this, QStringLiteral("Sprachen_Frame")};
    std::deque<forms::OptionButton> languageOptions;
    std::deque<forms::Image> languageImages;
    forms::OptionButton& languageOption(const QString& name);
    forms::Image& languageImage(const QString& name);

    // Sync-settings tab.
    forms::Frame Sync_Frame{this, QStringLiteral("Sync_Frame")};
    forms::Frame typ_frame{this, QStringLiteral("typ_frame")};
    forms::OptionButton ueberschreibt_Option{this, QStringLiteral("ueberschreibt_Option")};
    forms::OptionButton fuellt_Option{this, QStringLiteral("fuellt_Option")};
    forms::OptionButton uebernimmt_Option{this, QStringLiteral("uebernimmt_Option")};
    forms::OptionButton abgleich_Option{this, QStringLiteral("abgleich_Option")};
    forms::Frame termintypen_frame{this, QStringLiteral("termintypen_frame")};
    forms::CheckBox all_check{this, QStringLiteral("all_check")};
    forms::CheckBox notiz_check{this, QStringLiteral("notiz_check")};
    forms::CheckBox treffen_check{this, QStringLiteral("treffen_check")};
    forms::CheckBox geburtstage_check{this, QStringLiteral("geburtstage_check")};
    forms::CheckBox nummer_check{this, QStringLiteral("nummer_check")};
    forms::CheckBox aniversity_check{this, QStringLiteral("aniversity_check")};
    forms::CheckBox important_check{this, QStringLiteral("important_check")};
    forms::Frame zeitraum_frame{this, QStringLiteral("zeitraum_frame")};
    forms::OptionButton Alarm_Option{this, QStringLiteral("Alarm_Option")};
    forms::TextBox Alarm_Anzahl{this, QStringLiteral("Alarm_Anzahl")};
    forms::Label Alarm_Label{this, QStringLiteral("Alarm_Label")};
    forms::OptionButton ab_heute_Option{this, QStringLiteral("ab_heute_Option")};
    forms::DateControl ab_kalender_auswahl{this, QStringLiteral("ab_kalender_auswahl")};
    forms::OptionButton Einträge_von_bis_Option{this, QStringLiteral("Einträge_von_bis_Option")};
    forms::DateControl von_date{this, QStringLiteral("von_date")};
    forms::Label bis_label{this, QStringLiteral("bis_label")};
    forms::DateControl bis_date{this, QStringLiteral("bis_date")};
    forms::OptionButton nächsten_Option{this, QStringLiteral("nächsten_Option")};
    forms::TextBox nächsten_anzahl{this, QStringLiteral("nächsten_anzahl")};
    forms::ComboBox auswahl{this, QStringLiteral("auswahl")};

    // The seven kind boxes of a tab by mask bit (0 memos .. 6 all).
    std::array<forms::CheckBox*, 7> syncKindBoxes();
    std::array<forms::CheckBox*, 7> deleteKindBoxes();

    // Handlers (control rules).
    void ueberschreibt_Option_Click();
    void fuellt_Option_Click();
    void uebernimmt_Option_Click();
    void abgleich_Option_Click();
    void Alarm_Option_Click();
    void ab_heute_Option_Click();
    void Einträge_von_bis_Option_Click();
    void nächsten_Option_Click();
    void Alarm_Anzahl_LostFocus();
    void nächsten_anzahl_Change();
    void auswahl_Click();
    void von_date_Change();
    void bis_date_Change();
    void kindBox_Click(const char* procedure);
    void autodel_check_Click();
    void sync_check_Click();
    void ReadOnStart_Click();
    void loeschen_vor_option_Click();
    void loeschen_letzten_option_Click();
    void vergangene_option_Click();
    void loeschen_letzten_anzahl_LostFocus();
    void Puffer_Anzahl_LostFocus();
    void RLX_Check_Click();
    void Font_auswahl_Click();
    void FontSize_Auswahl_Click();
    void FolderComboBox_DropDown();
    void IrDaCheck_Click();
    void numericOnly_Change(forms::TextBox& box, const QString& fallback);
    void savedText_KeyPress(forms::TextBox& box, const QString& saved, int16_t& KeyAscii);
    void languageImage_Click(int row);

private:
    Einstellungen();
    void design() override;
    void wireEvents();
    void syncTypeEnable(bool alarmEnabled);
    void dateGuard(forms::DateControl& changed, oledate::Date& remembered);
    // The user's entry in a range field: the flag that it waits to be
    // checked, the reason it cannot be taken (empty when it can), taking it
    // (false, and a box with the reason, when it cannot be taken).
    bool& entered(const forms::DateControl& field);
    QString dateProblem(forms::DateControl& field);
    bool dateTaken(forms::DateControl& field);
    void date_Entered(forms::DateControl& field);
    void date_Picked(forms::DateControl& field);
    // OK's check of the range in use; false (the reason told) to stay open.
    bool rangeTaken();
    void applyLayout();

    bool m_openingToShow = false;
    // The stored port is not in the list: its first entry is shown in its
    // place, and OK keeps the stored port unless the user picks another.
    bool m_portShownInstead = false;
    bool m_fromEntered = false;
    bool m_toEntered = false;
    OptionsLayout m_layout;
    QString SavedTimeOutText;
    QString SavedIrDADelayText;
};

namespace Main_Modul {

// Shows the options dialog alone in a silent OPTIONS run: loads it, moves
// the progress window off the screen and shows the dialog modally. Returns
// when the dialog has unloaded; the run then ends.
void SilentOptionForm();

} // namespace Main_Modul
