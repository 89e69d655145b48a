#include "platform/forms/grid_view_p.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace forms {

void GridView::forgetGrid()
{
    m_syncing = true;
    setModel(nullptr);
    m_grid = nullptr;
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!m_grid)
        return false;
    if (trigger == QAbstractItemView::NoEditTriggers || !index.isValid())
        return QTableView::edit(index, trigger, event);
    if (state() == QAbstractItemView::EditingState)
        return QTableView::edit(index, trigger, event);
    if (!(editTriggers() & trigger) && trigger != QAbstractItemView::AllEditTriggers)
        return false;
    if (m_grid->Row() != index.row() + 1)
        m_grid->setRow(index.row() + 1);
    if (!m_grid->BeginEdit(index.column() + 1))
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    if (!opened)
        m_grid->CancelEdit();
    return opened;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (m_grid && m_grid->m_editing)
        m_grid->CancelEdit();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || m_syncing)
        return;
    m_grid->m_col = current.column() + 1;
    if (current.row() != previous.row())
        m_grid->setRow(current.row() + 1);
}

// The row pointer follows the table, also when code moved it.
void GridView::paintEvent(QPaintEvent* e)
{
    if (m_grid && m_grid->Row() >= 1 && currentIndex().row() + 1 != m_grid->Row())
        m_grid->showCurrentRow(false);
    QTableView::paintEvent(e);
}

// Taking the focus shows the table's current row; it never moves the table.
void GridView::focusInEvent(QFocusEvent* e)
{
    if (m_grid)
        m_grid->showCurrentRow(false);
    m_syncing = true;
    QTableView::focusInEvent(e);
    m_syncing = false;
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    if (m_grid && e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        m_grid->DeleteRequest();
        return;
    }
    QTableView::keyPressEvent(e);
}

QWidget* GridEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        QObject::connect(line, &QLineEdit::textEdited, line, [g = m_grid](const QString& t) { g->SetEditText(t); });
    return w;
}

} // namespace forms
