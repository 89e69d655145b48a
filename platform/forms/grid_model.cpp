#include "platform/forms/grid_model_p.h"

#include "platform/errors/vberror.h"
#include "platform/forms/colors.h"
#include "platform/forms/grid_view_p.h"

#include <QFont>
#include <QTimerEvent>

#include <algorithm>
#include <map>

namespace forms {

void GridModel::attach(adodb::Recordset* rs)
{
    detach();
    m_rs = rs;
    if (m_rs)
        m_rs->addListener(this);
    reset();
}

void GridModel::detach()
{
    if (m_rs)
        m_rs->removeListener(this);
    m_rs = nullptr;
    // Nothing of the old table is told later: the grid may be gone by then.
    m_tell.stop();
    m_appended = 0;
    m_changedFrom = m_changedTo = 0;
}

void GridModel::forgetGrid()
{
    beginResetModel();
    detach();
    m_rows = 0;
    m_grid = nullptr;
    endResetModel();
}

vb::Variant GridModel::value(int r, int c) const
{
    if (!m_rs || r < 1 || r > rows() || c < 1 || m_rs->State() != adodb::adStateOpen)
        return {};
    try {
        return m_rs->valueAt(r, c - 1);
    } catch (const vb::Error&) {
        return {};
    }
}

QString GridModel::standIn(int r, int c) const
{
    if (c < 1 || c > int(m_grid->m_columns.size()))
        return {};
    for (const int field : m_grid->m_columns[std::size_t(c - 1)]->m_standIns) {
        const vb::Variant v = value(r, field + 1);
        if (!v.isNull() && !v.isEmpty() && !v.toString().isEmpty())
            return v.toString();
    }
    return {};
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!m_grid)
        return {};
    const int r = index.row() + 1, c = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (m_grid->m_editing && role == Qt::EditRole && c == m_grid->m_editCol && r == m_grid->Row())
            return m_grid->m_editText;
        const QString shown = m_grid->display(r, c);
        return shown.isEmpty() && role == Qt::DisplayRole ? QVariant(standIn(r, c)) : QVariant(shown);
    }
    case Qt::DecorationRole: {
        const ValueListItem* item = m_grid->listItem(r, c);
        return item && !item->Picture.isNull() ? QVariant(item->Picture) : QVariant();
    }
    case Qt::ForegroundRole:
        if (!standIn(r, c).isEmpty() && m_grid->display(r, c).isEmpty())
            return QColor(Qt::gray);
        [[fallthrough]];
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        const FormatStyle* style = styleOf(r, c);
        if (!style)
            return {};
        if (role == Qt::BackgroundRole && style->BackColor != -1)
            return toQColor(style->BackColor);
        if (role == Qt::ForegroundRole && style->ForeColor != -1)
            return toQColor(style->ForeColor);
        if (role == Qt::FontRole && style->FontBold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (!m_grid)
        return {};
    if (o != Qt::Horizontal || section < 0 || section >= int(m_grid->m_columns.size()))
        return role == Qt::DisplayRole && o == Qt::Vertical ? QVariant(section + 1) : QVariant();
    const GridColumn& col = *m_grid->m_columns[std::size_t(section)];
    if (role == Qt::DisplayRole)
        return col.m_caption;
    if (role == Qt::DecorationRole && !col.m_headerPicture.isNull())
        return col.m_headerPicture;
    if (role == Qt::ToolTipRole && !col.m_headerTip.isEmpty())
        return col.m_headerTip;
    if (role == Qt::BackgroundRole)
        return toQColor(m_grid->m_headerBack);
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_grid || role != Qt::EditRole || !m_grid->m_editing || index.column() + 1 != m_grid->m_editCol)
        return false;
    if (value.toString() != m_grid->m_editText)
        m_grid->SetEditText(value.toString());
    return m_grid->EndEdit();
}

// Only "between" is offered; a condition with another operator styles nothing.
bool GridModel::meets(const FmtCondition& cond, int r) const
{
    if (cond.Operator != FmtBetween || cond.Column < 1 || cond.Column > int(m_grid->m_columns.size()))
        return false;
    const vb::Variant v = value(r, cond.Column);
    if (v.isNull() || v.isEmpty())
        return false;
    const bool numeric = v.isNumeric() || v.type() == vb::VarType::Date;
    return numeric ? v.toDouble() >= cond.Value1.toDouble() && v.toDouble() <= cond.Value2.toDouble()
                   : v.toString() >= cond.Value1.toString() && v.toString() <= cond.Value2.toString();
}

const FormatStyle* GridModel::styleOf(int r, int c) const
{
    if (r < 1 || r > rows())
        return nullptr;
    const auto it = m_grid->m_cellStyles.find({r, c});
    if (it != m_grid->m_cellStyles.end() && m_grid->hasFormatStyle(it->second))
        return &m_grid->FormatStyles(it->second);
    for (const auto& cond : m_grid->m_conditions)
        if (meets(*cond, r))
            return &cond->FormatStyle;
    return nullptr;
}

// While the view follows a change of the table, the row pointer it moves
// (the row after a deleted one, say) is not a user's choice of row: the
// table's own position stays where the code that changed the table put it,
// so a walk that deletes rows visits every row, grid or no grid.
class GridModel::FollowingTable {
public:
    explicit FollowingTable(Grid* grid) : m_view(grid->m_view), m_was(m_view && m_view->m_syncing)
    {
        if (m_view)
            m_view->m_syncing = true;
    }
    ~FollowingTable()
    {
        if (m_view)
            m_view->m_syncing = m_was;
    }
    FollowingTable(const FollowingTable&) = delete;
    FollowingTable& operator=(const FollowingTable&) = delete;

private:
    GridView* m_view;
    bool m_was;
};

// A view only repaints what changed, and it repaints when the event loop
// runs: the rows changed until then are told in one notice, and rows added
// at the end in one insertion, so a sync that writes thousands of rows of a
// bound table does not pay a view's update per value or per row. The pending
// changed rows move with rows added or deleted before them.
void GridModel::rowChanged(int position)
{
    // A row the view has not been told of yet is drawn as it stands anyway.
    if (position < 1 || position > m_rows)
        return;
    if (m_changedFrom == 0) {
        m_changedFrom = m_changedTo = position;
    } else {
        m_changedFrom = std::min(m_changedFrom, position);
        m_changedTo = std::max(m_changedTo, position);
    }
    tellLater();
}

// A zero timer, not a posted call: posted events run at every step of a
// long silent run, timers only when the window system gets its turn.
void GridModel::tellLater()
{
    if (!m_tell.isActive())
        m_tell.start(0, this);
}

void GridModel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_tell.timerId()) {
        QAbstractTableModel::timerEvent(event);
        return;
    }
    tellAppendedRows();
    tellChangedRows();
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row >= m_rows && row < rows() && !parent.isValid())
        const_cast<GridModel*>(this)->catchUp();
    return QAbstractTableModel::index(row, column, parent);
}

bool GridModel::viewShown() const
{
    return m_grid && m_grid->m_view && m_grid->m_view->isVisible();
}

void GridModel::catchUp()
{
    if (m_appended == 0)
        return;
    tellAppendedRows();
    if (m_grid && m_grid->m_view && !m_grid->m_view->isVisible())
        m_grid->m_view->layOutNow();
}

void GridModel::tellChangedRows()
{
    m_tell.stop();
    const int from = m_changedFrom, to = std::min(m_changedTo, m_rows);
    m_changedFrom = m_changedTo = 0;
    if (from < 1 || from > to)
        return;
    emit dataChanged(index(from - 1, 0), index(to - 1, std::max(0, columnCount() - 1)));
}

void GridModel::tellAppendedRows()
{
    if (m_appended == 0)
        return;
    const FollowingTable following(m_grid);
    beginInsertRows({}, m_rows, m_rows + m_appended - 1);
    m_rows += m_appended;
    m_appended = 0;
    endInsertRows();
}

// The pending rows after a row added (by > 0) or deleted (by < 0) at `position`.
void GridModel::shiftChangedRows(int position, int by)
{
    if (m_changedFrom == 0)
        return;
    if (by > 0) {
        m_changedFrom += m_changedFrom >= position ? by : 0;
        m_changedTo += m_changedTo >= position ? by : 0;
        return;
    }
    m_changedFrom -= m_changedFrom > position ? 1 : 0;
    m_changedTo -= m_changedTo >= position ? 1 : 0;
    if (m_changedFrom > m_changedTo)
        m_changedFrom = m_changedTo = 0;
}

void GridModel::rowAdded(int position)
{
    position = std::clamp(position, 1, rows() + 1);
    if (position == rows() + 1) {
        // At the end: no row moves and no style shifts.
        ++m_appended;
        if (viewShown())
            tellLater();
        return;
    }
    tellAppendedRows();
    const FollowingTable following(m_grid);
    shiftChangedRows(position, +1);
    beginInsertRows({}, position - 1, position - 1);
    ++m_rows;
    shiftStyles(position, +1);
    endInsertRows();
}

void GridModel::rowDeleted(int position)
{
    if (position < 1 || position > rows())
        return;
    tellAppendedRows();
    shiftChangedRows(position, -1);
    const FollowingTable following(m_grid);
    beginRemoveRows({}, position - 1, position - 1);
    --m_rows;
    shiftStyles(position, -1);
    endRemoveRows();
}

void GridModel::reset()
{
    m_changedFrom = m_changedTo = 0;
    m_appended = 0;
    const FollowingTable following(m_grid);
    beginResetModel();
    m_grid->m_cellStyles.clear();
    m_rows = m_rs && m_rs->State() == adodb::adStateOpen ? std::max(0, m_rs->RecordCount()) : 0;
    endResetModel();
}

void GridModel::recordsetDestroyed()
{
    m_rs = nullptr;
    m_grid->m_rs = nullptr;
    reset();
}

// Rows from `position` on moved by `by`; on a deletion the styles of the
// deleted row go.
void GridModel::shiftStyles(int position, int by)
{
    auto& styles = m_grid->m_cellStyles;
    if (styles.empty())
        return;
    std::map<std::pair<int, int>, QString> moved;
    for (auto it = styles.begin(); it != styles.end();) {
        const int r = it->first.first;
        if (r < position) {
            ++it;
            continue;
        }
        if (r > position || by > 0)
            moved[{r + by, it->first.second}] = std::move(it->second);
        it = styles.erase(it);
    }
    styles.merge(moved);
}

} // namespace forms
