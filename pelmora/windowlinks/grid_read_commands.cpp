// The main window's reading commands: Outlook or the phone, for the view
// shown, both views or one side. The commands of the view shown ask while
// the Save tool is enabled, the others while a queue they read holds rows.

#include "pelmora/windowlinks/grid_commands.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/mainwindow/main_form.h"

namespace WindowLinks {

// The Outlook calendar reader binds the calendar grid itself; the contact
// grid is bound afresh after the reads of one side or both, also when
// nothing was read.
void GridCommands::readOutlook(bool ask, Sides sides, bool view)
{
    // The second side is read also after the first failed; the user is told
    // of the failure once.
    const ErrorsCode::OneErrorBox once;
    const Offer offer = offerTransfer(ask, sides, view);
    if (offer == Offer::Failed) {
        if (!view)
            m_main.GridEXCard.ReBind(true);
        return;
    }
    const bool rebindView = view && offer == Offer::NotAsked;
    if (covers(sides, Sides::Calendar)) {
        m_main.setMousePointer(forms::vbHourglass);
        m_services.readOutlookCalendar();
        if (rebindView) {
            m_main.GridEXCal.ReBind(true);
            m_main.GridEXCal.Refresh();
        }
        m_main.setMousePointer(forms::vbDefault);
    }
    if (covers(sides, Sides::Contacts)) {
        m_main.setMousePointer(forms::vbHourglass);
        m_services.readOutlookContacts();
        m_main.setMousePointer(forms::vbDefault);
    }
    if (!view || (rebindView && sides == Sides::Contacts))
        m_main.GridEXCard.ReBind(true);
}

// The phone readers redraw their grids themselves.
void GridCommands::readPhone(bool ask, Sides sides, bool view)
{
    const ErrorsCode::OneErrorBox once;
    if (offerTransfer(ask, sides, view) == Offer::Failed)
        return;
    if (covers(sides, Sides::Calendar))
        m_services.readPhoneCalendar();
    if (covers(sides, Sides::Contacts))
        m_services.readPhoneContacts();
}

void GridCommands::readOrganizer()
{
    trappedVoid("Main_Form", "ReadOrganizer", [&] { readOutlook(saveTool().Enabled(), viewSide(), true); });
}

void GridCommands::readOrganizerBoth()
{
    trappedVoid("Main_Form", "ReadOrganizerBoth",
                [&] { readOutlook(queued(Sides::Both), Sides::Both, false); });
}

void GridCommands::readOrganizerCal()
{
    trappedVoid("Main_Form", "ReadOrganizerCal",
                [&] { readOutlook(queued(Sides::Calendar), Sides::Calendar, false); });
}

void GridCommands::readOrganizerCard()
{
    trappedVoid("Main_Form", "ReadOrganizerCard",
                [&] { readOutlook(queued(Sides::Contacts), Sides::Contacts, false); });
}

void GridCommands::readMobile()
{
    trappedVoid("Main_Form", "ReadMobile", [&] { readPhone(saveTool().Enabled(), viewSide(), true); });
}

void GridCommands::readMobileBoth()
{
    trappedVoid("Main_Form", "ReadMobileBoth", [&] { readPhone(queued(Sides::Both), Sides::Both, false); });
}

void GridCommands::readMobileCal()
{
    trappedVoid("Main_Form", "ReadMobileCal",
                [&] { readPhone(queued(Sides::Calendar), Sides::Calendar, false); });
}

void GridCommands::readMobileCard()
{
    trappedVoid("Main_Form", "ReadMobileCard",
                [&] { readPhone(queued(Sides::Contacts), Sides::Contacts, false); });
}

} // namespace WindowLinks
