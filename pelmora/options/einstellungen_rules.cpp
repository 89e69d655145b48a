// The options dialog's control rules: enabling by sync type, range mode and
// removal rule, the count and date limits, the OK check, the folder list's
// first drop-down, the font marks and the hidden port tab. The range's date
// fields are einstellungen_dates.cpp.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/options/options_languages.h"
#include "platform/errors/numbers.h"

#include <QLocale>

namespace {

// The leading-number value of a text, as Val reads it.
double leading(const QString& text) { return vb::Val(text); }

// A number as text with room for its sign: one blank before a value of 0
// and above.
QString withSign(double value)
{
    // Up to 15 significant digits, without trailing zeros: 500 gives " 500" and -3 gives "-3".
    const QString digits = QString::number(value, 'g', 15);
    return value >= 0 ? QStringLiteral(" ") + digits : digits;
}

// The largest count of the next-N-units range for a unit position; -1 for
// a position outside 0..3.
int unitCap(int position)
{
    static const int caps[] = {1095, 156, 36, 3};
    // Both callers apply a limit only when it is 0 or above, so a list without a selection
    // (position -1) leaves the count alone.
    return position >= 0 && position <= 3 ? caps[position] : -1;
}

} // namespace

// The way back from uebernimmt_Option_Click, which locks all of these controls. It only enables,
// apart from Alarm_Option, whose state the caller decides because abgleich_Option does not allow
// that range.
void Einstellungen::syncTypeEnable(bool alarmEnabled)
{
    Alarm_Option.setEnabled(alarmEnabled);
    ab_heute_Option.setEnabled(true);
    Einträge_von_bis_Option.setEnabled(true);
    nächsten_Option.setEnabled(true);
    for (forms::CheckBox* box : syncKindBoxes())
        box->setEnabled(true);
    // Only the inputs of the selected range mode are opened again. The others stay as the range
    // handlers left them, so the dialog returns to the state before the lock.
    if (Einträge_von_bis_Option.Value()) {
        von_date.setEnabled(true);
        bis_date.setEnabled(true);
    }
    if (nächsten_Option.Value()) {
        nächsten_anzahl.setEnabled(true);
        auswahl.setEnabled(true);
    }
    if (ab_heute_Option.Value())
        ab_kalender_auswahl.setEnabled(true);
    if (Alarm_Option.Value())
        Alarm_Anzahl.setEnabled(true);
}

void Einstellungen::ueberschreibt_Option_Click()
{
    if (ueberschreibt_Option.Value())
        syncTypeEnable(true);
}

void Einstellungen::fuellt_Option_Click()
{
    if (fuellt_Option.Value())
        syncTypeEnable(true);
}

void Einstellungen::abgleich_Option_Click()
{
    if (abgleich_Option.Value())
        syncTypeEnable(false);
    // A selected Alarm_Option would stay chosen although it is disabled for this type, so the
    // selection moves to the from-to range.
    if (Alarm_Option.Value())
        Einträge_von_bis_Option.setValue(true);
}

void Einstellungen::uebernimmt_Option_Click()
{
    // A click that leaves the option unselected must not lock anything; the handler of the newly
    // chosen type enables the controls.
    if (!uebernimmt_Option.Value())
        return;
    // Only the enabled state changes, not the selection. syncTypeEnable relies on that later to
    // find which range mode was active.
    for (forms::OptionButton* o : {&Alarm_Option, &ab_heute_Option, &Einträge_von_bis_Option, &nächsten_Option})
        o->setEnabled(false);
    for (forms::CheckBox* box : syncKindBoxes())
        box->setEnabled(false);
    all_check.setValue(1);
    // The inputs are of different control classes, so the list names the common base type; it
    // could not be deduced from the pointers.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&von_date, &bis_date, &nächsten_anzahl, &auswahl,
                                                                    &ab_kalender_auswahl, &Alarm_Anzahl})
        c->setEnabled(false);
}

namespace {

// Which inputs a range mode enables: count of entries, from-date, from-to
// dates, count and unit.
struct RangeInputs {
    bool alarm, from, fromTo, next;
};

// Shared body of the four range handlers. It writes the enabled state of all six inputs each time,
// so a mode need not know which one was active before it. An option that is not selected changes
// nothing.
void rangeRule(Einstellungen& d, forms::OptionButton& option, const char* proc, const std::function<RangeInputs()>& inputs)
{
    trappedVoid("Einstellungen", proc, [&] {
        if (!option.Value())
            return;
        // Asked only at the click, not when the handler is set up, so the answer reflects the sync
        // type chosen at that moment.
        const RangeInputs on = inputs();
        d.Alarm_Anzahl.setEnabled(on.alarm);
        d.ab_kalender_auswahl.setEnabled(on.from);
        d.von_date.setEnabled(on.fromTo);
        d.bis_date.setEnabled(on.fromTo);
        d.nächsten_anzahl.setEnabled(on.next);
        d.auswahl.setEnabled(on.next);
    });
}

} // namespace

// While the phone's entries are taken over whole (PIM transfers from mobile)
// no range applies: every range mode keeps its inputs disabled then, as the
// from-to mode does, so that no input stays enabled beside its disabled option.
void Einstellungen::Alarm_Option_Click()
{
    rangeRule(*this, Alarm_Option, "Alarm_Option_Click",
              [this] { return RangeInputs{!uebernimmt_Option.Value(), false, false, false}; });
}

void Einstellungen::ab_heute_Option_Click()
{
    rangeRule(*this, ab_heute_Option, "ab_heute_Option_Click",
              [this] { return RangeInputs{false, !uebernimmt_Option.Value(), false, false}; });
}

void Einstellungen::Einträge_von_bis_Option_Click()
{
    rangeRule(*this, Einträge_von_bis_Option, "Einträge_von_bis_Option_Click",
              [this] { return RangeInputs{false, false, !uebernimmt_Option.Value(), false}; });
}

void Einstellungen::nächsten_Option_Click()
{
    rangeRule(*this, nächsten_Option, "nächsten_Option_Click",
              [this] { return RangeInputs{false, false, false, !uebernimmt_Option.Value()}; });
}

void Einstellungen::Alarm_Anzahl_LostFocus()
{
    // Checked on leaving the field, so half-typed numbers are not disturbed. With a capacity of
    // 500, "600" becomes "500", while "-2" or text that is no number becomes "0".
    const QString t = Alarm_Anzahl.Text();
    if (!vb::IsNumeric(t) || leading(t) < 0)
        Alarm_Anzahl.setText(QStringLiteral("0"));
    else if (leading(t) > prog().MobileCapacity)
        Alarm_Anzahl.setText(QString::number(prog().MobileCapacity));
}

void Einstellungen::nächsten_anzahl_Change()
{
    trappedVoid("Einstellungen", "nächsten_anzahl_Change", [&] {
        ProgramState& p = prog();
        const QString t = nächsten_anzahl.Text();
        if (!vb::IsNumeric(t) || leading(t) < 0) {
            // The replacement passes the test above, so a change event raised by this line does
            // not come back here.
            nächsten_anzahl.setText(QStringLiteral("0"));
            return;
        }
        // Compares the text, not the value: only exactly "1" takes the first text of each pair,
        // while "01" or "2" takes the second.
        const bool one = t == QLatin1String("1");
        const int ids[4][2] = {{532, 533}, {534, 535}, {536, 537}, {538, 539}};
        for (int i = 0; i < 4; ++i)
            p.PeriodUnitNames[std::size_t(i)] = p.LanguageTexts[ids[i][one ? 0 : 1]];
        // Clear drops the selection, so the position is saved first and restored after the refill.
        // If nothing was selected, position 1 is used.
        const int kept = auswahl.ListIndex();
        auswahl.Clear();
        for (const QString& unit : p.PeriodUnitNames)
            auswahl.AddItem(unit);
        auswahl.setListIndex(kept >= 0 ? kept : 1);
        // Needs the selection restored above, since the limit depends on the unit. At position 2 a
        // count of 40 is cut to 36; at position 1 it stays.
        const int cap = unitCap(auswahl.ListIndex());
        if (cap >= 0 && leading(nächsten_anzahl.Text()) > cap)
            nächsten_anzahl.setText(QString::number(cap));
    });
}

// The same limit as in nächsten_anzahl_Change, applied from the other side: a count of 100 fits
// position 1 (156), but switching to position 2 cuts it to 36.
void Einstellungen::auswahl_Click()
{
    trappedVoid("Einstellungen", "auswahl_Click", [&] {
        const int cap = unitCap(auswahl.ListIndex());
        if (cap >= 0 && leading(nächsten_anzahl.Text()) > cap)
            nächsten_anzahl.setText(QString::number(cap));
    });
}

// Decides whether OK is available: each function that is switched on needs at least one ticked
// kind. With both on, two sync kinds and no removal kind, the button is disabled; with both off it
// is enabled. A check value other than 0 or 1 matches no branch and leaves the button as it is.
void Einstellungen::cmdOkCheck()
{
    trappedVoid("Einstellungen", "cmdOkCheck", [&] {
        const int a = autodel_check.Value();
        const int s = sync_check.Value();
        int ks = 0;
        int kd = 0;
        for (forms::CheckBox* box : syncKindBoxes())
            ks += box->Value();
        for (forms::CheckBox* box : deleteKindBoxes())
            kd += box->Value();
        if (a == 1 && s == 0)
            cmdok.setEnabled(kd != 0);
        else if (a == 0 && s == 1)
            cmdok.setEnabled(ks != 0);
        else if (a == 0 && s == 0)
            cmdok.setEnabled(true);
        else if (a == 1 && s == 1)
            cmdok.setEnabled(ks != 0 && kd != 0);
    });
}

void Einstellungen::kindBox_Click(const char* procedure)
{
    trappedVoid("Einstellungen", procedure, [&] { cmdOkCheck(); });
}

void Einstellungen::autodel_check_Click()
{
    trappedVoid("Einstellungen", "autodel_check_Click", [&] {
        cmdOkCheck();
        // Form_Load makes the same link when the dialog opens; here tab 1 follows each later
        // click, so removal rules can be edited only while the removal is on.
        SSTab1.setTabEnabled(1, autodel_check.Value() == 1);
    });
}

void Einstellungen::sync_check_Click()
{
    trappedVoid("Einstellungen", "sync_check_Click", [&] {
        cmdOkCheck();
        SSTab1.setTabEnabled(4, sync_check.Value() == 1);
    });
}

void Einstellungen::ReadOnStart_Click()
{
    trappedVoid("Einstellungen", "ReadOnStart_Click", [&] { cmdok.setEnabled(true); });
}

void Einstellungen::loeschen_vor_option_Click()
{
    trappedVoid("Einstellungen", "loeschen_vor_option_Click", [&] {
        const bool on = loeschen_vor_option.Value();
        // This rule works with a date and loeschen_letzten_option with a count, so one input opens
        // as the other closes.
        loeschen_letzten_anzahl.setEnabled(!on);
        DTPicker1.setEnabled(on);
    });
}

void Einstellungen::loeschen_letzten_option_Click()
{
    trappedVoid("Einstellungen", "loeschen_letzten_option_Click", [&] {
        const bool on = loeschen_letzten_option.Value();
        loeschen_letzten_anzahl.setEnabled(on);
        DTPicker1.setEnabled(!on);
    });
}

void Einstellungen::vergangene_option_Click()
{
    // This rule needs neither a count nor a date. Acting only when selected keeps a deselecting
    // click from locking the input of the rule that was just chosen.
    if (vergangene_option.Value()) {
        loeschen_letzten_anzahl.setEnabled(false);
        DTPicker1.setEnabled(false);
    }
}

void Einstellungen::loeschen_letzten_anzahl_LostFocus()
{
    const QString t = loeschen_letzten_anzahl.Text();
    if (!vb::IsNumeric(t) || leading(t) < 0) {
        loeschen_letzten_anzahl.setText(QStringLiteral("0"));
        return;
    }
    // The limit compares the text as the locale reads numbers.
    double value = 0;
    if (!vb::parseNumber(t, value))
        value = QLocale().toDouble(t.trimmed());
    if (value > prog().GlobalMaxMobileEntries)
        loeschen_letzten_anzahl.setText(QString::number(prog().GlobalMaxMobileEntries));
}

void Einstellungen::Puffer_Anzahl_LostFocus()
{
    trappedVoid("Einstellungen", "Puffer_Anzahl_LostFocus", [&] {
        const ProgramState& p = prog();
        const QString t = Puffer_Anzahl.Text();
        // The order of the tests matters: text that is no number returns to the stored value
        // before any comparison, and a capacity of 0 or below forces 0 whatever was typed. With a
        // capacity of 200 and a stored 20, "abc" gives " 20", "250" gives " 200" and "-5" gives
        // "0".
        if (!vb::IsNumeric(t))
            Puffer_Anzahl.setText(withSign(p.freeMobileEntries));
        else if (p.MobileCapacity <= 0)
            Puffer_Anzahl.setText(QStringLiteral(" 0"));
        else if (leading(t) > p.MobileCapacity)
            Puffer_Anzahl.setText(withSign(p.MobileCapacity));
        else if (leading(t) < 0)
            Puffer_Anzahl.setText(QStringLiteral("0"));
    });
}

void Einstellungen::RLX_Check_Click()
{
    // Stored as -1 or 0, the Basic form of true and false. The setting changes at the click,
    // without waiting for OK.
    trappedVoid("Einstellungen", "RLX_Check_Click", [&] { prog().UseRLX = RLX_Check.Value() == 1 ? -1 : 0; });
}

void Einstellungen::Font_auswahl_Click()
{
    // Only marks that a selection took place; Form_Load resets the mark after making its own
    // selections.
    trappedVoid("Einstellungen", "Font_auswahl_Click", [&] { prog().FontChanged = -1; });
}

void Einstellungen::FontSize_Auswahl_Click()
{
    trappedVoid("Einstellungen", "FontSize_Auswahl_Click", [&] { prog().FontSizeChanged = -1; });
}

void Einstellungen::FolderComboBox_DropDown()
{
    ProgramState& p = prog();
    OptionsOutlookLink* outlook = p.OptionsOutlook;
    // The folders are fetched once. Without Outlook, or when they are already listed, the
    // drop-down opens with what it holds.
    if (!outlook || outlook->foldersListed())
        return;
    Allgemein::SwitchMousCursor(*this);
    // Both closing buttons are locked while the folders are read, so the dialog cannot be left
    // through them in the middle of the call.
    cmdcancel.setEnabled(false);
    cmdok.setEnabled(false);
    outlook->OutlookContactFolder(*this, p.GlobalCommandSilent != 0);
    // When no folder was found, the combo box and the stored folder text keep their contents.
    if (outlook->folderCount() > 0) {
        outlook->BuildOutlookContactFolderList(FolderComboBox);
        p.FolderListText = FolderComboBox.Text();
    }
    cmdcancel.setEnabled(true);
    // OK comes back only as far as the kind boxes allow it.
    cmdok.setEnabled(true);
    cmdOkCheck();
    Allgemein::ResetMousCursor(*this);
}

void Einstellungen::IrDaCheck_Click()
{
    trappedVoid("Einstellungen", "IrDaCheck_Click", [&] {
        const bool on = IrDaCheck.Value() == 1;
        IrDADelay.setEnabled(on);
        // Each click on the box overwrites the delay: it becomes an editable "0" when ticked and a
        // locked "1" when cleared.
        IrDADelay.setText(on ? QStringLiteral("0") : QStringLiteral("1"));
    });
}

// Reduces the box to its leading number: "12ab" becomes "12", and text without a leading number
// becomes "0". The fallback is written only if that conversion or assignment throws, and a second
// failure is ignored so that typing goes on.
void Einstellungen::numericOnly_Change(forms::TextBox& box, const QString& fallback)
{
    try {
        box.setText(QString::number(leading(box.Text()), 'g', 15));
    } catch (...) {
        try {
            box.setText(fallback);
        } catch (...) {
        }
    }
}

void Einstellungen::savedText_KeyPress(forms::TextBox& box, const QString& saved, int16_t& KeyAscii)
{
    // The box is recognised by its address, to name the right procedure for trappedVoid. Any box
    // other than IrDADelay goes by the second name.
    const char* proc = &box == &IrDADelay ? "IrDADelay_KeyPress" : "GlobalTimeOut_KeyPress";
    trappedVoid("Einstellungen", proc, [&] {
        // Esc takes a change back; on the text as it was, it leaves the
        // dialog.
        if (KeyAscii == 27 && box.Text() != saved) {
            box.setText(saved);
            // A key code of 0 cancels the key press. Esc on changed text therefore only restores
            // the saved text, and a second Esc passes through unchanged. Enter is swallowed in
            // either case.
            KeyAscii = 0;
        } else if (KeyAscii == 13)
            KeyAscii = 0;
    });
}

void Einstellungen::languageImage_Click(int row)
{
    const OptionsLanguage& language = OptionsLanguages::all().at(std::size_t(row));
    // Kept in a variable because trappedVoid receives only a pointer into it, which must stay
    // valid until the call ends.
    const QByteArray proc = (language.image + QStringLiteral("_Click")).toUtf8();
    trappedVoid("Einstellungen", proc.constData(), [&] { languageOption(language.option).setValue(true); });
}
