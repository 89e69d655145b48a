// Clearing the phone and the phone test.

#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/startup/status_anzeige.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/msgbox/msgbox.h"

namespace {

// The warning, a line break and "Are you sure?"; true for OK.
bool confirmed(int warningId)
{
    const auto& T = prog().LanguageTexts;
    return msgbox::MsgBox(T[warningId] + QStringLiteral("\r\n") + T[478], msgbox::vbOKCancel | msgbox::vbExclamation,
                          prog().AppTitle)
           == msgbox::vbOK;
}

} // namespace

// Deletes the phone's calendar entries listed in the grid table, after a question. Without a table
// nothing is deleted. Only a failure needs follow-up here; a finished or cancelled run does not.
void Main_Form::vCalClearMobile()
{
    trappedVoid("Main_Form", "vCalClearMobile", [&] {
        if (!confirmed(824))
            return;
        setMousePointer(forms::vbHourglass);
        auto& table = prog().CalendarGridRecordset;
        if (table && mainOperations().vCalDeleteAllMobileEntries(*table) == MainOperations::DeleteAll::Failed)
            Verwaltung::vCalClearAfterMobileError();
        setMousePointer(forms::vbDefault);
    });
}

// Deletes the phone's contacts in the same way, but here a finished or cancelled run also has a
// follow-up: with SaveTyp 1 the stored file must match the contacts left, so it is deleted when
// all went and rewritten from the table after a cancel.
void Main_Form::vCardClearMobile()
{
    trappedVoid("Main_Form", "vCardClearMobile", [&] {
        if (!confirmed(836))
            return;
        setMousePointer(forms::vbHourglass);
        auto& table = prog().ContactGridRecordset;
        if (table) {
            // The snapshot is emptied when every phone contact went; after a
            // cancel it lists the contacts left, and none that went.
            switch (mainOperations().vCardDeleteAllMobileEntries(*table)) {
            case MainOperations::DeleteAll::Done:
                if (prog().SaveTyp == 1)
                    mainOperations().DeleteMobFile();
                break;
            case MainOperations::DeleteAll::Cancelled:
                if (prog().SaveTyp == 1)
                    Allgemein::WriteMobFileforall(*table);
                break;
            case MainOperations::DeleteAll::Failed: Verwaltung::vCardClearAfterMobileError(false, false); break;
            }
        }
        setMousePointer(forms::vbDefault);
    });
}

// Asks the phone for its information and shows the outcome in the progress window.
void Main_Form::TestMobile_Click()
{
    trappedVoid("Main_Form", "TestMobile_Click", [&] {
        auto& p = prog();
        setMousePointer(forms::vbHourglass);
        Status_Anzeige& status = Status_Anzeige::instance();
        status.Abbrechen.setVisible(false);
        status.Start(p.LanguageTexts[449], this, 0);
        status.setMousePointer(forms::vbHourglass);
        status.SetText(p.LanguageTexts[471]);
        // With UseRLX at 0 the test counts as failed without asking the phone.
        const bool ok = p.UseRLX != 0 && mainOperations().RLXInfoAll();
        status.OK.setVisible(true);
        status.setMousePointer(forms::vbDefault);
        setMousePointer(forms::vbDefault);
        // On success the window stays open with maker, model and the result text until the user
        // closes it with OK. On failure it closes at once, and the phone information is marked as
        // not read before the status bar is refreshed.
        if (ok) {
            status.SetText(p.MobileManufacturer + u' ' + p.MobileModel + u'\r' + p.LanguageTexts[816]);
        } else {
            status.Quit();
            p.MobileInfoRead = 0;
        }
        Mobile::SetStatusBarMobile(p.ContactsViewFlag);
    });
}
