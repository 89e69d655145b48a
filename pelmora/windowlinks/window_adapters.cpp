/*
 * Passes the calls that other areas make through their link interfaces on to the main window, its
 * grids, the progress window and the installed main operations. One MainWindowAdapters object
 * implements several interfaces, so they share one Main_Form reference and one m_progress: a
 * progress display started through one interface is the same one that is read or ended through
 * another. Deleting a calendar entry takes a separate path, through a single hook that
 * setCalendarEntryDelete fills and EntryDelete calls.
 */
#include "pelmora/windowlinks/window_adapters.h"

#include "pelmora/cardeditor/entry_show.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/pictures.h"

namespace WindowLinks {

namespace {

// The hook is built on first use, so it is ready whatever the order in which static objects
// elsewhere are initialised.
CalendarEntryDelete& entryDeleteHook()
{
    static CalendarEntryDelete hook;
    return hook;
}

} // namespace

void setCalendarEntryDelete(CalendarEntryDelete entryDelete)
{
    // Being static, this is constructed on the first call only, so setting the hook again adds no
    // second clearer. The lambda goes through entryDeleteHook() and so empties whichever function
    // is current when it runs.
    static const ClearOnReset clear([] { entryDeleteHook() = nullptr; });
    entryDeleteHook() = std::move(entryDelete);
}

// Hands out the hook itself, not a copy, so a later set or reset shows through a reference the
// caller has kept.
const CalendarEntryDelete& calendarEntryDelete()
{
    return entryDeleteHook();
}

// --- The pending-list transfers ------------------------------------------------

void MainWindowAdapters::SwitchMousCursor()
{
    Allgemein::SwitchMousCursor(m_main);
}

void MainWindowAdapters::ResetMousCursor()
{
    Allgemein::ResetMousCursor(m_main);
}

void MainWindowAdapters::showCancel()
{
    Status_Anzeige::instance().Abbrechen.setVisible(true);
}

void MainWindowAdapters::progressStart(const QString& caption)
{
    // The transfers have no quiet argument; 0 leads them into the Outlook overload, so both start
    // the same m_progress.
    progressStart(caption, 0);
}

void MainWindowAdapters::progressSetText(const QString& text)
{
    m_progress.SetText(text);
}

bool MainWindowAdapters::progressGetState()
{
    return m_progress.GetState();
}

void MainWindowAdapters::progressQuit()
{
    m_progress.Quit();
}

void MainWindowAdapters::ClearGrid()
{
    mainOperations().ClearGrid();
}

void MainWindowAdapters::rebindContactGrid()
{
    m_main.GridEXCard.ReBind(true);
    m_main.GridEXCard.Refresh();
}

void MainWindowAdapters::showSyncSummary()
{
    logSummaryForm& summary = logSummaryForm::instance();
    summary.Load();
    // Modal with the main window as owner: the caller waits here until the summary is closed.
    summary.Show(forms::vbModal, &m_main);
}

// The progress window steps aside while the user compares.
int16_t MainWindowAdapters::compareContacts(adodb::Recordset& phone, adodb::Recordset& outlook)
{
    Status_Anzeige& status = Status_Anzeige::instance();
    // isLoaded() is tested first, so Visible() is not asked of a window that is not loaded. The
    // answer is kept because it can no longer be read once Hide() has run.
    const bool shown = status.isLoaded() && status.Visible();
    if (shown)
        status.Hide();
    const int16_t choice = EntryShow::compareContacts(phone, outlook, &m_main);
    // A window that was hidden before the comparison stays hidden.
    if (shown)
        status.Show();
    return choice;
}

// --- The phone reads ------------------------------------------------------------

void MainWindowAdapters::setBusyCursor(bool busy)
{
    if (busy)
        Allgemein::SwitchMousCursor(m_main);
    else
        Allgemein::ResetMousCursor(m_main);
}

void MainWindowAdapters::showReadGrid(int16_t view, bool rebind, int16_t column)
{
    // View 0 is the calendar grid, and every other value means the contact grid. The same choice
    // must be made for the grid and its recordset, because the two are compared below.
    forms::Grid& grid = view == 0 ? m_main.GridEXCal : m_main.GridEXCard;
    const auto& table = view == 0 ? prog().CalendarGridRecordset : prog().ContactGridRecordset;
    if (rebind) {
        grid.ReBind(true);
        grid.Refresh();
    }
    grid.Update();
    // Rows count from 1 and are counted after the rebinding, so the test sees the new content; an
    // empty grid keeps its row setting.
    if (grid.RowCount() > 0)
        grid.setRow(1);
    // Column 0 means leave the column alone. Otherwise it is set only while the grid is bound to
    // the current recordset, since a column number chosen for that table need not fit another
    // source.
    if (column != 0 && table && grid.DataSource() == table.get())
        grid.setCol(column);
}

bool MainWindowAdapters::EntryDelete(adodb::Recordset& table, bool refetch)
{
    const CalendarEntryDelete& entryDelete = calendarEntryDelete();
    // The fixed true is the hook's silent argument. With no hook set the result is false and the
    // table is not touched.
    return entryDelete && entryDelete(table, true, refetch);
}

bool MainWindowAdapters::cardGridCell(int16_t column, QString& value)
{
    forms::Grid& grid = m_main.GridEXCard;
    // Without a data source, a row or a current row there is no cell to read: value keeps its old
    // content and the caller gets false.
    if (!grid.DataSource() || grid.RowCount() < 1 || grid.Row() < 1)
        return false;
    value = grid.Value(column).toString();
    return true;
}

// --- Outlook access ---------------------------------------------------------------

void MainWindowAdapters::progressStart(const QString& caption, int16_t quiet)
{
    m_progress.Start(caption, quiet);
}

void MainWindowAdapters::gridToFirstRow(int16_t view, bool textColumn)
{
    forms::Grid& grid = view == 0 ? m_main.GridEXCal : m_main.GridEXCard;
    if (grid.RowCount() > 0)
        grid.setRow(1);
    // Unlike showReadGrid, this sets the column without looking at the data source, even when the
    // grid has no rows. For the contact grid textColumn has no effect.
    if (view == 0 && textColumn)
        grid.setCol(7);
}

void MainWindowAdapters::setEndDatePicker(double date)
{
    // The number is an OLE date, in days from 30 December 1899 with the time as the fraction:
    // 45356.5 is noon on 5 March 2024.
    m_main.EndDatePicker.setValue(oledate::Date(date));
}

// --- The small windows -----------------------------------------------------------

forms::Form& MainWindowAdapters::mainForm()
{
    return m_main;
}

QPixmap MainWindowAdapters::mainIcon()
{
    return forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon);
}

forms::Grid& MainWindowAdapters::GridEXCal()
{
    return m_main.GridEXCal;
}

forms::Grid& MainWindowAdapters::GridEXCard()
{
    return m_main.GridEXCard;
}

// --- The options dialog ------------------------------------------------------------

void MainWindowAdapters::clearCommandBusy()
{
    prog().CommandBusy = 0;
}

// The dialog ends the options command of the main window.
void MainWindowAdapters::OnOffActiveBar()
{
    m_main.endOptionsCommand();
}

void MainWindowAdapters::ReadOrganizerCard()
{
    mainOperations().ReadOrganizerCard();
}

void MainWindowAdapters::setToolVisible(const QString& band, const QString& tool, bool visible)
{
    m_main.ActiveBar21.Bands(band).Tools(tool).setVisible(visible);
}

void MainWindowAdapters::setToolEnabled(const QString& band, const QString& tool, bool enabled)
{
    m_main.ActiveBar21.Bands(band).Tools(tool).setEnabled(enabled);
}

void MainWindowAdapters::SetLanguage()
{
    Allgemein::SetLanguage();
}

void MainWindowAdapters::applyUserFont()
{
    ProgramState& p = prog();
    // Size and font are read from the program state at the time of the call, so a new choice has
    // to be stored there first.
    Allgemein::SetFont(m_main, p.UserSizeFont, p.UserFont);
}

} // namespace WindowLinks
