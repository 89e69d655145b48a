#pragma once
// The grid's table view and its cell editor (internal to the grid).

#include "platform/forms/grid.h"

#include <QBasicTimer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace forms {

// The table view: cell editing goes through the grid's edit cycle.
class GridView : public QTableView {
public:
    GridView(Grid* grid, QWidget* parent) : QTableView(parent), m_grid(grid) {}

    // The grid goes before the window: no call back into it from now on.
    void forgetGrid();
    // The same where the model forgets the grid too and stays with the view.
    void dropGrid()
    {
        m_syncing = true;
        m_grid = nullptr;
    }
    // An open cell editor hands its text to the grid and closes.
    void finishEdit();
    // The layout the view has scheduled is done now.
    void layOutNow() { executeDelayedItemsLayout(); }

    bool m_syncing = false;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // A click on the current cell opens it once the time for a double click
    // has passed; a key or a double click meanwhile takes over.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    Grid* m_grid;
    bool m_pressOnCurrent = false;
    QBasicTimer m_clickEdit;
};

// The card layout: the height of a card's heading band and of the caption
// line above each value (pixels).
inline constexpr int CardBand = 18;
inline constexpr int CardCaptionLine = 15;

// A line editor whose every keystroke is the grid's Change.
class GridEditDelegate : public QStyledItemDelegate {
public:
    GridEditDelegate(Grid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // In the card layout a cell shows its column's caption above its value,
    // below the card's heading band.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    Grid* m_grid;
};

} // namespace forms
