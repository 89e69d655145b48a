// The editor's bar commands and its close request.
#include "pelmora/caleditor/allgemein_editor.h"
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/caleditor/mobileentry_save_p.h"

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/smallwindows/frmabout.h"
#include "platform/adodb/recordset.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/format.h"

using MobileEntryText::text;

namespace {
// How saveCommand ends: Close becomes the true on which ActiveBar21_ToolClick unloads the editor,
// Stay the false that leaves it open with the edits.
enum class Outcome { Close, Stay };

void durationWarning()
{
    msgbox::MsgBox(text(843) + QStringLiteral("\r\n") + text(844), msgbox::vbOKOnly + msgbox::vbExclamation,
                   prog().AppTitle);
}

void rebindGrid()
{
    if (auto* link = MobileEntryLinks::mainWindow())
        link->RebindCalendarGrid(true);
}
} // namespace

// Returns true when the editor is to close. With a side ticked, the alarm check comes first, then
// the series check, and only then the save; a refusal by the user or a failed save gives false.
bool MobileEntry::saveCommand()
{
    auto& p = prog();
    adodb::Recordset& grid = *p.CalendarGridRecordset;
    adodb::Recordset& work = *p.CalendarWorkRecordset;
    Outcome outcome = Outcome::Close;
    // With neither side ticked there is nowhere to store the entry: an existing one is deleted, a
    // new one is simply dropped, and the editor closes either way.
    if (CheckMobile.Value() != 1 && CheckPIM.Value() != 1) {
        if (p.NewEntryFlags[0] == 0) {
            MobileEntrySave::toEditedRow(grid);
            if (auto* link = MobileEntryLinks::mainWindow())
                link->StartDeleteEntry(grid);
            rebindGrid();
        }
        return true;
    }
    Allgemein::SwitchMousCursor(*this);
    EntryDescriptionText_LostFocus();
    // The && keeps InitComm from being called for an entry that goes to Outlook alone.
    if (CheckMobile.Value() == 1 && !ComDrvCode::InitComm()) {
        ClearSaveArray();
    } else if (CheckEntryAlarm()) {
        if (Allgemein::SerieControl(work, oledate::Format(StartDateValue, p.ShortDateFormat), EndDatePicker.Text(),
                                    StartTime.Text(), EndTime.Text(), true)) {
            if (!vCalEntrySave(grid, work))
                outcome = Outcome::Stay;
        } else {
            durationWarning();
            outcome = Outcome::Stay;
        }
        // Reached after a save, a failed save and a refused duration alike, so a connection opened
        // above does not outlive the command.
        ComDrvCode::DeinitComm();
    } else {
        const int answer = msgbox::MsgBox(text(459), msgbox::vbYesNoCancel + msgbox::vbExclamation, p.AppTitle);
        // Cancel, like No, keeps the editor open with the edits.
        if (answer == msgbox::vbYes) {
            EntryAlarm.setValue(0);
            if (!vCalEntrySave(grid, work))
                outcome = Outcome::Stay;
        } else {
            outcome = Outcome::Stay;
        }
        ComDrvCode::DeinitComm();
    }
    Allgemein::ResetMousCursor(*this);
    return outcome == Outcome::Close;
}

void MobileEntry::ActiveBar21_ToolClick(forms::Tool& tool)
{
    auto& p = prog();
    // The flag swings between 0 and -1, as ~0 is -1 and ~-1 is 0. A first click makes it -1 and
    // runs its command; a click arriving while that command still runs makes it 0 and lands in the
    // else branch, which runs nothing.
    p.EntryToolBusy = int16_t(~p.EntryToolBusy);
    bool close = false;
    const QString key = tool.Key();
    if (p.EntryToolBusy != 0) {
        OnOffActiveBarEntry();
        const bool ok = trappedVoid("MobileEntry", "ActiveBar21_ToolClick", [&] {
            // A bar command can start while a time box still has the focus, so both lost-focus
            // handlers are run by hand before any command reads the boxes.
            StartTime_LostFocus();
            EndTime_LostFocus();
            if (key == QLatin1String("EntrySave")) {
                close = saveCommand();
            } else if (key == QLatin1String("EntrySerie")) {
                ActiveBarEntrySerie_Click(true);
            } else if (key == QLatin1String("EntryDelete")) {
                close = deleteCommand();
            } else if (key == QLatin1String("EntryHelp")) {
                Allgemein::CallHelp();
            } else if (key == QLatin1String("EntryAbout")) {
                frmAbout::instance().Show(forms::vbModal, this);
            }
        });
        // Done before ok is looked at, so a command that failed still gives the bar back and
        // clears the flag. Both OnOffActiveBarEntry calls run while the flag is nonzero.
        OnOffActiveBarEntry();
        p.EntryToolBusy = 0;
        if (!ok)
            return;
    } else {
        // Turns 0 back into -1, so the outer command still counts as running and a third click is
        // ignored too.
        p.EntryToolBusy = int16_t(~p.EntryToolBusy);
    }
    // Only the save and delete commands can set close; unloading waits until the bar and the busy
    // flag are restored.
    if (close) {
        p.EntryEditorLoaded = 0;
        Unload();
    }
    Mobile::SetStatusBarMobile(p.ContactsViewFlag);
}

// Returns true when the editor is to close; a new entry or a cancelled question gives false and
// leaves it open.
bool MobileEntry::deleteCommand()
{
    auto& p = prog();
    adodb::Recordset& grid = *p.CalendarGridRecordset;
    // Only an entry that exists is offered for deletion; the question and the
    // removal go to the row the editor was opened on.
    if (p.NewEntryFlags[0] != 0)
        return false;
    // ConfirmEntryDelete works on the grid's current row, so the cursor must stand on the edited
    // entry first.
    MobileEntrySave::toEditedRow(grid);
    Allgemein::ConfirmEntryDelete(grid, 1, 0, 0);
    if (p.DeleteCancelFlag != 0)
        return false;
    Allgemein::SwitchMousCursor(*this);
    if (grid.RecordCount() > 0) {
        // Positioned a second time because the table's cursor may have moved while the question
        // was open, and StartDeleteEntry takes whatever row is current.
        MobileEntrySave::toEditedRow(grid);
        // The phone is contacted only for a row with a phone side; an Outlook row is deleted
        // without InitComm.
        if (!grid.Fields("Mobile").Value().toBool() || ComDrvCode::InitComm()) {
            if (auto* link = MobileEntryLinks::mainWindow())
                link->StartDeleteEntry(grid);
            rebindGrid();
            ComDrvCode::DeinitComm();
        }
    }
    Allgemein::ResetMousCursor(*this);
    p.DeleteCancelFlag = 0;
    return true;
}

// Leaving Cancel alone lets the editor close, -1 keeps it open. Answering No to the save question
// closes it and drops the edits; answering Yes closes it only if the checks pass and the save
// succeeds.
void MobileEntry::ActiveBar21_QueryUnload(int16_t& Cancel)
{
    auto& p = prog();
    trappedVoid("MobileEntry", "ActiveBar21_QueryUnload", [&] {
        // Run before Check4Changes, so that a description still being typed is taken in before the
        // comparison.
        EntryDescriptionText_LostFocus();
        // A result of 0 is the case with unsaved changes; any other value closes without a
        // question.
        if (Check4Changes(CheckForChanges) == 0) {
            if (msgbox::MsgBox(text(583), msgbox::vbYesNo + msgbox::vbQuestion, text(449)) == msgbox::vbYes) {
                adodb::Recordset& grid = *p.CalendarGridRecordset;
                adodb::Recordset& work = *p.CalendarWorkRecordset;
                bool store = true;
                if (!CheckEntryAlarm()) {
                    if (msgbox::MsgBox(text(459), msgbox::vbYesNo + msgbox::vbExclamation, text(449)) == msgbox::vbYes)
                        EntryAlarm.setValue(0);
                    else
                        store = false;
                } else if (!Allgemein::SerieControl(work, oledate::Format(StartDateValue, p.ShortDateFormat),
                                                    EndDatePicker.Text(), StartTime.Text(), EndTime.Text(), true)) {
                    durationWarning();
                    store = false;
                }
                // The save itself writes the grid table's row; a store that
                // failed keeps the editor open with the edits.
                if (!store || !vCalEntrySave(grid, work))
                    Cancel = -1;
            }
        }
        // The loaded flag falls only when the editor really goes; a Cancel that was already -1 on
        // entry keeps it as well.
        if (Cancel != -1)
            p.EntryEditorLoaded = 0;
    });
}
