#pragma once
// The grid control: a table view bound to a record set. Rows and columns
// are numbered from 1, and a grid row number is the table's position; the
// grid's sort keys become the table's sort order, so that stays true.
//
// Cell edit cycle: BeforeColEdit(ColIndex, Cancel) -> Change while the text
// is edited -> BeforeColUpdate(Row, ColIndex, OldValue, Cancel) -> the value
// goes into the table row -> on leaving the row (or Update) the row is
// committed -> AfterUpdate.

#include "platform/adodb/recordset.h"
#include "platform/forms/form.h"

#include <QPixmap>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

class QTableView;

namespace forms {

class GridModel;
class GridNavigator;
class GridView;

struct FormatStyle {
    QString Key;
    int32_t BackColor = -1; // -1: not set
    int32_t ForeColor = -1;
    bool FontBold = false;
};

// Operators of a format condition; the grid offers only "between".
enum FmtConditionOperator : int {
    FmtBetween = 7, // the value lies between Value1 and Value2 (both included)
};

struct FmtCondition {
    int Column = 0;
    int Operator = FmtBetween;
    vb::Variant Value1;
    vb::Variant Value2;
    forms::FormatStyle FormatStyle;
};

struct ValueListItem {
    vb::Variant Value;
    QString Text;
    QPixmap Picture;
};

class Grid;

class GridColumn {
public:
    int Index() const { return m_index; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    int Width() const { return m_width; }
    void setWidth(int twips);
    QString HeaderToolTip() const { return m_headerTip; }
    void setHeaderToolTip(const QString& tip) { m_headerTip = tip; }
    QString DataField() const { return m_dataField; }
    // 1 ascending, -1 descending, 0 not a sort key.
    int SortOrder() const;
    void AddValueListItem(const vb::Variant& value, const QString& text, const QPixmap& picture = {});
    const std::vector<ValueListItem>& ValueList() const { return m_valueList; }
    void ClearValueList() { m_valueList.clear(); }
    // A picture in the header, beside the caption or in its place.
    QPixmap HeaderPicture() const { return m_headerPicture; }
    void setHeaderPicture(const QPixmap& picture);
    // The column whose value heads each card in the card layout.
    bool CardCaption() const { return m_cardCaption; }
    void setCardCaption(bool on);
    // Fields (by position from 0) whose value an empty cell of this column
    // shows instead, the first that is not empty, greyed; the cell's value
    // (and its edit) stays the column's own field.
    void setStandInFields(std::vector<int> fields) { m_standIns = std::move(fields); }

private:
    friend class Grid;
    friend class GridModel;
    Grid* m_grid = nullptr;
    int m_index = 0;
    QString m_caption;
    QString m_dataField;
    bool m_visible = true;
    int m_width = 1200;
    QString m_headerTip;
    QPixmap m_headerPicture;
    bool m_cardCaption = false;
    std::vector<ValueListItem> m_valueList;
    std::vector<int> m_standIns;
};

class Grid : public Control {
public:
    using Control::Control;
    ~Grid() override;

    // Bind to a table (null detaches); the grid follows its changes.
    void setDataSource(adodb::Recordset* table);
    adodb::Recordset* DataSource() const { return m_rs; }
    // Show the bound table afresh in the order of the sort keys (columns
    // kept when the fields are the same).
    void ReBind(bool keepColumns = true);
    // Re-read the rows; Refresh also applies the sort keys.
    void Refetch();
    void Refresh();

    // 0 table, 1 cards.
    int View();
    void setView(int layout);
    int32_t BackColorHeader();
    void setBackColorHeader(int32_t bgr);
    // The record navigator's text: the words before the current row's
    // number and, after a "|", before the row count ("Entry:|of" shows
    // "Entry: 3 of 9"). Empty: no navigator.
    QString RecordNavigatorString() const { return m_navigatorString; }
    void setRecordNavigatorString(const QString& text);
    // What the navigator shows now.
    QString NavigatorText();
    // The words before the card-caption column's value on each card.
    QString CardCaptionPrefix() const { return m_cardPrefix; }
    void setCardCaptionPrefix(const QString& prefix);
    // The heading of a row's card: the prefix and the shown value of the
    // card-caption column (the prefix alone when no column is marked).
    QString CardCaptionText(int row);
    // The colours of the current row.
    int32_t BackColorSelected();
    int32_t ForeColorSelected();

    int RowCount();
    int Row();
    void setRow(int row);
    int Col();
    void setCol(int col);
    int ColumnCount();
    GridColumn& Columns(int index);

    // The value of a cell of the current row (the edited text during an edit).
    vb::Variant Value(int col);
    void setValue(int col, const vb::Variant& value);
    bool EditMode() const { return m_editing; }

    // Examines the rows after `startRow` in `direction` (no wrap) in column
    // `col`; compare 0: equal, 8: contains (letter case ignored). A match
    // becomes the current row.
    bool Find(int& col, int compare, const QString& text, const QVariant& unused, int startRow, int direction);
    void MakeRowVisible(int row, int col = 0);

    // Format style of one cell of a row; the empty name removes it. The
    // style stays with its row when rows are added or deleted before it and
    // goes when the table takes a new order.
    void setCellStyle(int row, int col, const QString& styleName);
    QString CellStyle(int row, int col);
    FormatStyle& AddFormatStyle(const QString& key);
    FormatStyle& FormatStyles(const QString& key);
    bool hasFormatStyle(const QString& key) const;
    void ClearFmtConditions();
    FmtCondition& AddFmtCondition(int col, int op, const vb::Variant& value1, const vb::Variant& value2);
    int FmtConditionCount() const { return int(m_conditions.size()); }
    void ClearSortKeys();
    void AddSortKey(int col, int order, int = 0);
    int SortKeyCount() const { return int(m_sortKeys.size()); }

    // Row under a point (twips inside the grid), 0 when none.
    int HitTest(float x, float y);

    // The edit cycle (the view and the test driver use these).
    bool BeginEdit(int col);
    void SetEditText(const QString& text);
    bool EndEdit();
    void CancelEdit();
    // Commit the pending edit and the row.
    void Update();
    // Store only the pending cell edit in the table; the row stays open, its
    // write-back (AfterUpdate) waits until the row is left or committed.
    void CommitEdit();
    // The delete key: BeforeDelete(Cancel), then the row goes unless cancelled.
    void DeleteRequest();

    std::function<void(int16_t ColIndex, int16_t& Cancel)> BeforeColEdit;
    std::function<void()> Change;
    std::function<void(int32_t Row, int16_t ColIndex, const QString& OldValue, int16_t& Cancel)> BeforeColUpdate;
    std::function<void(int16_t ColIndex)> AfterColUpdate;
    std::function<void()> AfterUpdate;
    std::function<void(int16_t& Cancel)> BeforeDelete;
    std::function<void(GridColumn& Column)> ColumnHeaderClick;

    QTableView* view();

    // Sizes the shown columns to their captions and to the texts of the rows
    // in sight: no caption is cut, and no text but one wider than the grid;
    // columns that need more than the grid's width scroll sideways, and room
    // left over goes to `wideColumn` (its index from 1). Done again whenever
    // the grid is shown.
    void FitColumnsToContents(int wideColumn);

protected:
    QWidget* create(QWidget* parent) override;
    void release() override;

private:
    friend class GridModel;
    friend class GridColumn;
    friend class GridView;
    friend class GridNavigator;
    void syncColumns();
    void applyColumn(GridColumn& c);
    void applyColumns();
    // The table's sort order from the sort keys.
    void applySortKeys();
    void leaveRow();
    // Make the view's current row the table's (the table does not move);
    // `scroll` brings it into view.
    void showCurrentRow(bool scroll = true);
    bool matches(int row, int col, int compare, const QString& text);
    vb::Variant cached(int row, int col);
    QString display(int row, int col);
    // The value-list entry a cell shows; a Null cell shows the empty value's.
    const ValueListItem* listItem(int row, int col);
    void updateNavigator();

    adodb::Recordset* m_rs = nullptr;
    GridModel* m_model = nullptr;
    GridView* m_view = nullptr;
    GridNavigator* m_navigator = nullptr;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<std::unique_ptr<FormatStyle>> m_styles;
    std::vector<std::unique_ptr<FmtCondition>> m_conditions;
    std::vector<std::pair<int, int>> m_sortKeys;
    std::map<std::pair<int, int>, QString> m_cellStyles; // (row, column) -> style
    int m_layout = 0;
    int32_t m_headerBack = int32_t(0x8000000F);
    QString m_navigatorString;
    QString m_cardPrefix;
    bool m_editing = false;
    int m_editCol = 0;
    QString m_oldText;
    QString m_editText;
    bool m_rowDirty = false;
    int m_col = 1;
    int m_fitWide = 0; // columns fitted to their contents at each show
    bool m_columnsPending = false; // the view is given its columns as it is shown
};

} // namespace forms
