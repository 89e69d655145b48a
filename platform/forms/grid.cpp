/*
 * Shows an ADO record set in a Qt table view and carries cell edits back to it. The table's own
 * position is the current row: `Row()` reads it and `setRow()` moves it, then points the view at
 * the same row. Binding runs from `setDataSource()` through the model's `attach()` to
 * `syncColumns()`, which keeps or rebuilds the column objects. An edit goes through `BeginEdit()`,
 * `SetEditText()` and `EndEdit()` into a field, and `leaveRow()` later commits the row. Grid rows
 * and columns count from 1 and Qt's from 0, so the calls into Qt subtract one.
 */
#include "platform/forms/grid.h"

#include "platform/errors/vberror.h"
#include "platform/forms/colors.h"
#include "platform/forms/grid_model_p.h"
#include "platform/forms/grid_navigator_p.h"
#include "platform/forms/grid_view_p.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace forms {

// ---- GridColumn ----

void GridColumn::setCaption(const QString& caption)
{
    // The caption is kept here and the model only signals that the header changed. Sections count
    // from 0, so column 3 announces section 2.
    m_caption = caption;
    if (m_grid && m_grid->m_model)
        emit m_grid->m_model->headerDataChanged(Qt::Horizontal, m_index - 1, m_index - 1);
}

void GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    if (m_grid)
        m_grid->applyColumn(*this);
}

// The width is stored in twips exactly as given. The lower limit of 8 pixels is applied only on
// the way to the view, so `Width()` can report less than what is shown.
void GridColumn::setWidth(int twips)
{
    m_width = twips;
    if (m_grid)
        m_grid->applyColumn(*this);
}

void GridColumn::setHeaderPicture(const QPixmap& picture)
{
    m_headerPicture = picture;
    if (m_grid && m_grid->m_model)
        emit m_grid->m_model->headerDataChanged(Qt::Horizontal, m_index - 1, m_index - 1);
}

void GridColumn::setCardCaption(bool on)
{
    m_cardCaption = on;
    if (m_grid && m_grid->m_view)
        m_grid->m_view->viewport()->update();
}

// Looks the column up in the grid's list of keys. If a column was added as a key twice, the first
// entry decides the answer.
int GridColumn::SortOrder() const
{
    if (m_grid)
        for (const auto& [col, order] : m_grid->m_sortKeys)
            if (col == m_index)
                return order;
    return 0;
}

// Entries are searched in the order they were added, so of two with the same value the earlier one
// is shown. The vector may move its entries as it grows: pointers from `listItem()` do not outlive
// this call.
void GridColumn::AddValueListItem(const vb::Variant& value, const QString& text, const QPixmap& picture)
{
    m_valueList.push_back({value, text, picture});
}

// ---- Grid ----

Grid::~Grid()
{
    // The window may outlive this control: its view must not reach back.
    if (m_view)
        m_view->forgetGrid();
    if (m_navigator)
        m_navigator->forgetGrid();
    // The model is a child of the view. Deleting it here also takes it off the view's list of
    // children, so it is not deleted a second time with the view.
    if (m_model) {
        m_model->detach();
        delete m_model;
    }
}

QWidget* Grid::create(QWidget* parent)
{
    // A new window starts from the defaults, with the columns, styles, conditions and sort keys of
    // an earlier one gone. References handed out by `Columns()` or `AddFormatStyle()` before this
    // point are no longer valid.
    m_columns.clear();
    m_styles.clear();
    m_conditions.clear();
    m_sortKeys.clear();
    m_cellStyles.clear();
    m_layout = 0;
    m_headerBack = int32_t(0x8000000F);
    m_navigatorString.clear();
    m_cardPrefix.clear();
    m_editing = false;
    m_rowDirty = false;
    m_col = 1;
    auto* v = new GridView(this, parent);
    m_view = v;
    m_model = new GridModel(this);
    m_model->setParent(v);
    v->setModel(m_model);
    v->setItemDelegate(new GridEditDelegate(this, v));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell is edited by F2, by typing over it, by a double click (where
    // the window has no DblClick of its own) and (the view's own) by a
    // click on the current cell.
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    v->verticalHeader()->setDefaultSectionSize(20);
    v->verticalHeader()->setMinimumWidth(36);
    v->horizontalHeader()->setHighlightSections(false);
    v->setAlternatingRowColors(false);
    QPalette palette = v->palette();
    palette.setColor(QPalette::Highlight, toQColor(vbHighlight));
    palette.setColor(QPalette::HighlightedText, toQColor(vbHighlightText));
    v->setPalette(palette);
    m_navigator = new GridNavigator(this, v);
    m_navigator->hide();
    // The navigator sits at the left end of the horizontal scroll bar, so it can be seen only
    // while that bar is shown. `setRecordNavigatorString()` therefore forces the bar on.
    v->addScrollBarWidget(m_navigator, Qt::AlignLeft);
    // The view is the context object of these connections, so they end with it. The row count and
    // the row number can both change with these signals, hence the text is built anew each time.
    QObject::connect(m_model, &QAbstractItemModel::modelReset, v, [this] { updateNavigator(); });
    QObject::connect(m_model, &QAbstractItemModel::rowsInserted, v, [this] { updateNavigator(); });
    QObject::connect(m_model, &QAbstractItemModel::rowsRemoved, v, [this] { updateNavigator(); });
    QObject::connect(v->horizontalHeader(), &QHeaderView::sectionClicked, v, [this](int section) {
        if (ColumnHeaderClick && section >= 0 && section < int(m_columns.size()))
            ColumnHeaderClick(*m_columns[std::size_t(section)]);
    });
    return v;
}

void Grid::release()
{
    // The window goes later than the control may: the view must not reach back.
    // The model reads this control: it empties and forgets it, so the view,
    // deleted later, finds nothing to ask (cheaper than taking the model from
    // the view, which rewires it and its headers). The navigator goes first:
    // the model's reset shows it nothing.
    if (m_navigator)
        m_navigator->forgetGrid();
    m_navigator = nullptr;
    if (m_view)
        m_view->dropGrid();
    if (m_model)
        m_model->forgetGrid();
    m_model = nullptr;
    m_view = nullptr;
    m_rs = nullptr;
}

QTableView* Grid::view()
{
    widget();
    // Whoever looks at a hidden view finds every row of the table in it.
    if (m_model && m_view && !m_view->isVisible())
        m_model->catchUp();
    return m_view;
}

void Grid::setDataSource(adodb::Recordset* table)
{
    widget();
    if (!m_model)
        return;
    // An edit in progress is dropped without its events, and an uncommitted row is not written
    // through `leaveRow()`. Callers that want to keep the changes must call `Update()` before
    // binding.
    m_editing = false;
    m_rowDirty = false;
    // Set before `syncColumns()`, which reads the fields through it. A null table counts as having
    // no fields and so leaves the grid without columns.
    m_rs = table;
    m_model->attach(table);
    syncColumns();
    // A hidden view takes the table's row when it is next painted: a table
    // bound again and again while no one sees it (a log filled by a silent
    // run) does not have its view's rows laid out each time.
    if (m_view && m_view->isVisible())
        showCurrentRow();
}

// Goes through `setDataSource()` and so discards a pending edit, unlike `Refresh()`, which stores
// it first.
void Grid::ReBind(bool)
{
    // The table is shown afresh in the grid's order: rows a reader appended
    // take their places among the others.
    if (m_rs && !m_sortKeys.empty())
        applySortKeys();
    setDataSource(m_rs);
}

void Grid::applySortKeys()
{
    QStringList keys;
    const int fields = m_rs->Fields().Count();
    for (const auto& [col, order] : m_sortKeys) {
        if (col < 1 || col > int(m_columns.size()))
            continue;
        // A column sorts by what it shows: its field, or where that is
        // empty the first of its stand-ins that holds a value.
        const GridColumn& column = *m_columns[std::size_t(col - 1)];
        QString key = column.m_dataField;
        for (const int field : column.m_standIns)
            if (field >= 0 && field < fields)
                key += u'|' + m_rs->Fields(field).Name();
        keys << key + (order < 0 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    if (m_rs->State() == adodb::adStateOpen)
        m_rs->setSort(keys.join(QStringLiteral(", ")));
}

void Grid::syncColumns()
{
    const int fields = m_rs ? m_rs->Fields().Count() : 0;
    bool same = int(m_columns.size()) == fields;
    for (int i = 0; same && i < fields; ++i)
        same = m_columns[std::size_t(i)]->m_dataField == m_rs->Fields(i).Name();
    if (!same) {
        m_columns.clear();
        for (int i = 0; i < fields; ++i) {
            auto c = std::make_unique<GridColumn>();
            c->m_grid = this;
            c->m_index = i + 1;
            c->m_dataField = m_rs->Fields(i).Name();
            c->m_caption = c->m_dataField;
            m_columns.push_back(std::move(c));
        }
    }
    m_model->columnsChanged();
    // A hidden view is given its columns as it is shown: a log bound again
    // for every entry of a silent run does not resize its header each time.
    m_columnsPending = m_view && !m_view->isVisible();
    if (!m_columnsPending)
        applyColumns();
}

void Grid::applyColumns()
{
    m_columnsPending = false;
    for (auto& c : m_columns)
        applyColumn(*c);
}

void Grid::applyColumn(GridColumn& c)
{
    if (!m_view)
        return;
    m_view->setColumnHidden(c.m_index - 1, !c.m_visible);
    // Eight pixels is the least a shown column gets, so one set to width 0 can still be seen and
    // dragged. Hiding a column is left to its visible flag.
    m_view->setColumnWidth(c.m_index - 1, std::max(8, toPixels(c.m_width)));
}

void Grid::FitColumnsToContents(int wideColumn)
{
    // A grid not shown yet is fitted as it is shown: only then does it know
    // its room.
    m_fitWide = wideColumn;
    // Kept in `m_fitWide` before this point, the request is remembered even when the hidden view
    // ends the call below.
    QTableView* v = view();
    if (!v || !m_model || !v->isVisible())
        return;
    // The texts of the rows in sight count.
    v->horizontalHeader()->setResizeContentsPrecision(100);
    const int room = v->viewport()->width();
    QHeaderView* header = v->horizontalHeader();
    std::vector<GridColumn*> shown;
    // Each column as wide as its caption and its texts: a caption is never
    // cut, and a text only where it is wider than the whole grid. Where the
    // columns need more than the grid's width, the grid scrolls sideways.
    std::vector<int> width;
    for (auto& c : m_columns) {
        if (!c->m_visible)
            continue;
        const int i = c->m_index - 1;
        shown.push_back(c.get());
        // The cast is needed because QTableView makes `sizeHintForColumn()` protected, while it is
        // public in its base class.
        const int cells =
            std::max(static_cast<QAbstractItemView*>(v)->sizeHintForColumn(i), header->minimumSectionSize());
        // Texts are limited to the grid's width, the caption is not. With room 400, texts of 500
        // and a caption of 80 give 400; a caption of 450 would give 450.
        width.push_back(std::max(std::min(cells, room), header->sectionSizeHint(i)));
    }
    if (shown.empty())
        return;
    // Room left over goes to the wide column.
    const int used = std::accumulate(width.begin(), width.end(), 0);
    auto wide = std::find_if(shown.begin(), shown.end(), [&](GridColumn* c) { return c->m_index == wideColumn; });
    // With room 600 and columns of 100, 150 and 200, the 150 left over go to the wide column. If
    // that column is hidden or does not exist, the last shown one takes them. When the columns
    // need more than the room, the difference is negative and `max` keeps the column from
    // shrinking.
    width[size_t(wide == shown.end() ? shown.size() - 1 : wide - shown.begin())] += std::max(room - used, 0);
    for (size_t k = 0; k < shown.size(); ++k)
        shown[k]->setWidth(toTwips(width[k]));
}

void Grid::Refetch()
{
    widget();
    if (m_model)
        m_model->reset();
    // The reset loses the view's current cell. Setting the row to itself neither leaves the row
    // nor moves the table, so it only selects the current row again; with no current row it does
    // nothing.
    setRow(Row());
}

void Grid::Refresh()
{
    widget();
    if (!m_rs || !m_model)
        return;
    // The edit and the row are written before the new order is applied, because `EndEdit()` and
    // `Update()` work on the row the table stands on.
    if (m_editing)
        EndEdit();
    leaveRow();
    applySortKeys();
    m_model->reset();
}

int Grid::View()
{
    widget();
    return m_layout;
}

void Grid::setView(int layout)
{
    if (!widget())
        return;
    m_layout = layout;
    // The card layout shows each row as a block of its captions and values.
    m_view->verticalHeader()->setDefaultSectionSize(layout == 1 ? 60 : 20);
    m_view->setWordWrap(layout == 1);
}

int32_t Grid::BackColorHeader()
{
    widget();
    return m_headerBack;
}

void Grid::setBackColorHeader(int32_t bgr)
{
    widget();
    m_headerBack = bgr;
}

int32_t Grid::BackColorSelected()
{
    widget();
    return vbHighlight;
}

int32_t Grid::ForeColorSelected()
{
    widget();
    return vbHighlightText;
}

void Grid::setRecordNavigatorString(const QString& text)
{
    widget();
    m_navigatorString = text;
    if (!m_view || !m_navigator)
        return;
    const bool shown = !text.isEmpty();
    m_navigator->setVisible(shown);
    m_view->setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    updateNavigator();
}

QString Grid::NavigatorText()
{
    widget();
    // The text is built again before it is read, so it agrees with the table's position even if
    // the table was moved directly and not through `setRow()`.
    updateNavigator();
    return m_navigator && !m_navigatorString.isEmpty() ? m_navigator->text() : QString();
}

void Grid::updateNavigator()
{
    if (!m_navigator || m_navigatorString.isEmpty())
        return;
    // Only the first "|" divides the text. Without one, the count follows the row number directly:
    // "Entry" on row 3 of 9 gives "Entry 3 9". With no current row the number shown is 0.
    const int bar = m_navigatorString.indexOf(QLatin1Char('|'));
    const QString before = bar < 0 ? m_navigatorString : m_navigatorString.left(bar);
    const QString after = bar < 0 ? QString() : m_navigatorString.mid(bar + 1);
    QStringList parts{before.trimmed(), QString::number(Row())};
    if (!after.trimmed().isEmpty())
        parts << after.trimmed();
    parts << QString::number(RowCount());
    m_navigator->update(parts.join(QLatin1Char(' ')));
}

void Grid::setCardCaptionPrefix(const QString& prefix)
{
    widget();
    m_cardPrefix = prefix;
    if (m_view)
        m_view->viewport()->update();
}

QString Grid::CardCaptionText(int row)
{
    widget();
    // The first marked column supplies the heading; later marked ones are ignored.
    for (const auto& c : m_columns)
        if (c->m_cardCaption) {
            const QString value = display(row, c->m_index);
            return m_cardPrefix.isEmpty() ? value : value.isEmpty() ? m_cardPrefix : m_cardPrefix + QLatin1Char(' ') + value;
        }
    return m_cardPrefix;
}

int Grid::RowCount()
{
    widget();
    return m_model ? m_model->rows() : 0;
}

int Grid::Row()
{
    widget();
    if (!m_rs || m_rs->State() != adodb::adStateOpen)
        return 0;
    // ADO reports a position before the first row, after the last or unknown as a negative number.
    // All of these become 0, meaning no current row.
    const int p = m_rs->AbsolutePosition();
    return p >= 1 ? p : 0;
}

void Grid::leaveRow()
{
    // The edit ends first because it may be what marks the row as changed; the test below would
    // otherwise miss it.
    if (m_editing)
        EndEdit();
    if (m_rowDirty && m_rs) {
        // Cleared before the commit, so that a handler that calls back into `setRow()` or
        // `Update()` does not commit the same row again.
        m_rowDirty = false;
        m_rs->Update();
        if (AfterUpdate)
            AfterUpdate();
    }
}

void Grid::setRow(int row)
{
    widget();
    if (!m_rs || !m_model)
        return;
    // Leaving comes before the range check, so `setRow(0)` commits the current row although the
    // table does not move.
    if (row != Row())
        leaveRow();
    if (row < 1 || row > RowCount())
        return;
    // The position is read again here, since the handlers run by `leaveRow()` may have moved the
    // table.
    if (m_rs->AbsolutePosition() != row)
        m_rs->setAbsolutePosition(row);
    showCurrentRow();
}

void Grid::showCurrentRow(bool scroll)
{
    const int row = Row();
    if (!m_view || !m_model || row < 1 || row > m_model->rows())
        return;
    // Qt scrolls to a new current cell when auto-scroll is on. It is switched off for this one
    // call if the caller wants the view to stay put, then set back to what it was.
    const bool autoScroll = m_view->hasAutoScroll();
    m_view->setAutoScroll(scroll && autoScroll);
    // The view's current-cell change arrives inside `setCurrentIndex()`. The flag is up for just
    // that time, so the view can tell this move from one made by the user.
    m_view->m_syncing = true;
    m_view->setCurrentIndex(m_model->index(row - 1, std::max(0, m_col - 1)));
    m_view->m_syncing = false;
    m_view->setAutoScroll(autoScroll);
    updateNavigator();
}

int Grid::Col()
{
    widget();
    return m_col;
}

void Grid::setCol(int col)
{
    widget();
    if (col < 1 || col > int(m_columns.size()))
        vb::Raise(380, Name(), QStringLiteral("Invalid property value"));
    // Only the number is kept. The view's current cell follows at the next `showCurrentRow()`.
    m_col = col;
}

int Grid::ColumnCount()
{
    widget();
    return int(m_columns.size());
}

GridColumn& Grid::Columns(int index)
{
    widget();
    if (index < 1 || index > int(m_columns.size()))
        vb::Raise(9, Name(), QStringLiteral("Subscript out of range"));
    return *m_columns[std::size_t(index - 1)];
}

vb::Variant Grid::Value(int col)
{
    widget();
    // During an edit the typed text is returned, before it has reached the table. Other columns
    // are read from the table's current row.
    if (m_editing && col == m_editCol)
        return vb::Variant(m_editText);
    if (!m_rs || col < 1 || col > int(m_columns.size()))
        vb::Raise(9, Name(), QStringLiteral("Subscript out of range"));
    return m_rs->Fields(col - 1).Value();
}

void Grid::setValue(int col, const vb::Variant& value)
{
    widget();
    // A value set on the cell being edited replaces the pending text and is stored by `EndEdit()`.
    // Otherwise it goes straight into the field, and the row waits for `leaveRow()` to commit it.
    if (m_editing && col == m_editCol) {
        SetEditText(value.toString());
        return;
    }
    if (!m_rs || col < 1 || col > int(m_columns.size()))
        vb::Raise(9, Name(), QStringLiteral("Subscript out of range"));
    m_rs->Fields(col - 1).setValue(value);
    m_rowDirty = true;
}

// Reads any row through the model without moving the table, whereas `Value()` knows only the
// current row.
vb::Variant Grid::cached(int row, int col)
{
    return m_model ? m_model->value(row, col) : vb::Variant();
}

const ValueListItem* Grid::listItem(int row, int col)
{
    if (col < 1 || col > int(m_columns.size()))
        return nullptr;
    const auto& list = m_columns[std::size_t(col - 1)]->m_valueList;
    if (list.empty())
        return nullptr;
    const vb::Variant v = cached(row, col);
    // Values are compared as text, so a numeric 1 in the table finds an entry whose value is the
    // string "1". Entries with a Null value never match.
    const QString key = v.isNull() ? QString() : v.toString();
    for (const auto& item : list)
        if (!item.Value.isNull() && item.Value.toString() == key)
            return &item;
    return nullptr;
}

QString Grid::display(int row, int col)
{
    if (const ValueListItem* item = listItem(row, col))
        return item->Text;
    const vb::Variant v = cached(row, col);
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

bool Grid::matches(int row, int col, int compare, const QString& text)
{
    // The search sees the text of the value list, not the stored value behind it. Any comparison
    // code other than 8 means equality.
    const QString cell = display(row, col);
    if (compare == 8)
        return cell.contains(text, Qt::CaseInsensitive);
    return cell.compare(text, Qt::CaseInsensitive) == 0;
}

bool Grid::Find(int& col, int compare, const QString& text, const QVariant&, int startRow, int direction)
{
    widget();
    if (col < 1 || col > int(m_columns.size()))
        vb::Raise(9, Name(), QStringLiteral("Subscript out of range"));
    const int step = direction < 0 ? -1 : 1;
    const int rows = RowCount();
    // The start row itself is not examined. With 5 rows and start row 2, going forward looks at 3,
    // 4 and 5, going back only at 1. Start from 0 to search all rows downward, or from `RowCount()
    // + 1` to search them upward. A direction of 0 counts as forward.
    for (int r = startRow + step; r >= 1 && r <= rows; r += step)
        if (matches(r, col, compare, text)) {
            // Moving to the match leaves the old row, which ends its edit and commits its changes.
            setRow(r);
            return true;
        }
    return false;
}

void Grid::MakeRowVisible(int row, int col)
{
    if (!widget() || row < 1 || row > RowCount())
        return;
    // Scrolls only; the current row stays. The default column 0 is raised to the first column.
    m_view->scrollTo(m_model->index(row - 1, std::max(0, col - 1)));
}

void Grid::setCellStyle(int row, int col, const QString& styleName)
{
    widget();
    if (!m_model || row < 1 || row > m_model->rows())
        vb::Raise(9, Name(), QStringLiteral("Subscript out of range"));
    // The name is stored without checking that such a style exists, so a style may be added after
    // the cells that use it.
    if (styleName.isEmpty())
        m_cellStyles.erase({row, col});
    else
        m_cellStyles[{row, col}] = styleName;
    emit m_model->dataChanged(m_model->index(row - 1, col - 1), m_model->index(row - 1, col - 1));
}

QString Grid::CellStyle(int row, int col)
{
    widget();
    const auto it = m_cellStyles.find({row, col});
    return it == m_cellStyles.end() ? QString() : it->second;
}

FormatStyle& Grid::AddFormatStyle(const QString& key)
{
    widget();
    if (hasFormatStyle(key))
        vb::Raise(35602, Name(), QStringLiteral("Key is not unique in collection"));
    // Each style is allocated on its own, so a returned reference stays valid while more styles
    // are added. Keys ignore letter case: "Late" and "LATE" are the same key and the second is
    // refused.
    m_styles.push_back(std::make_unique<FormatStyle>());
    m_styles.back()->Key = key;
    return *m_styles.back();
}

FormatStyle& Grid::FormatStyles(const QString& key)
{
    widget();
    for (auto& s : m_styles)
        if (s->Key.compare(key, Qt::CaseInsensitive) == 0)
            return *s;
    vb::Raise(35601, Name(), QStringLiteral("Element not found"));
}

bool Grid::hasFormatStyle(const QString& key) const
{
    for (const auto& s : m_styles)
        if (s->Key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Grid::ClearFmtConditions()
{
    widget();
    m_conditions.clear();
    if (m_view)
        m_view->viewport()->update();
}

FmtCondition& Grid::AddFmtCondition(int col, int op, const vb::Variant& value1, const vb::Variant& value2)
{
    widget();
    auto c = std::make_unique<FmtCondition>();
    c->Column = col;
    c->Operator = op;
    c->Value1 = value1;
    c->Value2 = value2;
    m_conditions.push_back(std::move(c));
    // `update()` only schedules the painting. The caller can still fill in the returned
    // condition's format style before the cells are drawn. The reference holds until the
    // conditions are cleared.
    if (m_view)
        m_view->viewport()->update();
    return *m_conditions.back();
}

void Grid::ClearSortKeys()
{
    widget();
    m_sortKeys.clear();
}

void Grid::AddSortKey(int col, int order, int)
{
    widget();
    // The direction is reduced to -1 or 1, with 0 taken as ascending. The table keeps its old
    // order until `ReBind()` or `Refresh()` applies the keys.
    m_sortKeys.emplace_back(col, order < 0 ? -1 : 1);
}

int Grid::HitTest(float x, float y)
{
    if (!widget())
        return 0;
    // The point is given relative to the whole view, headers included, while `rowAt()` counts from
    // the viewport. Under a header 24 pixels high, a point at y 10 becomes -14 and is no row.
    // Without the test below, a scrolled grid could answer with a row hidden above the header.
    const QPoint p = m_view->viewport()->mapFrom(m_view, QPoint(toPixels(int(x)), toPixels(int(y))));
    if (p.y() < 0 || p.x() < 0)
        return 0;
    const int r = m_view->rowAt(p.y());
    return r < 0 ? 0 : r + 1;
}

bool Grid::BeginEdit(int col)
{
    widget();
    if (!m_rs || col < 1 || col > int(m_columns.size()) || Row() < 1)
        return false;
    // The earlier edit is finished whatever its outcome: if its handler cancels it, its text is
    // lost and the new edit still begins.
    if (m_editing)
        EndEdit();
    int16_t cancel = 0;
    if (BeforeColEdit)
        BeforeColEdit(int16_t(col), cancel);
    if (cancel != 0)
        return false;
    m_editing = true;
    m_editCol = col;
    m_col = col;
    // The cell's value as text (not the caption a value list shows for it).
    const vb::Variant v = cached(Row(), col);
    m_oldText = v.isNull() || v.isEmpty() ? QString() : v.toString();
    m_editText = m_oldText;
    return true;
}

void Grid::SetEditText(const QString& text)
{
    // Setting the same text again is silent, so `Change` reports real changes only.
    if (!m_editing || text == m_editText)
        return;
    m_editText = text;
    if (Change)
        Change();
}

bool Grid::EndEdit()
{
    if (!m_editing)
        return false;
    int16_t cancel = 0;
    if (BeforeColUpdate)
        BeforeColUpdate(int32_t(Row()), int16_t(m_editCol), m_oldText, cancel);
    // Copied after `BeforeColUpdate`, so text changed by that handler is what gets stored. The
    // edit is then closed before anything is written: handlers that follow read the table's value
    // through `Value()` and may begin a new edit without disturbing this one.
    const QString text = m_editText;
    const int col = m_editCol;
    m_editing = false;
    if (cancel != 0) {
        // The table was not touched; the signal makes the view show its value again in place of
        // the typed text.
        if (m_model && Row() >= 1)
            emit m_model->dataChanged(m_model->index(Row() - 1, col - 1), m_model->index(Row() - 1, col - 1));
        return false;
    }
    // Unchanged text is not written and does not mark the row, so opening and closing a cell
    // causes no commit. `AfterColUpdate` is still raised.
    if (text != m_oldText) {
        m_rs->Fields(col - 1).setValue(vb::Variant(text));
        m_rowDirty = true;
    }
    if (AfterColUpdate)
        AfterColUpdate(int16_t(col));
    return true;
}

void Grid::CancelEdit()
{
    // No event is raised and the field keeps its value. Changes already made to other cells of the
    // row stay pending.
    m_editing = false;
}

void Grid::Update()
{
    widget();
    leaveRow();
}

void Grid::CommitEdit()
{
    widget();
    // The view's editor is finished first. An edit begun by code without an editor is still open
    // afterwards and is ended here.
    if (m_view)
        m_view->finishEdit();
    if (m_editing)
        EndEdit();
}

void Grid::DeleteRequest()
{
    widget();
    if (!m_rs || Row() < 1)
        return;
    int16_t cancel = 0;
    if (BeforeDelete)
        BeforeDelete(cancel);
    if (cancel != 0)
        return;
    // The changes go with the row. If the mark stayed, `leaveRow()` would later commit and raise
    // `AfterUpdate` for whichever row is current by then.
    m_rowDirty = false;
    m_rs->Delete();
    // In ADO's batch mode a deletion stays pending until the batch is sent; this also sends other
    // changes waiting in the table.
    m_rs->UpdateBatch();
}

} // namespace forms
