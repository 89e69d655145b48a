// The main window as the calendar entry editor sees it: its calendar grid,
// the grid's delete paths, the status text and the phone picture.

#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/windowlinks/window_adapters.h"

namespace WindowLinks {

void MainWindowAdapters::StartDeleteEntry(adodb::Recordset& table)
{
    mainOperations().StartDeleteEntry(table);
}

// Silent, calendar, the grid fetched again.
bool MainWindowAdapters::EntryDelete(adodb::Recordset& table)
{
    return mainOperations().EntryDelete(table, 1, 0, -1);
}

void MainWindowAdapters::RebindCalendarGrid(bool rebind)
{
    m_main.GridEXCal.ReBind(rebind);
}

void MainWindowAdapters::RefreshCalendarGrid()
{
    m_main.GridEXCal.Refresh();
}

void MainWindowAdapters::ShowCalendarRow(int position)
{
    forms::Grid& grid = m_main.GridEXCal;
    grid.setRow(position);
    grid.MakeRowVisible(position);
}

void MainWindowAdapters::SetProgressStatus(const QString& name, bool busy)
{
    m_main.SetProgressStatus(name, busy);
}

QPixmap MainWindowAdapters::phonePicture()
{
    return m_main.ImageKV62.Picture();
}

} // namespace WindowLinks
