/*
 * Implements the tab, list and drop-down controls on top of Qt widgets. Each makeWidget builds the
 * Qt side and connects its user signals to notifyParent or notifyCommand. The other methods look
 * the widget up on every call, so without one they do nothing or return -1, 0 or an empty text.
 * Selections set by code are kept from notifying the parent, either by blocking signals or by
 * listening only to signals that Qt sends for user actions.
 */
#include "platform/host/listctrls.h"

#include "platform/host/widgets_p.h"

#include <QComboBox>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>

namespace host {

namespace {

// The Qt widget a control placed inside its own box.
template <class W> W* widgetAs(const Window* window)
{
    // The tab control's window is a plain box with the Qt widget as its direct child; the list and
    // drop-down are the Qt widget themselves and use self instead.
    return window->widget() ? window->widget()->findChild<W*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

template <class W> W* self(const Window* window)
{
    return qobject_cast<W*>(window->widget());
}

} // namespace

// Tab control ---------------------------------------------------------------

bool TabCtrl::Create(const QRect& rect, host::Window* parent, int id)
{
    return createControl(parent, rect, id);
}

QWidget* TabCtrl::makeWidget(QWidget* parent)
{
    auto* box = new detail::PlainWidget(this, parent);
    auto* bar = new QTabBar(box);
    bar->setDrawBase(true);
    bar->move(2, 2);
    // currentChanged also fires when code changes the tab, so InsertItem and SetCurSel block the
    // bar's signals to keep TCN_SELCHANGE for the user's changes. The header lives on the stack
    // and is valid only during the call.
    QObject::connect(bar, &QTabBar::currentChanged, box, [this](int) {
        NMHDR changed;
        changed.code = TCN_SELCHANGE;
        notifyParent(changed);
    });
    return box;
}

void TabCtrl::InsertItem(int index, const QString& text)
{
    if (auto* bar = widgetAs<QTabBar>(this)) {
        // The first tab added becomes current and would fire currentChanged, telling the parent of
        // a selection nobody made.
        const QSignalBlocker quiet(bar);
        bar->insertTab(index, text);
        // The bar stands in the box without a layout, so it must be resized by hand whenever its
        // tabs change.
        bar->adjustSize();
    }
}

void TabCtrl::SetItemText(int index, const QString& text)
{
    if (auto* bar = widgetAs<QTabBar>(this)) {
        bar->setTabText(index, text);
        bar->adjustSize();
    }
}

int TabCtrl::GetCurSel() const
{
    const auto* bar = widgetAs<QTabBar>(this);
    return bar ? bar->currentIndex() : -1;
}

void TabCtrl::SetCurSel(int index)
{
    if (auto* bar = widgetAs<QTabBar>(this)) {
        const QSignalBlocker quiet(bar);
        bar->setCurrentIndex(index);
    }
}

// List ----------------------------------------------------------------------

bool ListCtrl::Create(const QRect& rect, host::Window* parent, int id)
{
    return createControl(parent, rect, id);
}

QWidget* ListCtrl::makeWidget(QWidget* parent)
{
    auto* tree = new detail::NativeWidget<QTreeWidget>(this, parent);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A tree widget starts with one column; at zero, InsertColumn alone decides how many there
    // are.
    tree->setColumnCount(0);
    tree->setIconSize(QSize(12, 12));
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [this, tree](QTreeWidgetItem* item, int) {
        clickRow(tree->indexOfTopLevelItem(item));
    });
    return tree;
}

void ListCtrl::clickRow(int row)
{
    auto* tree = self<QTreeWidget>(this);
    NMITEMACTIVATE click;
    click.hdr.code = NM_CLICK;
    // A row outside the list still notifies the parent, but with item -1: with three rows, row 5
    // reports -1. A valid row is made current first, so the parent's handler already sees it
    // selected.
    click.iItem = tree && row >= 0 && row < tree->topLevelItemCount() ? row : -1;
    if (click.iItem >= 0)
        tree->setCurrentItem(tree->topLevelItem(click.iItem));
    notifyParent(click.hdr);
}

void ListCtrl::SetHeaderVisible(bool visible)
{
    if (auto* tree = self<QTreeWidget>(this))
        tree->setHeaderHidden(!visible);
}

void ListCtrl::InsertColumn(int column, const QString& heading, int width, bool centred)
{
    auto* tree = self<QTreeWidget>(this);
    if (!tree)
        return;
    // The count only grows: column 2 in a list of one column makes three. An existing column is
    // not shifted; its heading, alignment and width are replaced.
    if (tree->columnCount() <= column)
        tree->setColumnCount(column + 1);
    tree->headerItem()->setText(column, heading);
    tree->headerItem()->setTextAlignment(column, centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    tree->setColumnWidth(column, width);
    // The alignment is remembered as a property named after the column, such as "centred2", which
    // InsertItem reads for each new row. Rows already in the list keep the alignment they have.
    tree->setProperty(("centred" + QByteArray::number(column)).constData(), centred);
}

int ListCtrl::InsertItem(int row, const QString& text, int image)
{
    auto* tree = self<QTreeWidget>(this);
    if (!tree)
        return -1;
    // A row past the end appends and a negative one goes to the top: with three rows, 99 becomes
    // 3. Callers should use the returned row, as it may differ from the one asked for.
    row = std::clamp(row, 0, tree->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    tree->insertTopLevelItem(row, item);
    for (int c = 0; c < tree->columnCount(); ++c)
        if (tree->property(("centred" + QByteArray::number(c)).constData()).toBool())
            item->setTextAlignment(c, Qt::AlignCenter);
    item->setText(0, text);
    // SetItemImage finds the item by its row, so this must follow the insertion.
    SetItemImage(row, image);
    return row;
}

void ListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (auto* tree = self<QTreeWidget>(this); tree && row >= 0 && row < tree->topLevelItemCount())
        tree->topLevelItem(row)->setText(column, text);
}

QString ListCtrl::GetItemText(int row, int column) const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree && row >= 0 && row < tree->topLevelItemCount() ? tree->topLevelItem(row)->text(column) : QString();
}

void ListCtrl::SetItemImage(int row, int image)
{
    auto* tree = self<QTreeWidget>(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount())
        return;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    // The number is stored even when m_images has no such entry, so GetItemImage gives back what
    // was set while the row shows no icon.
    item->setData(0, Qt::UserRole, image);
    item->setIcon(0, image >= 0 && image < static_cast<int>(m_images.size()) ? m_images[image] : QIcon());
}

// A result of -1 means either that the row does not exist or that it was given image -1.
int ListCtrl::GetItemImage(int row) const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree && row >= 0 && row < tree->topLevelItemCount()
               ? tree->topLevelItem(row)->data(0, Qt::UserRole).toInt()
               : -1;
}

void ListCtrl::SetItemSelected(int row, bool selected)
{
    if (auto* tree = self<QTreeWidget>(this); tree && row >= 0 && row < tree->topLevelItemCount()) {
        // Blocking the tree's signals keeps a selection made by code from being reported as a
        // change. A newly selected row is also scrolled into sight.
        const QSignalBlocker quiet(tree);
        tree->topLevelItem(row)->setSelected(selected);
        if (selected)
            tree->scrollToItem(tree->topLevelItem(row));
    }
}

bool ListCtrl::IsItemSelected(int row) const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree && row >= 0 && row < tree->topLevelItemCount() && tree->topLevelItem(row)->isSelected();
}

int ListCtrl::GetItemCount() const
{
    const auto* tree = self<QTreeWidget>(this);
    return tree ? tree->topLevelItemCount() : 0;
}

void ListCtrl::DeleteAllItems()
{
    // Clearing removes the rows only; the headings and the remembered column alignments stay for
    // the rows added next.
    if (auto* tree = self<QTreeWidget>(this))
        tree->clear();
}

// Drop-down list ------------------------------------------------------------

bool ComboBox::Create(const QRect& rect, host::Window* parent, int id)
{
    return createControl(parent, rect, id);
}

QWidget* ComboBox::makeWidget(QWidget* parent)
{
    auto* combo = new detail::NativeWidget<QComboBox>(this, parent);
    // Qt sends activated only for a choice by the user, even of the entry already current, so
    // SetCurSel needs no signal blocker.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int) { notifyCommand(CBN_SELCHANGE); });
    return combo;
}

void ComboBox::ResetContent()
{
    if (auto* combo = self<QComboBox>(this))
        combo->clear();
}

int ComboBox::AddString(const QString& text)
{
    auto* combo = self<QComboBox>(this);
    if (!combo)
        return -1;
    // New entries go to the end, so the last index is the new one. The first entry added to an
    // empty box becomes current by itself.
    combo->addItem(text);
    return combo->count() - 1;
}

int ComboBox::GetCount() const
{
    const auto* combo = self<QComboBox>(this);
    return combo ? combo->count() : 0;
}

int ComboBox::GetCurSel() const
{
    const auto* combo = self<QComboBox>(this);
    return combo ? combo->currentIndex() : -1;
}

// An index of -1 leaves the box with no current entry.
void ComboBox::SetCurSel(int index)
{
    if (auto* combo = self<QComboBox>(this))
        combo->setCurrentIndex(index);
}

QString ComboBox::GetLBText(int index) const
{
    const auto* combo = self<QComboBox>(this);
    return combo ? combo->itemText(index) : QString();
}

} // namespace host
