/*
 * Joins a Qt table view to the grid: it keeps the current cell and the grid's row in step, runs
 * the grid's own edit around Qt's editor and paints the card layout. A new current cell goes to
 * the grid through currentChanged unless m_syncing is set; painting and taking the focus bring the
 * grid's row back to the view. Opening an editor begins the grid's edit first, and closing it
 * cancels an edit still open. For cards the view draws band and frame, the delegate the caption
 * and value below the band.
 */
#include "platform/forms/grid_view_p.h"

#include "platform/forms/colors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace forms {

void GridView::forgetGrid()
{
    // Set before the model goes: currentChanged tests this flag and not m_grid, so a change of
    // cell on the way out does not reach the grid.
    m_syncing = true;
    setModel(nullptr);
    m_grid = nullptr;
}

void GridView::finishEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The commit must come first: it reaches the grid through the model's setData, while
    // closeEditor cancels an edit that is still open and its text would be lost.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!m_grid)
        return false;
    // These calls open no new edit of the grid, so Qt handles them without a second BeginEdit.
    if (trigger == QAbstractItemView::NoEditTriggers || !index.isValid())
        return QTableView::edit(index, trigger, event);
    if (state() == QAbstractItemView::EditingState)
        return QTableView::edit(index, trigger, event);
    // AllEditTriggers, which the click timer passes, gets through even when the view's own
    // triggers are all off.
    if (!(editTriggers() & trigger) && trigger != QAbstractItemView::AllEditTriggers)
        return false;
    // BeginEdit is given a column only, so the grid has to stand on this row before it.
    if (m_grid->Row() != index.row() + 1)
        m_grid->setRow(index.row() + 1);
    if (!m_grid->BeginEdit(index.column() + 1))
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    if (!opened) {
        // Without an editor nothing would end the edit just begun.
        m_grid->CancelEdit();
        return false;
    }
    // F2 and a click go on with the text: the caret at its end, nothing
    // selected; a typed key replaces it.
    if (trigger == QAbstractItemView::EditKeyPressed || trigger == QAbstractItemView::AllEditTriggers)
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(index))) {
            line->deselect();
            line->end(false);
        }
    return true;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // A commit has run EndEdit by now; an edit still open, as after Escape, is dropped.
    if (m_grid && m_grid->m_editing)
        m_grid->CancelEdit();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || m_syncing)
        return;
    // Stored first, so the column is already right while setRow runs. A move within the row
    // changes the column alone.
    m_grid->m_col = current.column() + 1;
    if (current.row() != previous.row())
        m_grid->setRow(current.row() + 1);
}

// The row pointer follows the table, also when code moved it. In the card
// layout each row is a card headed by a band with its caption.
void GridView::showEvent(QShowEvent* e)
{
    // The rows come before the columns and the base class, so that the widths fitted at the end
    // take the added rows into account.
    if (m_grid && m_grid->m_model)
        m_grid->m_model->catchUp();
    if (m_grid && m_grid->m_columnsPending)
        m_grid->applyColumns();
    QTableView::showEvent(e);
    if (m_grid && m_grid->m_fitWide)
        m_grid->FitColumnsToContents(m_grid->m_fitWide);
}

// A hidden view is sized as it is about to be shown (or drawn): it is sized
// with all its rows.
void GridView::resizeEvent(QResizeEvent* e)
{
    if (m_grid && m_grid->m_model && !isVisible())
        m_grid->m_model->catchUp();
    QTableView::resizeEvent(e);
}

void GridView::paintEvent(QPaintEvent* e)
{
    if (m_grid && m_grid->Row() >= 1 && currentIndex().row() + 1 != m_grid->Row())
        m_grid->showCurrentRow(false);
    if (m_grid)
        m_grid->updateNavigator();
    QTableView::paintEvent(e);
    if (!m_grid || m_grid->m_layout != 1 || !model() || model()->rowCount() == 0)
        return;
    QPainter p(viewport());
    const int rows = model()->rowCount();
    // rowAt gives -1 where no row lies: three rows in a tall viewport give -1 at the bottom, and
    // the last becomes 2.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = rows - 1;
    const QColor band = toQColor(m_grid->m_headerBack);
    const QColor ink = band.lightness() > 150 ? QColor(Qt::black) : QColor(Qt::white);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // A card ends with its columns or at the viewport's edge, whichever comes first: columns 500
    // wide in a viewport of 600 give 500.
    const int right = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
    for (int r = first; r <= last; ++r) {
        const QRect card(0, rowViewportPosition(r), right, rowHeight(r));
        const QRect heading(card.left(), card.top(), card.width(), CardBand);
        p.fillRect(heading, band);
        p.setPen(ink);
        p.drawText(heading.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_grid->CardCaptionText(r + 1), Qt::ElideRight, heading.width() - 12));
        p.setPen(band.darker(130));
        // drawRect sets its right and bottom lines one pixel outside the rectangle, hence the -1.
        p.drawRect(card.adjusted(0, 0, -1, -1));
    }
}

// Taking the focus shows the table's current row; it never moves the table.
void GridView::focusInEvent(QFocusEvent* e)
{
    if (m_grid)
        m_grid->showCurrentRow(false);
    // With no current cell Qt picks one on focus; the flag keeps that choice from moving the
    // grid's row.
    m_syncing = true;
    QTableView::focusInEvent(e);
    m_syncing = false;
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    m_clickEdit.stop();
    const QModelIndex at = indexAt(e->position().toPoint());
    // Must be read before the base class handles the press, which makes the pressed cell current:
    // otherwise a first click on a cell would count as a click on the current one.
    m_pressOnCurrent = e->button() == Qt::LeftButton && at.isValid() && at == currentIndex() &&
                       state() != QAbstractItemView::EditingState;
    QTableView::mousePressEvent(e);
}

void GridView::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    // The edit waits for the double click interval, so that a second click can still call it off.
    if (m_pressOnCurrent && indexAt(e->position().toPoint()) == currentIndex())
        m_clickEdit.start(QApplication::doubleClickInterval(), this);
    m_pressOnCurrent = false;
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_clickEdit.stop();
    // The release that follows a double click finds the flag cleared and starts no timer.
    m_pressOnCurrent = false;
    // A grid whose window acts on a double click (opens the row's entry)
    // has had its DblClick: the click opens no cell besides, neither now
    // nor once the window it opened has closed.
    if (m_grid && m_grid->DblClick) {
        e->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void GridView::timerEvent(QTimerEvent* e)
{
    // The base class runs timers of its own; theirs are passed on.
    if (e->timerId() != m_clickEdit.timerId()) {
        QTableView::timerEvent(e);
        return;
    }
    // A QBasicTimer repeats until stopped. The state is tested again below, since an editor may
    // have opened or the cell gone during the wait.
    m_clickEdit.stop();
    if (m_grid && state() != QAbstractItemView::EditingState && currentIndex().isValid())
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    m_clickEdit.stop();
    // While a cell is being edited, Delete is left to the base class and asks for no row deletion.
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
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // textEdited comes from the user's typing and not from setText, so filling the editor does
        // not count as an edit. The line as context ends the connection with the editor.
        QObject::connect(line, &QLineEdit::textEdited, line, [g = m_grid](const QString& t) { g->SetEditText(t); });
        // A cell being edited is framed in the selection's colour: it stands
        // out from the cells around it, in a selected row and in any other.
        line->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; padding: 0 1px; }")
                                .arg(parent->palette().color(QPalette::Highlight).name()));
    }
    return w;
}

void GridEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_grid || m_grid->View() != 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect body = option.rect.adjusted(0, CardBand, 0, 0);
    const bool selected = option.state & QStyle::State_Selected;
    // The base class fills only the value's rectangle, so the caption line needs its highlight
    // from here.
    if (selected)
        painter->fillRect(body, option.palette.highlight());
    const QString caption = m_grid->Columns(index.column() + 1).Caption();
    if (!caption.isEmpty()) {
        painter->save();
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.color(QPalette::PlaceholderText));
        const QRect line(body.left() + 4, body.top() + 1, body.width() - 8, CardCaptionLine);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(caption, Qt::ElideRight, line.width()));
        painter->restore();
    }
    QStyleOptionViewItem value(option);
    // A copy of the option with a smaller rectangle lets the base class draw the value as in a
    // plain table, below band and caption.
    value.rect = body.adjusted(0, CardCaptionLine, 0, 0);
    QStyledItemDelegate::paint(painter, value, index);
}

void GridEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The same offsets as in paint, so the editor covers the value and leaves band and caption in
    // sight.
    if (m_grid && m_grid->View() == 1)
        editor->setGeometry(option.rect.adjusted(0, CardBand + CardCaptionLine, 0, 0));
}

} // namespace forms
