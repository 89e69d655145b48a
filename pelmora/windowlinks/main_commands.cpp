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
#include "platform/msgbox/msgbox.h"

namespace WindowLinks {

namespace {

enum class Kind { Calendar, Contacts };

bool hasRows(const std::shared_ptr<adodb::Recordset>& table)
{
    return table && table->RecordCount() > 0;
}

// Before a read of one kind: queued changes of that kind may be carried out
// first (text 708).
void offerTransfer(MainOperations& op, Kind kind)
{
    ProgramState& p = prog();
    const auto& pending = kind == Kind::Calendar ? p.CalendarPendingRecordset : p.ContactPendingRecordset;
    if (!hasRows(pending))
        return;
    if (msgbox::MsgBox(p.LanguageTexts[708], msgbox::vbYesNo | msgbox::vbExclamation) != msgbox::vbYes)
        return;
    if (kind == Kind::Calendar)
        op.TransfervCal(*pending);
    else
        op.TransfervCard(*pending);
}

bool currentViewIsContacts()
{
    return prog().ContactsViewFlag != 0;
}

// True when a row of the table is still held on the phone.
bool anyOnPhone(adodb::Recordset& table)
{
    if (table.RecordCount() == 0)
        return false;
    const int position = table.AbsolutePosition();
    const int mobile = table.Fields().indexOf(QStringLiteral("Mobile"));
    bool found = false;
    for (table.MoveFirst(); !table.isEOF() && !found; table.MoveNext())
        found = rowaccess::flag(table, mobile);
    if (position > 0)
        table.setAbsolutePosition(position);
    return found;
}

// A walk that ended normally may still have been cancelled: then rows held
// on the phone are left.
MainOperations::DeleteAll deleteOutcome(bool ok, adodb::Recordset& table)
{
    if (!ok)
        return MainOperations::DeleteAll::Failed;
    return anyOnPhone(table) ? MainOperations::DeleteAll::Cancelled : MainOperations::DeleteAll::Done;
}

} // namespace

// --- Outlook reads ------------------------------------------------------------------

void MainCommands::ReadOrganizer()
{
    if (currentViewIsContacts())
        ReadOrganizerCard();
    else
        ReadOrganizerCal();
}

void MainCommands::ReadOrganizerBoth()
{
    ReadOrganizerCal();
    ReadOrganizerCard();
}

void MainCommands::ReadOrganizerCal()
{
    offerTransfer(*this, Kind::Calendar);
    vCalReadOutlook();
}

void MainCommands::ReadOrganizerCard()
{
    offerTransfer(*this, Kind::Contacts);
    ProgramState& p = prog();
    if (p.ContactGridRecordset)
        MOSOutlook::vCardReadOutlook(0, p.OLContactFolder, *p.ContactGridRecordset, 0);
}

void MainCommands::vCalReadOutlook()
{
    ProgramState& p = prog();
    if (p.CalendarGridRecordset)
        MOSOutlook::vCalReadOutlook(0, p.OutlookApp, *p.CalendarGridRecordset, 0);
}

// --- Phone reads ----------------------------------------------------------------------

void MainCommands::ReadMobile()
{
    if (currentViewIsContacts())
        ReadMobileCard();
    else
        ReadMobileCal();
}

void MainCommands::ReadMobileBoth()
{
    ReadMobileCal();
    ReadMobileCard();
}

void MainCommands::ReadMobileCal()
{
    offerTransfer(*this, Kind::Calendar);
    vCalReadMobile(0);
}

void MainCommands::ReadMobileCard()
{
    offerTransfer(*this, Kind::Contacts);
    vCardReadMobile(0);
}

void MainCommands::vCalReadMobile(int16_t quiet)
{
    Mobile::vCalReadMobile(quiet);
}

void MainCommands::vCardReadMobile(int16_t quiet)
{
    Mobile::vCardReadMobile(quiet);
}

// --- Phone deletions ---------------------------------------------------------------------

MainOperations::DeleteAll MainCommands::vCalDeleteAllMobileEntries(adodb::Recordset& table)
{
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
    return Mobile::TransfertoMobile(contactPending, calendarPending);
}

bool MainCommands::TransfervCal(adodb::Recordset& pending)
{
    return Mobile::TransfervCal(pending);
}

bool MainCommands::TransfervCard(adodb::Recordset& pending)
{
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
    logSummaryForm& summary = logSummaryForm::instance();
    summary.Load();
    summary.Show(forms::vbModal);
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
