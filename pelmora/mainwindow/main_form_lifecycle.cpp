// The life of the main window: the end of the interactive start-up, the
// link through which another instance closes it, the close guard and the
// unload that ends the program.

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/table_rows.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/loaded_forms.h"
#include "platform/msgbox/msgbox.h"

// Finishes the interactive start-up from a timer, takes close requests from another instance, and
// ends the window's life in two stages. The timer handler shows the window, reads the phone if the
// settings ask for it, and then sets GlobalCanBeUnload, without which the close guard refuses to
// close. The guard, Form_QueryUnload, puts off a close while a command runs and settles pending
// changes before it lets the window go. Form_Unload then stores the window's placement, releases
// the tables and cuts the links other modules hold to the window. The flags in prog() carry the
// state between these stages.
void Main_Form::AppTimer_Timer()
{
    trappedVoid("Main_Form", "AppTimer_Timer", [&] {
        auto& p = prog();
        // Stopped first, so the start-up runs once even if events are handled during the long
        // phone read.
        AppTimer.setEnabled(false);
        OnOffActiveBarButton();
        // Both phone read keys stay off until the start-up's own read is over; they are turned on
        // again at the end.
        tool(QStringLiteral("PLMOrganizerMenu"), QStringLiteral("PLMReadMobile")).setEnabled(false);
        tool(QStringLiteral("PLMTools"), QStringLiteral("PLMReadMobile")).setEnabled(false);
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
        SetProgressStatus(p.OutlookName, false);
        // showView does nothing when the flag already names the wanted view, so the flag is turned
        // to the other one first. With flag 0 it becomes 1, vcalView_Click finds a difference,
        // sets up the calendar view and puts the flag back to 0.
        if (p.ContactsViewFlag == 0) {
            p.ContactsViewFlag = 1;
            vcalView_Click();
        } else {
            p.ContactsViewFlag = 0;
            vcardView_click();
        }
        PLMResize();
        // A window stored as minimized (1) opens in normal size (0); maximized (2) is kept.
        setWindowState(p.WindowState == 1 ? 0 : p.WindowState);
        Show();
        setMousePointer(forms::vbHourglass);
        Status_Anzeige& status = Status_Anzeige::instance();
        status.Start(p.LanguageTexts[449], this, 0);
        status.setMousePointer(forms::vbHourglass);
        status.Abbrechen.setVisible(false);
        status.SetText(p.LanguageTexts[471]);
        MainOperations& op = mainOperations();
        // With UseRLX at 0 the phone isn't asked at all, and both reads below are skipped.
        const bool answered = p.UseRLX != 0 && op.RLXInfoAll();
        if (answered) {
            if (p.ReadOnStart == 1) {
                status.Abbrechen.setVisible(true);
                status.Abbrechen.setEnabled(true);
                op.vCalReadMobile(0);
            }
            // UseRLX is tested again, so the contacts are left out if it was cleared during the
            // calendar read.
            if (p.UseRLX != 0 && p.ReadOnStartvCard == 1) {
                status.Abbrechen.setVisible(true);
                status.Abbrechen.setEnabled(true);
                op.vCardReadMobile(0);
            }
        }
        // The main menu ends enabled, the rest as the rules say.
        OnOffActiveBar(true);
        // The progress window may already be gone after the reads, so its key is touched only
        // while it is loaded.
        if (status.isLoaded())
            status.Abbrechen.setEnabled(true);
        op.MobileEntriesPruefung();
        status.Quit();
        setMousePointer(forms::vbDefault);
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
        SetProgressStatus(p.OutlookName, false);
        tool(QStringLiteral("PLMOrganizerMenu"), QStringLiteral("PLMReadMobile")).setEnabled(true);
        tool(QStringLiteral("PLMTools"), QStringLiteral("PLMReadMobile")).setEnabled(true);
        // From here on the close guard no longer refuses a close outright.
        p.GlobalCanBeUnload = -1;
    });
}

// Setting Cancel to 0 tells the sender that the command was accepted. "IsPLM" is only answered,
// which shows the sender that the program is running; other texts leave Cancel as it came.
void Main_Form::Form_LinkExecute(const QString& CmdStr, int16_t& Cancel)
{
    trappedVoid("Main_Form", "Form_LinkExecute", [&] {
        if (CmdStr.compare(QStringLiteral("IsPLM"), Qt::CaseInsensitive) == 0) {
            Cancel = 0;
        } else if (CmdStr.compare(QStringLiteral("KILL"), Qt::CaseInsensitive) == 0) {
            Cancel = 0;
            // KILL is accepted from every sender, but the window closes only if this instance was
            // itself started with the caller "OL".
            if (prog().GlobalCommandCaller == QLatin1String("OL")) {
                // A close by code: while a command runs it is deferred to
                // the command's end (the close guard).
                if (Unload(forms::vbFormCode))
                    mainOperations().EndProgram();
            }
        }
    });
}

void Main_Form::Text1_KeyPress(int16_t& KeyAscii)
{
    trappedVoid("Main_Form", "Text1_KeyPress", [&] {
        // A key code of 0 discards the key, so Enter (13) and Escape (27) have no effect in the
        // box.
        if (KeyAscii == 13 || KeyAscii == 27)
            KeyAscii = 0;
    });
}

void Main_Form::Text1_LostFocus()
{
    trappedVoid("Main_Form", "Text1_LostFocus", [&] {
        Text1.setVisible(false);
        Text1.setText(QString());
    });
}

// Decides whether the window may close; Cancel at -1 keeps it open. An unfinished start-up or a
// running command is dealt with first, and only an idle program gets as far as the pending
// changes.
void Main_Form::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode)
{
    trappedVoid("Main_Form", "Form_QueryUnload", [&] {
        auto& p = prog();
        if (p.AppTitle == QLatin1String("PLM2INST"))
            return;
        if (p.CommandBusy != 0 || p.GlobalCanBeUnload == 0) {
            Allgemein::TraceVarItem(QStringLiteral("GlobalCanBeUnload"), QString::number(p.GlobalCanBeUnload),
                                    QStringLiteral("Main_Form"), QStringLiteral("Querry_Unload"));
            // During start-up the close is refused without a question, and the request isn't
            // remembered.
            if (p.GlobalCanBeUnload == 0) {
                Cancel = -1;
                return;
            }
            if (UnloadMode != forms::vbFormControlMenu) {
                // The running command's tables stay until it returns: the
                // close is made by the dispatcher at the command's end, and
                // the command stops at its next progress check.
                p.GlobalOutsideUnload = -1;
                Cancel = -1;
                return;
            }
            // The one variable of 956 holds both texts, joined by a line break.
            const int answer = msgbox::MsgBox(p.LanguageTexts[956], msgbox::vbYesNo | msgbox::vbExclamation);
            // No also takes back a close that was asked for earlier. Whatever the answer, the
            // window stays for now, because the command is still running.
            p.GlobalOutsideUnload = answer == msgbox::vbYes ? -1 : 0;
            Allgemein::TraceVarItem(QStringLiteral("GlobalOutsideUnload"), QString::number(p.GlobalOutsideUnload),
                                    QStringLiteral("Main_Form"), QStringLiteral("QuerryUnload"));
            if (answer == msgbox::vbYes)
                mainOperations().UnloadOtherForms();
            Cancel = -1;
            return;
        }
        // An edit still open in a grid is written before the pending lists are checked, since it
        // could add to them.
        if (gridHasRows(GridEXCal))
            GridEXCal.Update();
        if (gridHasRows(GridEXCard))
            GridEXCard.Update();
        if (hasRows(p.ContactPendingRecordset) || hasRows(p.CalendarPendingRecordset)) {
            const int answer =
                msgbox::MsgBox(p.LanguageTexts[708], msgbox::vbYesNoCancel | msgbox::vbExclamation);
            if (answer == msgbox::vbCancel) {
                Cancel = -1;
                return;
            }
            // No falls through to the log and the close, and the pending changes are given up.
            if (answer == msgbox::vbYes) {
                MainOperations& op = mainOperations();
                bool ok = true;
                // The call stands before "&& ok", so the contacts are still sent after a failed
                // calendar transfer, and one failure is enough to make ok false.
                if (p.CalendarPendingRecordset)
                    ok = op.TransfervCal(*p.CalendarPendingRecordset) && ok;
                if (p.ContactPendingRecordset)
                    ok = op.TransfervCard(*p.ContactPendingRecordset) && ok;
                if (p.ContactsViewFlag != 0)
                    op.vCardReadMobile(0);
                else
                    op.vCalReadMobile(0);
                // Changes that did not reach the phone keep the window open
                // rather than going with it.
                if (!ok || hasRows(p.ContactPendingRecordset) || hasRows(p.CalendarPendingRecordset)) {
                    Cancel = -1;
                    return;
                }
            }
        }
        mainOperations().logWriteFile();
    });
}

// Takes the window down in a fixed order: the placement is read while the window still has it, the
// grids let go of their tables before these are released, and the links go last.
void Main_Form::Form_Unload(int16_t& /*Cancel*/)
{
    auto& p = prog();
    // Each step swallows its own errors, so one that fails doesn't keep the later ones from
    // running.
    auto step = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    step([&] {
        if (p.GlobalCommandDebug)
            msgbox::MsgBox(QStringLiteral("Debug: Main_Unload"), msgbox::vbOKOnly);
    });
    if (p.AppTitle == QLatin1String("PLM2INST"))
        return;
    step([&] {
        // Silent runs and kill runs leave the stored settings as they are.
        if (p.GlobalCommandKill == 0 && p.GlobalCommandSilent == 0) {
            p.WindowState = int16_t(WindowState());
            // Size and position are taken only in the normal state. Maximized or minimized, the
            // earlier values stay, so the window can return to them.
            if (WindowState() == 0) {
                p.Width = Width();
                p.Height = Height();
                p.Top = Top();
                p.Left = Left();
            }
            Registry_funktions::RegValSet(true);
        }
    });
    step([&] {
        GridEXCal.setDataSource(nullptr);
        GridEXCard.setDataSource(nullptr);
    });
    step([&] {
        for (auto* table : {&p.CalendarGridRecordset, &p.ContactGridRecordset, &p.CalendarWorkRecordset,
                            &p.ContactWorkRecordset, &p.CalendarPendingRecordset, &p.ContactPendingRecordset,
                            &p.CalendarLogRecordset, &p.ContactLogRecordset, &p.ErrorLogRecordset})
            table->reset();
        p.RLXFileStore.reset();
    });
    step([&] {
        // The names are listed before the loop and each is looked up again just before its unload,
        // because closing one form may take another with it.
        const QStringList names = forms::loaded::names();
        for (const QString& name : names) {
            if (name == QLatin1String("Main_Form"))
                continue;
            if (p.GlobalCommandDebug)
                msgbox::MsgBox(QStringLiteral("Debug: Unload form: ") + name, msgbox::vbOKOnly);
            if (const void* f = forms::loaded::find(name))
                const_cast<forms::Form*>(static_cast<const forms::Form*>(f))->Unload(forms::vbFormCode);
        }
    });
    step([&] {
        if (p.GlobalCommandDebug)
            msgbox::MsgBox(QStringLiteral("Debug: Main_Unload Close #DebugFile"), msgbox::vbOKOnly);
    });
    m_link.close();
    m_activation.close();
    // Cleared only if it still points here, so a link that now belongs to another object survives.
    if (prog().SyncViews == this)
        prog().SyncViews = nullptr;
    if (Mobile::phoneWindowLink() == this)
        Mobile::setPhoneWindowLink(nullptr);
    ErrorsCode::setMainWindowLink(nullptr);
}

void Main_Form::Form_Resize()
{
    trappedVoid("Main_Form", "Form_Resize", [&] {
        // LayoutReady is 0 before the first complete layout and while PLMResize runs; a resize in
        // that time is ignored, which keeps the layout from calling itself.
        if (prog().LayoutReady != 0)
            PLMResize();
    });
}

void Main_Form::Form_KeyDown(int16_t& /*KeyCode*/, int16_t /*Shift*/) {}

void Main_Form::Form_KeyUp(int16_t& /*KeyCode*/, int16_t /*Shift*/) {}
