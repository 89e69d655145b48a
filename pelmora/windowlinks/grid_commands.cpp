// The main window's grid commands: the offer to carry out queued changes
// first, clearing the grids and the transfer commands.

#include "pelmora/windowlinks/grid_commands.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/table_rows.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/msgbox/msgbox.h"

namespace WindowLinks {

// --- The offer before a clear or a read ---------------------------------------------

bool GridCommands::queued(Sides sides)
{
    const ProgramState& p = prog();
    return (covers(sides, Sides::Calendar) && hasRows(p.CalendarPendingRecordset)) ||
           (covers(sides, Sides::Contacts) && hasRows(p.ContactPendingRecordset));
}

GridCommands::Sides GridCommands::viewSide()
{
    return prog().ContactsViewFlag != 0 ? Sides::Contacts : Sides::Calendar;
}

forms::Tool& GridCommands::saveTool() const
{
    return m_main.ActiveBar21.Bands(QStringLiteral("PLMTools")).Tools(QStringLiteral("PLMSave"));
}

// Yes carries out the queues of the sides (the contacts first), with the
// Save of the view for the commands of the view shown; No keeps them.
GridCommands::Offer GridCommands::offerTransfer(bool ask, Sides sides, bool view)
{
    if (!ask)
        return Offer::NotAsked;
    if (msgbox::MsgBox(prog().LanguageTexts[708], msgbox::vbYesNo | msgbox::vbExclamation) != msgbox::vbYes)
        return Offer::Kept;
    bool done = false;
    if (view)
        done = m_services.transferView();
    else if (sides == Sides::Calendar)
        done = m_services.transferCalendar();
    else if (sides == Sides::Contacts)
        done = m_services.transferContacts();
    else
        done = m_services.transferContacts() && m_services.transferCalendar();
    return done ? Offer::Transferred : Offer::Failed;
}

// --- Clearing ------------------------------------------------------------------------------

// Replaces the side's grid table by an empty one; the status bar shows the
// counts of nothing read.
void GridCommands::emptySide(Sides side)
{
    ProgramState& p = prog();
    // The reset also zeroes the side's counts.
    if (side == Sides::Calendar)
        Verwaltung::vCalReset(p.CalendarGridRecordset);
    else
        Verwaltung::vCardReset(p.ContactGridRecordset);
    Mobile::SetStatusBarMobile(p.ContactsViewFlag);
    m_main.SetProgressStatus(p.OutlookName, false);
}

// A clear empties its grids unless the transfer the user asked for failed.
// After No the queue stays as it is: the rows it holds are copies of their
// own, which Save carries out later.
bool GridCommands::clearGoesOn(Offer offer)
{
    return offer != Offer::Failed;
}

void GridCommands::clearGrid()
{
    trappedVoid("Main_Form", "ClearGrid", [&] {
        if (clearGoesOn(offerTransfer(saveTool().Enabled(), viewSide(), true)))
            emptySide(viewSide());
        m_services.entryBackround();
    });
}

void GridCommands::clearGridBoth()
{
    trappedVoid("Main_Form", "ClearGridBoth", [&] {
        if (clearGoesOn(offerTransfer(queued(Sides::Both), Sides::Both, false))) {
            emptySide(Sides::Calendar);
            emptySide(Sides::Contacts);
        }
        m_services.entryBackround();
    });
}

void GridCommands::clearGridCal()
{
    trappedVoid("Main_Form", "ClearGridCal", [&] {
        if (clearGoesOn(offerTransfer(queued(Sides::Calendar), Sides::Calendar, false)))
            emptySide(Sides::Calendar);
        m_services.entryBackround();
    });
}

// The contact grid has no date-range highlight.
void GridCommands::clearGridCard()
{
    trappedVoid("Main_Form", "ClearGridCard", [&] {
        if (clearGoesOn(offerTransfer(queued(Sides::Contacts), Sides::Contacts, false)))
            emptySide(Sides::Contacts);
    });
}

// --- Transfers --------------------------------------------------------------------------------

// After the transfers: the running mark is cleared (a failed or cancelled
// transfer may leave it), Save offers what is left of the view's queue
// (each transfer sets it by its own list only), and a logged failure not
// yet confirmed is shown.
void GridCommands::endTransfer()
{
    ProgramState& p = prog();
    p.TransferRunning = 0;
    saveTool().setEnabled(queued(viewSide()));
    if (p.GlobalCommandSilent == 0 && p.LogPendingFlag == -1)
        m_services.showSummary();
}

// Each list is carried out whatever became of the other.
void GridCommands::transferBoth()
{
    trappedVoid("Main_Form", "TransferBoth", [&] {
        m_services.transferCalendar();
        m_services.transferContacts();
        endTransfer();
    });
}

void GridCommands::transferCal()
{
    trappedVoid("Main_Form", "TransferCal", [&] {
        m_services.transferCalendar();
        endTransfer();
    });
}

void GridCommands::transferCard()
{
    trappedVoid("Main_Form", "TransferCard", [&] {
        m_services.transferContacts();
        endTransfer();
    });
}

} // namespace WindowLinks
