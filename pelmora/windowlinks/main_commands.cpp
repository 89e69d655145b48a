/*
 * Carries out main window commands by handing them to the areas that do the work. The read, clear
 * and transfer commands go to m_grid, which decides whether queued changes are transferred first
 * and can then call back through its services into this same object, for example into TransfervCal
 * or vCalReadMobile; those methods reach the phone and Outlook functions. The delete-all methods
 * turn a yes-or-no result into Done, Cancelled or Failed by looking at the table afterwards. The
 * dialogs are shown modally over the main window.
 */
#include "pelmora/windowlinks/main_commands.h"

#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/options/allgemein_mobileentries.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/phoneread/vcal_merge.h"
#include "pelmora/phoneread/vcard_merge.h"
#include "pelmora/smallwindows/find.h"
#include "pelmora/smallwindows/frmabout.h"
#include "pelmora/smallwindows/sort.h"

namespace WindowLinks {

namespace {

// True when a row of the table is still held on the phone.
bool anyOnPhone(adodb::Recordset& table)
{
    if (table.RecordCount() == 0)
        return false;
    // The walk moves the table's own cursor, which other users of the table share, so the place is
    // noted first.
    const int position = table.AbsolutePosition();
    const int mobile = table.Fields().indexOf(QStringLiteral("Mobile"));
    bool found = false;
    // MoveNext still runs after a hit: with the flag set in row 2 of 5 the loop ends on row 3.
    for (table.MoveFirst(); !table.isEOF() && !found; table.MoveNext())
        found = rowaccess::flag(table, mobile);
    // A position of 0 or below names no row to return to; the cursor then stays where the walk
    // stopped.
    if (position > 0)
        table.setAbsolutePosition(position);
    return found;
}

// A walk that ended normally may still have been cancelled: then rows held
// on the phone are left.
MainOperations::DeleteAll deleteOutcome(bool ok, adodb::Recordset& table)
{
    // A failure is reported as such without looking at the rows.
    if (!ok)
        return MainOperations::DeleteAll::Failed;
    return anyOnPhone(table) ? MainOperations::DeleteAll::Cancelled : MainOperations::DeleteAll::Done;
}

} // namespace

// --- Reads, grid clears and transfers (grid_commands.h) ------------------------------

void MainCommands::ReadOrganizer()
{
    m_grid.readOrganizer();
}
void MainCommands::ReadOrganizerBoth()
{
    m_grid.readOrganizerBoth();
}
void MainCommands::ReadOrganizerCal()
{
    m_grid.readOrganizerCal();
}
void MainCommands::ReadOrganizerCard()
{
    m_grid.readOrganizerCard();
}
void MainCommands::ReadMobile()
{
    m_grid.readMobile();
}
void MainCommands::ReadMobileBoth()
{
    m_grid.readMobileBoth();
}
void MainCommands::ReadMobileCal()
{
    m_grid.readMobileCal();
}
void MainCommands::ReadMobileCard()
{
    m_grid.readMobileCard();
}
void MainCommands::ClearGrid()
{
    m_grid.clearGrid();
}
void MainCommands::ClearGridBoth()
{
    m_grid.clearGridBoth();
}
void MainCommands::ClearGridCal()
{
    m_grid.clearGridCal();
}
void MainCommands::ClearGridCard()
{
    m_grid.clearGridCard();
}
void MainCommands::TransferBoth()
{
    m_grid.transferBoth();
}
void MainCommands::TransferCal()
{
    m_grid.transferCal();
}
void MainCommands::TransferCard()
{
    m_grid.transferCard();
}

// --- Outlook and phone readers --------------------------------------------------------

void MainCommands::vCalReadOutlook()
{
    ProgramState& p = prog();
    // The reader takes a reference, so without a grid table nothing is read and no error is
    // raised.
    if (p.CalendarGridRecordset)
        MOSOutlook::vCalReadOutlook(0, p.OutlookApp, *p.CalendarGridRecordset, 0);
}

void MainCommands::vCalReadMobile(int16_t quiet)
{
    // The qualifier matters: the bare name would find this method again and recurse without end.
    // The same holds for the other methods here named like the function they call.
    Mobile::vCalReadMobile(quiet);
}

void MainCommands::vCardReadMobile(int16_t quiet)
{
    Mobile::vCardReadMobile(quiet);
}

// --- Phone deletions ---------------------------------------------------------------------

MainOperations::DeleteAll MainCommands::vCalDeleteAllMobileEntries(adodb::Recordset& table)
{
    // The deletion runs first, as an argument, so the table is examined in its final state. If a
    // cancelled walk returns true with one of three rows still flagged, the answer is Cancelled.
    return deleteOutcome(vCal::vCalDeleteAllMobileEntries(table), table);
}

MainOperations::DeleteAll MainCommands::vCardDeleteAllMobileEntries(adodb::Recordset& table)
{
    return deleteOutcome(vCard::vCardDeleteAllMobileEntries(table), table);
}

bool MainCommands::vCardEntryDelete(adodb::Recordset& table, bool refetch)
{
    return vCard::vCardEntryDelete(table, refetch);
}

void MainCommands::DeleteMobFile()
{
    Allgemein::DeleteMobFile();
}

void MainCommands::MobileEntriesPruefung()
{
    Allgemein::MobileEntriesPruefung();
}

// --- Queued changes --------------------------------------------------------------------------

bool MainCommands::TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending)
{
    // Contacts come first, then the calendar; both have the same type, so a swap would compile
    // unnoticed.
    return Mobile::TransfertoMobile(contactPending, calendarPending);
}

bool MainCommands::TransfervCal(adodb::Recordset& pending)
{
    // False makes an offered transfer count as failed, which stops the clear or read that asked
    // for it.
    return Mobile::TransfervCal(pending);
}

bool MainCommands::TransfervCard(adodb::Recordset& pending)
{
    // When both sides are offered, contacts go first and false here keeps the calendar from
    // starting; TransferBoth ignores the answer.
    return Mobile::TransfervCard(pending);
}

// --- Small windows, options, help and logs -------------------------------------------------

void MainCommands::SortGridEX()
{
    Sort::SortGridEX();
}

void MainCommands::CallHelp()
{
    Allgemein::CallHelp();
}

void MainCommands::ShowAbout()
{
    frmAbout::instance().Show(forms::vbModal, &m_main);
}

// The dialog ends the command when it unloads (Main_Form::endOptionsCommand
// through its main-window link).
void MainCommands::ShowOptions()
{
    Einstellungen::instance().ShowModal(&m_main);
}

void MainCommands::ShowLog()
{
    // Also reached from the grid commands' summary when no transfer windows are installed.
    logSummaryForm& summary = logSummaryForm::instance();
    summary.Load();
    summary.Show(forms::vbModal, &m_main);
}

void MainCommands::logWriteFile()
{
    logModul::logWriteFile();
}

void MainCommands::UnloadOtherForms()
{
    Allgemein::UnloadOtherForms();
}

} // namespace WindowLinks
