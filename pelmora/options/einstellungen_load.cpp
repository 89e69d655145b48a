// The options dialog's load: defaults of unset settings, captions, the port
// list and every setting copied into its control.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/options/options_languages.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/rlx_link.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"
#include "platform/rlx/rlx.h"
#include "platform/serial/mscomm.h"

#include <algorithm>

namespace {

const QString& text(int id) { return prog().LanguageTexts[id]; }

// Captions by language text, whatever the kind of control.
struct CaptionText {
    forms::Control* control;
    int text;
};

// The first cast that succeeds picks the setCaption to call. A control that is none of the three
// kinds keeps its caption, and no error is raised.
void setCaptions(std::initializer_list<CaptionText> captions)
{
    for (const CaptionText& c : captions) {
        if (auto* button = dynamic_cast<forms::ButtonControl*>(c.control))
            button->setCaption(text(c.text));
        else if (auto* label = dynamic_cast<forms::Label*>(c.control))
            label->setCaption(text(c.text));
        else if (auto* frame = dynamic_cast<forms::Frame*>(c.control))
            frame->setCaption(text(c.text));
    }
}

// Bits 0 to 6 of a kind mask into the seven boxes; higher bits are ignored.
void decodeKinds(int16_t mask, const std::array<forms::CheckBox*, 7>& boxes)
{
    // Unset bits write 0 as well, so the boxes match the mask whatever they showed before. A mask
    // of 5 ticks the first and third box and clears the rest; 64 ticks only the seventh.
    for (int bit = 0; bit < 7; ++bit)
        boxes[std::size_t(bit)]->setValue((mask >> bit) & 1 ? 1 : 0);
}

// The ports of the PC: the phone server's port list, else the serial probe.
// Every failure here only leaves the list shorter.
QStringList portList()
{
    QStringList ports;
    try {
        auto object = com::CreateObject<rlx::IRLXPorts>(rlx::CLSID_RLXPorts);
        if (object) {
            // Once the object exists its answer is final: an empty list is returned as it is,
            // without trying the serial probe.
            RLX::RLXGetCommPort(object.get(), ports);
            return ports;
        }
    } catch (...) {
    }
    // Reached when the object could not be created or its call threw. The probe works on the same
    // list object, which is not cleared in between.
    try {
        serial::MSComm probe;
        ComDrvCode::GetCommPort(probe, ports);
    } catch (...) {
    }
    return ports;
}

} // namespace

// Runs in a fixed order: unset settings get defaults, LoadPropertySettings copies the stored
// values into the controls, and only then are the tabs and buttons set by what the controls show.
// A silent run takes the same path but skips the captions and lists that only a person would see.
void Einstellungen::Form_Load()
{
    m_fromEntered = m_toEntered = false;
    ProgramState& p = prog();
    const bool silent = p.GlobalCommandSilent != 0;
    try {
        RLX_Check.setValue(p.UseRLX ? 1 : 0);
        RLX_Check.setVisible(false);
        p.OptionsOpen = -1;
        // 0 stands for a setting never chosen. LoadPropertySettings selects a range only for 1 to
        // 4, so without this line no range mode would be picked for an unset value.
        if (p.SyncZeitraum == 0)
            Einträge_von_bis_Option.setValue(true);
        if (p.SyncTyp == 0) {
            // 2 is the position of fuellt_Option in the types array of LoadPropertySettings (index
            // 2 - 1), so the stored number and the selected option agree.
            p.SyncTyp = 2;
            fuellt_Option.setValue(true);
        }
        if (p.SyncTermine == 0) {
            // 64 is bit 6, the highest of the seven bits decodeKinds reads, so the later load
            // ticks the seventh kind box.
            p.SyncTermine = 64;
            all_check.setValue(1);
        }

        SSTab1.setTabCaption(4, text(606));
        // One text per kind box, in the order of syncKindBoxes. The removal boxes further down
        // take their captions from the same array, so both sets must keep the same order and
        // length.
        const int kindTexts[] = {608, 629, 609, 630, 971, 972, 607};
        const auto sync = syncKindBoxes();
        for (std::size_t i = 0; i < sync.size(); ++i)
            sync[i]->setCaption(text(kindTexts[i]));
        setCaptions({{&port_label, 704}, {&ReadOnStart, 692}, {&ReadonStartvCard, 693}, {&ueberschreibt_Option, 632},
                     {&fuellt_Option, 633}, {&uebernimmt_Option, 634}, {&abgleich_Option, 635}, {&Alarm_Option, 636},
                     {&ab_heute_Option, 637}, {&Einträge_von_bis_Option, 638}, {&nächsten_Option, 639},
                     {&Puffer_Frame, 694}, {&Puffer_Label, 703}, {&typ_frame, 611}, {&zeitraum_frame, 612},
                     {&termintypen_frame, 613}, {&Alarm_Label, 697}, {&bis_label, 610}});

        // The count is set before the unit because nächsten_anzahl_Change refills auswahl with the
        // unit names, and a position can only be selected in a filled list. A count of 0 or below
        // becomes 1, in the setting too.
        if (p.SyncnaechstenAnzahl > 0) {
            nächsten_anzahl.setText(QString::number(p.SyncnaechstenAnzahl));
        } else {
            nächsten_anzahl.setText(QStringLiteral("1"));
            p.SyncnaechstenAnzahl = 1;
        }
        // 5 lies outside the unit positions 0 to 3, so it is shown as position 1 and stored that
        // way from here on.
        if (p.SyncTageWochenMonate == 5) {
            auswahl.setListIndex(1);
            p.SyncTageWochenMonate = 1;
        } else {
            auswahl.setListIndex(p.SyncTageWochenMonate);
        }
        // 0 means no start date was stored. Today is then written back to the setting too, so the
        // control and the program state hold the same day.
        if (p.SyncEintraegeab != 0) {
            ab_kalender_auswahl.setValue(p.SyncEintraegeab);
        } else {
            ab_kalender_auswahl.setValue(oledate::Today());
            p.SyncEintraegeab = oledate::Today();
        }

        const QString& range = p.SyncEintraegevonbis;
        // A usable range is two dates joined by a tab. Text shorter than two characters counts as
        // no range, and the sync window supplies both ends.
        if (range.size() < 2) {
            von_date.setValue(oledate::Format(p.SyncWindowStart, p.ShortDateFormat));
            bis_date.setValue(oledate::DatePart(p.SyncWindowEnd));
        } else {
            const int tab = range.indexOf(QLatin1Char('\t'));
            // The first part still carries the tab, which trimmed() removes before parsing. With
            // "A", a tab and "B", tab is 1, left(2) gives "A" plus the tab, and mid(2) gives "B".
            const QString first = tab < 0 ? range : range.left(tab + 1);
            const QString second = tab < 0 ? QString() : range.mid(tab + 1);
            oledate::Date from = 0;
            oledate::Date to = 0;
            // Both halves must parse. If either one fails, both fields come from the sync window,
            // so a stored date is not paired with a date from the window.
            if (oledate::tryCDate(first.trimmed(), from) && oledate::tryCDate(second.trimmed(), to)) {
                von_date.setValue(oledate::DatePart(from));
                bis_date.setValue(oledate::DatePart(to));
            } else {
                von_date.setValue(oledate::DatePart(oledate::CDate(oledate::Format(p.SyncWindowStart, p.ShortDateFormat))));
                bis_date.setValue(oledate::DatePart(p.SyncWindowEnd));
            }
        }

        Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2);
        // Has to come before the code below, which reads autodel_check and sync_check to decide
        // which tabs are enabled and fills in the cases the load skips, such as a DelOption or
        // SaveTyp of 0.
        LoadPropertySettings();

        setCaption(text(449) + QStringLiteral("-") + text(709));
        if (forms::pictures::has(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon))
            setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));

        Font_Frame.setCaption(QString());
        setCaptions({{&Font_Label, 648}, {&FontSize_Label, 649}, {&saveNow, 695}, {&saveLater, 696}, {&saveFrame, 707},
                     {&comport_Frame, 557}, {&autodel_check, 628}, {&sync_check, 555}});
        SSTab1.setTabCaption(0, text(603));

        // The removal reads its settings only through the removal controls,
        // so they are filled in every run, the silent one too.
        if (p.DelTermine == 0)
            delete_all_option.setValue(1);
        serie_delete_check.setValue(p.DelSerie);
        // LoadPropertySettings picks a removal rule only for 1 to 3; an unset 0 falls to the first
        // rule here.
        if (p.DelOption == 0)
            loeschen_vor_option.setValue(true);

        // The silent branch leaves the dialog on tab 4 and hides tabs 1 to 3. The language
        // options, the font list and the OK button are set up only in the other branch.
        if (silent) {
            SSTab1.setTabVisible(0, true);
            SSTab1.setTabVisible(1, false);
            SSTab1.setTabVisible(2, false);
            SSTab1.setTabVisible(3, false);
            SSTab1.setTab(4);
            Font_auswahl.setEnabled(false);
            FontSize_Auswahl.setVisible(false);
            FontSize_Label.setVisible(false);
        } else {
            protocoll_frame.setCaption(text(710));
            ReadOnStart.setValue(p.ReadOnStart);
            ReadonStartvCard.setValue(p.ReadOnStartvCard);
            SSTab1.setTabCaption(1, text(604));
            SSTab1.setTabCaption(2, text(557));
            SSTab1.setTabCaption(3, text(605));
            SSTab1.setTabVisible(2, false);
            setCaptions({{&autodelete_zeit_frame, 631}, {&loeschen_letzten_option, 640}, {&loeschen_vor_option, 641},
                         {&termin_loeschen_label, 614}, {&vergangene_option, 642}, {&delete_terminrypen_frame, 613}});
            const auto del = deleteKindBoxes();
            for (std::size_t i = 0; i < del.size(); ++i)
                del[i]->setCaption(text(kindTexts[i]));
            serie_delete_check.setCaption(text(643));
            const auto& rows = OptionsLanguages::all();
            // languageOptions and the language table run in parallel, so option i must belong to
            // row i, and a new row needs an option of its own.
            for (std::size_t i = 0; i < rows.size(); ++i)
                languageOptions[i].setCaption(text(rows[i].caption));
            const int chosen = OptionsLanguages::indexOfCode(p.Sprache);
            // A language code the table does not hold gives a negative index, and the English
            // option is selected instead.
            languageOption(chosen >= 0 ? rows[std::size_t(chosen)].option : QStringLiteral("englisch_option")).setValue(true);
            setCaptions({{&timeout_label, 624}, {&speed_frame, 625}, {&IrDaCheck, 626}});
            fraConnection.setCaption(QStringLiteral("Parameter"));
            protocoll_frame.setCaption(text(627));
            SSTab1.setTab(0);
            // Tabs 1 and 4 follow their check boxes, as in autodel_check_Click and
            // sync_check_Click. Setting it here covers a box that was already off and so raised no
            // change.
            if (autodel_check.Value() == 0)
                SSTab1.setTabEnabled(1, false);
            if (sync_check.Value() == 0)
                SSTab1.setTabEnabled(4, false);
            if (p.SaveTyp == 0)
                saveNow.setValue(true);

            Font_auswahl.Clear();
            Font_auswahl.AddItem(QStringLiteral("Default-Font"));
            for (const QString& name : forms::FontNames())
                Font_auswahl.AddItem(name);
            // -1 marks a font not chosen yet. The default entry is looked up by name, so its place
            // in the list does not matter; index 0 stays if it is not found.
            if (p.FormFontIndex == -1) {
                p.FormFontIndex = 0;
                for (int i = 0; i < Font_auswahl.ListCount(); ++i)
                    if (Font_auswahl.List(i) == QLatin1String("Default-Font")) {
                        p.FormFontIndex = int16_t(i);
                        break;
                    }
            }
            FontSize_Auswahl.AddItem(QStringLiteral("8"));
            FontSize_Auswahl.AddItem(QStringLiteral("9"));
            FontSize_Auswahl.setListIndex(p.FormFontSizeIndex);
            Font_auswahl.setListIndex(p.FormFontIndex);
            // The click handlers of both lists set these marks to -1. Clearing them after the two
            // selections above keeps the load itself from counting as a change by the user.
            p.FontChanged = 0;
            p.FontSizeChanged = 0;
            FontSize_Auswahl.setVisible(false);
            FontSize_Label.setVisible(false);
            cmdok.setEnabled(true);
        }

        InitEinstellungen();
        Allgemein::SetFont(*this, p.UserSizeFont, p.UserFont);

        OptionsOutlookLink* outlook = p.OptionsOutlook;
        if (outlook && outlook->available()) {
            // The folder list is built only when a contact folder is already open. Otherwise the
            // stored text is emptied and FolderComboBox_DropDown fetches the folders when the list
            // is first opened.
            if (outlook->contactFolderOpen()) {
                outlook->BuildOutlookContactFolderList(FolderComboBox);
                p.FolderListText = FolderComboBox.Text();
            } else {
                p.FolderListText.clear();
            }
            if (silent)
                sync_check.setEnabled(false);
            else
                sync_check.setEnabled(true);
        } else {
            FolderComboBox.setEnabled(false);
            p.FolderListText.clear();
            // Without Outlook the sync box is cleared and locked. Only the control changes; p.Sync
            // keeps its stored value here.
            sync_check.setValue(0);
            sync_check.setEnabled(false);
        }
    } catch (...) {
        // A failed load is reported, not passed on to the caller, and the dialog is hidden so that
        // no half-filled controls are shown. The main window's busy state is released only in a
        // run that is not silent.
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), QStringLiteral("Einstellungen"),
                                 QStringLiteral("Form_Load"));
        if (!silent && p.OptionsMain) {
            p.OptionsMain->clearCommandBusy();
            p.OptionsMain->OnOffActiveBar();
        }
        setVisible(false);
    }
}

// Copies the stored settings into the controls without repairing them: a number outside its option
// list selects nothing, so whatever Form_Load chose as default stays.
void Einstellungen::LoadPropertySettings()
{
    ProgramState& p = prog();
    const QStringList ports = portList();
    trappedVoid("Einstellungen", "LoadPropertySettings", [&] {
        // Becomes true only when the list has ports but not the stored one, so that the first port
        // is on display in its place.
        m_portShownInstead = false;
        cboPort.Clear();
        for (const QString& port : ports)
            cboPort.AddItem(port);
        if (cboPort.ListCount() == 0) {
            // Only a person about to see the dialog is told; a silent run or
            // a load caused by reading a control shows no box.
            if (m_openingToShow && p.GlobalCommandSilent == 0)
                msgbox::MsgBox(text(558), msgbox::vbExclamation);
        } else {
            // The stored port when the list holds it, else the list's first.
            int found = -1;
            for (int i = 0; i < cboPort.ListCount() && found < 0; ++i)
                if (QString::compare(cboPort.List(i), p.PORT, Qt::CaseInsensitive) == 0)
                    found = i;
            // found is -1 when no entry matches, and max turns that into position 0. With the
            // entries COM1 and COM3, a stored "com3" selects position 1, while "COM7" selects
            // position 0 and sets the mark.
            cboPort.setListIndex(std::max(found, 0));
            m_portShownInstead = found < 0;
        }
        sync_check.setValue(p.Sync);
        forms::OptionButton* types[] = {&ueberschreibt_Option, &fuellt_Option, &uebernimmt_Option, &abgleich_Option};
        // Stored types count from 1 and the array from 0. The range check also keeps a stray value
        // from reading past the array; the range modes and removal rules below work the same way.
        if (p.SyncTyp >= 1 && p.SyncTyp <= 4)
            types[p.SyncTyp - 1]->setValue(true);
        decodeKinds(p.SyncTermine, syncKindBoxes());
        forms::OptionButton* ranges[] = {&Alarm_Option, &ab_heute_Option, &Einträge_von_bis_Option, &nächsten_Option};
        if (p.SyncZeitraum >= 1 && p.SyncZeitraum <= 4)
            ranges[p.SyncZeitraum - 1]->setValue(true);
        Alarm_Anzahl.setText(QString::number(p.SyncAlarmAnzahl));
        Puffer_Anzahl.setText(QString::number(p.freeMobileEntries));

        // The removal controls, in every run: the automatic removal reads them.
        DTPicker1.setValue(p.DelDate != 0 ? p.DelDate : oledate::Today());
        forms::OptionButton* rules[] = {&loeschen_vor_option, &loeschen_letzten_option, &vergangene_option};
        if (p.DelOption >= 1 && p.DelOption <= 3)
            rules[p.DelOption - 1]->setValue(true);
        decodeKinds(p.DelTermine, deleteKindBoxes());
        loeschen_letzten_anzahl.setText(QString::number(p.DelAnzahl));

        // A silent run ends here, after the removal controls it needs. The automatic removal box
        // and the save choice are left as they were.
        if (p.GlobalCommandSilent != 0)
            return;
        autodel_check.setValue(p.Autodel);
        if (p.SaveTyp == 1)
            saveNow.setValue(true);
        else if (p.SaveTyp == 2)
            saveLater.setValue(true);
    });
}
