#pragma once
// The tables' views as the windows' grids: the main window and the log window
// construct this with their grids and install it (PLMADODB::setTableViews)
// before the tables are made.

#include "pelmora/tables/plmadodb.h"
#include "platform/forms/grid.h"

#include <functional>

namespace PLMADODB {

class GridTableViews : public TableViews {
public:
    // The main window's GridEXCal and GridEXCard, the log window's
    // logAuflistung, logContact and GridEXPLMFehler, and what empties the
    // main window's CellChangeLog besides the grid-edit state's own. The grids must outlive this object's use.
    GridTableViews(forms::Grid& calendar, forms::Grid& contacts, forms::Grid& calendarLog,
                   forms::Grid& contactLog, forms::Grid& errorLog, std::function<void()> clearCellChangeLog);

    void clearCellChangeLog() override;
    void bindEntryGrids(adodb::Recordset& calendar, adodb::Recordset& contacts) override;
    void bindLogGrids(adodb::Recordset& calendarLog, adodb::Recordset& contactLog,
                      adodb::Recordset& errorLog) override;

private:
    forms::Grid& m_calendar;
    forms::Grid& m_contacts;
    forms::Grid& m_calendarLog;
    forms::Grid& m_contactLog;
    forms::Grid& m_errorLog;
    std::function<void()> m_clearCellChangeLog;
};

} // namespace PLMADODB
