#pragma once
// The grid's record navigator (internal to the grid): beside the
// horizontal scroll bar, buttons to the first, previous, next and last row
// and the text "<words> <row> <words> <count>".

#include <QWidget>

class QLabel;

namespace forms {

class Grid;

class GridNavigator : public QWidget {
public:
    GridNavigator(Grid* grid, QWidget* parent);

    // Shows the current row and the row count; sets the text only when it changed.
    void update(const QString& text);
    QString text() const;
    void forgetGrid() { m_grid = nullptr; }

private:
    void go(int which);

    Grid* m_grid;
    QLabel* m_label;
};

} // namespace forms
