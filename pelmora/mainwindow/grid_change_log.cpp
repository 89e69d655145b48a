#include "pelmora/mainwindow/grid_change_log.h"

void GridChangeLog::append(int32_t row, int16_t column, const QString& oldText)
{
    m_records.push_back(CellChange{row, column, oldText});
}
