#pragma once
// The grid's model of its table (internal to the grid).

#include "platform/forms/grid.h"

#include <QAbstractTableModel>
#include <QBasicTimer>

namespace forms {

// The grid's view of the table: every cell is read by its position
// (Recordset::valueAt), so drawing never moves the table and shows a pending
// edit of the current row as it stands. The row count follows the table's
// change notifications.
class GridModel : public QAbstractTableModel, public adodb::RecordsetListener {
public:
    explicit GridModel(Grid* grid) : m_grid(grid) {}
    ~GridModel() override { detach(); }

    void attach(adodb::Recordset* rs);
    void detach();
    // The grid goes: the model empties and reads it no more, so a view still
    // holding the model (deleted later with its window) cannot reach it.
    void forgetGrid();

    // The table's rows, those the view has not been told of yet included.
    int rows() const { return m_rows + m_appended; }

    // The value of a cell (row and column from 1); Empty where there is none.
    vb::Variant value(int r, int c) const;
    // What an empty cell shows from its column's stand-in fields.
    QString standIn(int r, int c) const;
    // The style a cell is drawn in: its own, else the first condition it meets.
    const FormatStyle* styleOf(int r, int c) const;

    // The view's rows: those it has been told of.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    // A row the view has not been told of yet is told of first.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_grid ? 0 : int(m_grid->m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Rows added at the end reach a hidden view only when it is shown, looked
    // at or asked about one of them: a silent run's event passes do not lay
    // out a view no one sees. A view told while still hidden lays them out
    // at once, as those passes would have.
    void catchUp();

    // RecordsetListener. Cell styles belong to rows: they move with the rows
    // that shift and go with a deleted row or a new order.
    void rowChanged(int position) override;
    void rowAdded(int position) override;
    void rowDeleted(int position) override;
    void reset() override;
    void recordsetDestroyed() override;
    void columnsChanged()
    {
        beginResetModel();
        endResetModel();
    }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    class FollowingTable;
    void tellChangedRows();
    void tellAppendedRows();
    void tellLater();
    bool viewShown() const;
    void shiftChangedRows(int position, int by);
    bool meets(const FmtCondition& cond, int r) const;
    void shiftStyles(int position, int by);

    Grid* m_grid;
    adodb::Recordset* m_rs = nullptr;
    int m_rows = 0;
    // Rows added at the end since the view was last told.
    int m_appended = 0;
    // Rows changed since the view was last told (from 1; 0: none).
    int m_changedFrom = 0;
    int m_changedTo = 0;
    QBasicTimer m_tell;
};

} // namespace forms
