#include "pelmora/mainwindow/gridtableviews.h"

#include "pelmora/mainwindow/grid_edit_state.h"

namespace PLMADODB {

namespace {

// The search marks a found cell with "Found": the current row's colours, so
// the cell stands out from the ordinary cells around it. A grid loaded again
// keeps the style it already has.
void addFoundStyle(forms::Grid& grid)
{
    forms::FormatStyle& found = grid.hasFormatStyle(QStringLiteral("Found"))
                                    ? grid.FormatStyles(QStringLiteral("Found"))
                                    : grid.AddFormatStyle(QStringLiteral("Found"));
    found.BackColor = grid.BackColorSelected();
    found.ForeColor = grid.ForeColorSelected();
}

} // namespace

GridTableViews::GridTableViews(forms::Grid& calendar, forms::Grid& contacts, forms::Grid& calendarLog,
                               forms::Grid& contactLog, forms::Grid& errorLog,
                               std::function<void()> clearCellChangeLog)
    : m_calendar(calendar), m_contacts(contacts), m_calendarLog(calendarLog), m_contactLog(contactLog),
      m_errorLog(errorLog), m_clearCellChangeLog(std::move(clearCellChangeLog))
{
}

void GridTableViews::clearCellChangeLog()
{
    gridEdit().CellChangeLog.clear();
    if (m_clearCellChangeLog)
        m_clearCellChangeLog();
}

void GridTableViews::bindEntryGrids(adodb::Recordset& calendar, adodb::Recordset& contacts)
{
    m_calendar.setDataSource(&calendar);
    m_contacts.setDataSource(&contacts);
    addFoundStyle(m_calendar);
    addFoundStyle(m_contacts);
}

void GridTableViews::bindLogGrids(adodb::Recordset& calendarLog, adodb::Recordset& contactLog,
                                  adodb::Recordset& errorLog)
{
    // Touching the grids loads the log window without showing it.
    m_calendarLog.setDataSource(&calendarLog);
    m_contactLog.setDataSource(&contactLog);
    m_errorLog.setDataSource(&errorLog);
}

} // namespace PLMADODB
