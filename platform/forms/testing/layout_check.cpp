/*
 * Measures shown widgets and reports what a user would see as cut or covered, one text line per
 * finding. placed() turns controls or bare widgets into named rectangles in the coordinates of
 * their window, and layoutFaults() compares those with the client area and with one another.
 * columnsCut() works on its own, from the grid's current column widths.
 */
#include "platform/forms/testing/layout_check.h"

#include <QHeaderView>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace forms::drive {

namespace {

QString text(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

Placed placed(QWidget* widget, const QString& name)
{
    // A missing widget keeps its name with an empty rectangle, so layoutFaults() reports it as
    // having no room.
    if (!widget)
        return {name, {}};
    QWidget* top = widget->window();
    return {name, QRect(widget->mapTo(top, QPoint(0, 0)), widget->size())};
}

Placed placed(Control& control)
{
    return placed(control.widget(), control.Name());
}

QStringList layoutFaults(Form& form, const std::vector<Placed>& parts)
{
    QStringList faults;
    const QRect client = form.window()->rect();
    for (const Placed& p : parts) {
        if (p.rect.isEmpty())
            faults << QStringLiteral("%1 has no room %2").arg(p.name, text(p.rect));
        else if (!client.contains(p.rect))
            faults << QStringLiteral("%1 %2 leaves the window %3").arg(p.name, text(p.rect), text(client));
    }
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (parts[i].rect.intersects(parts[j].rect))
                faults << QStringLiteral("%1 %2 overlaps %3 %4")
                              .arg(parts[i].name, text(parts[i].rect), parts[j].name, text(parts[j].rect));
    return faults;
}

QStringList columnsCut(Grid& grid)
{
    QTableView* view = grid.view();
    if (!view || !view->model())
        return {};
    QHeaderView* header = view->horizontalHeader();
    const int room = view->viewport()->width();
    QStringList cut;
    for (int col = 0; col < view->model()->columnCount(); ++col) {
        if (view->isColumnHidden(col))
            continue;
        const QString caption = view->model()->headerData(col, Qt::Horizontal).toString();
        // Capped at the visible width: a text needing 900 pixels in a 600 pixel view asks for 600
        // only. The cast is needed because QTableView makes this function protected.
        const int texts = std::min(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(col), room);
        const int width = view->columnWidth(col);
        // The caption is tested first, so a column that cuts both gives one line.
        if (width < header->sectionSizeHint(col))
            cut << QStringLiteral("%1: caption (%2 of %3 pixels)").arg(caption).arg(width).arg(header->sectionSizeHint(col));
        else if (width < texts)
            cut << QStringLiteral("%1: texts (%2 of %3 pixels)").arg(caption).arg(width).arg(texts);
    }
    return cut;
}

} // namespace forms::drive
