#pragma once
// Layout checks behind the window pictures: a picture alone cannot show a
// test that a grid runs under the status bar. Each control given must lie
// inside the window's client area and overlap none of the others.

#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace forms::drive {

// A part of a window by its name and its rectangle in the window's client
// area (pixels): a control, or a widget a control shows (the bar's menu line).
struct Placed {
    QString name;
    QRect rect;
};

Placed placed(Control& control);
Placed placed(QWidget* widget, const QString& name);

// One line per fault: a part outside the client area, or two parts that
// overlap; empty when the layout is sound. Hidden controls are not given.
QStringList layoutFaults(Form& form, const std::vector<Placed>& parts);

// The shown columns of a grid that cut their caption, or a text of the rows
// in sight that is no wider than the grid: one line per such column, empty
// when every caption and text is whole.
QStringList columnsCut(Grid& grid);

} // namespace forms::drive
