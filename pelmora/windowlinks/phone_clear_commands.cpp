// The main window's commands that delete every entry of a kind from the
// phone. Each kind is cleared only when the phone information is read and
// the phone is counted to hold entries of that kind; the question and the
// deletion belong to the main window's delete-all procedures.

#include "pelmora/windowlinks/main_commands.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/phone/comdrvcode.h"

namespace WindowLinks {

void MainCommands::ClearMobile()
{
    if (prog().ContactsViewFlag != 0)
        clearPhone("ClearMobile", false, true);
    else
        clearPhone("ClearMobile", true, false);
}

void MainCommands::ClearMobileBoth()
{
    clearPhone("ClearMobileBoth", true, true);
}

void MainCommands::ClearMobileCal()
{
    clearPhone("ClearMobileCal", true, false);
}

void MainCommands::ClearMobileCard()
{
    clearPhone("ClearMobileCard", false, true);
}

// A kind whose count is 0 is passed over; with neither kind left nothing
// happens at all, not even the hourglass.
void MainCommands::clearPhone(const char* procedure, bool calendar, bool contacts)
{
    trappedVoid("Main_Form", procedure, [&] {
        const ProgramState& p = prog();
        if (p.MobileInfoRead == 0)
            return;
        calendar = calendar && p.MobileEntryCount > 0;
        contacts = contacts && p.MobileContactCount > 0;
        if (!calendar && !contacts)
            return;
        const Allgemein::BusyCursor busy(m_main);
        if (!ComDrvCode::InitComm())
            return;
        if (calendar)
            m_main.vCalClearMobile();
        if (contacts)
            m_main.vCardClearMobile();
        ComDrvCode::DeinitComm();
    });
}

} // namespace WindowLinks
