/*
 * Sizes the shown columns of a table view to their contents and shares out the viewport's width
 * among them. Model signals, viewport resizes and header changes each ask a helper object for a
 * layout; requests made while one is waiting merge into it. The layout then runs from the event
 * loop, measures the columns and sets the widths on the view only.
 */
#include "platform/forms/grid_fit.h"

#include "platform/forms/grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <utility>
#include <vector>

namespace forms {

namespace {

constexpr int kNarrowest = 24;

// Lives on the view: lays the widths out once the events now waiting are
// done, after each change that may move them.
class ColumnFit : public QObject {
public:
    explicit ColumnFit(QTableView* view) : QObject(view), m_view(view)
    {
        // The viewport is watched, not the view: its width also changes when a scroll bar comes or
        // goes.
        view->viewport()->installEventFilter(this);
        QAbstractItemModel* model = view->model();
        connect(model, &QAbstractItemModel::modelReset, this, [this] { later(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { later(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { later(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { later(); });
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
            if (!m_laying)
                later();
        });
        later();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            later();
        return false;
    }

private:
    void later()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { layOut(); }, Qt::QueuedConnection);
    }

    void layOut()
    {
        // Cleared before the work, so a resize that the new widths set off can queue another
        // layout.
        m_pending = false;
        QHeaderView* header = m_view->horizontalHeader();
        const QAbstractItemView* cells = m_view; // its width hint is public there
        std::vector<std::pair<int, int>> wanted; // (width, section) of the shown columns
        for (int i = 0; i < header->count(); ++i)
            if (!m_view->isColumnHidden(i))
                wanted.emplace_back(std::max({kNarrowest, cells->sizeHintForColumn(i), header->sectionSizeHint(i)}), i);
        if (wanted.empty())
            return;
        int room = m_view->viewport()->width();
        int total = 0;
        for (const auto& w : wanted)
            total += w.first;
        // Narrowest first; of equally wide columns the one with the highest section comes last and
        // takes the spare room.
        std::sort(wanted.begin(), wanted.end());
        if (total <= room) {
            wanted.back().first += room - total;
        } else {
            // What a narrow column leaves of its share passes to the wider ones: 50, 200 and 300
            // in a room of 350 become 50, 150 and 150. The lower limit wins over the room, so many
            // columns may together exceed the viewport.
            int left = int(wanted.size());
            for (auto& w : wanted) {
                w.first = std::min(w.first, std::max(kNarrowest, room / left));
                room -= w.first;
                --left;
            }
        }
        // setColumnWidth emits sectionResized at once; the flag keeps these own changes from
        // asking for another layout.
        m_laying = true;
        for (const auto& [width, section] : wanted)
            m_view->setColumnWidth(section, width);
        m_laying = false;
    }

    QTableView* m_view;
    bool m_pending = false;
    bool m_laying = false;
};

} // namespace

void fitColumnsToContents(Grid& grid)
{
    QTableView* view = grid.view();
    if (view && view->model() && !view->findChild<ColumnFit*>(QString(), Qt::FindDirectChildrenOnly))
        new ColumnFit(view);
}

} // namespace forms
