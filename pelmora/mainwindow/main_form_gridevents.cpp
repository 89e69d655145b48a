// Main_Form: the view notifications of the calendar and contact grids: header
// clicks sort, a double click opens or creates an entry, a mouse press closes
// the date-range frame, commits or shows the pop-up menu, keys note a row
// left by the keyboard, the calendar's Delete key deletes through the
// program, its phone-call texts keep only dialling characters, and focus loss
// commits pending edits.

#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/calendar_frame.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/mainwindow/row_identity.h"
#include "pelmora/mainwindow/table_rows.h"

namespace {

constexpr int16_t kEnter = 13;
constexpr int16_t kDown = 40;
constexpr int16_t kRightButton = 2;

// Sorts by the clicked column and turns the direction round on a repeated click: an order of 1
// becomes -1, any other state becomes 1. The old order is read before the keys are cleared, since
// it belongs to the sort being removed.
void sortBy(forms::Grid& grid, forms::GridColumn& column, bool calendar)
{
    const int direction = column.SortOrder();
    const int col = column.Index();
    grid.ClearSortKeys();
    grid.AddSortKey(col, direction == 1 ? -1 : 1);
    if (calendar) {
        // Start date and time sort together.
        if (col == 4) {
            // The second key stays ascending whatever the first one does. A second click on column
            // 4 gives 4 descending and 5 ascending, so the times within a day still run forwards.
            grid.AddSortKey(5, 1);
        } else if (col == 5) {
            grid.AddSortKey(4, 1);
        } else {
            // Rows with equal values in the clicked column are ordered by start date and then
            // start time.
            grid.AddSortKey(4, 1);
            grid.AddSortKey(5, 1);
        }
    }
    grid.Refresh();
    // The selection goes to the first row of the new order and does not follow the entry that was
    // selected before.
    grid.setRow(1);
    grid.MakeRowVisible(grid.Row());
}

// Keeps the digits and * # ? + of a dialled number, in their order.
QString dialChars(const QString& text)
{
    // "+12 (34) 5x*" becomes "+12345*". The comparison covers the plain digits 0 to 9, so digits
    // of other scripts are dropped as well.
    QString out;
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'?' || c == u'+')
            out += c;
    return out;
}

} // namespace

void Main_Form::GridEXCal_ColumnHeaderClick(forms::GridColumn& Column)
{
    trappedVoid("Main_Form", "GridEXCal_ColumnHeaderClick", [&] { sortBy(GridEXCal, Column, true); });
}

void Main_Form::GridEXCard_ColumnHeaderClick(forms::GridColumn& Column)
{
    trappedVoid("Main_Form", "GridEXCard_ColumnHeaderClick", [&] { sortBy(GridEXCard, Column, false); });
}

// Opens the current entry, or starts a new one when the calendar is empty. CommandBusy keeps a
// second command from starting meanwhile, and it is released here too when the trapped body
// reports failure.
void Main_Form::GridEXCal_DblClick()
{
    auto& p = prog();
    if (!trappedVoid("Main_Form", "GridEXCal_DblClick", [&] {
            // The tests run from left to right, so the flag is read only when the table has rows
            // and stands on a record. An empty table counts as valid, because the double click
            // then creates an entry.
            const bool valid = !hasRows(p.CalendarGridRecordset) || p.CalendarGridRecordset->isEOF()
                               || rowaccess::flag(*p.CalendarGridRecordset, "ValidFlag");
            if (p.CommandBusy != 0)
                return;
            // Leaves before CommandBusy is set, so there is nothing to release after the notice.
            if (!valid) {
                showUnknownDataNotice();
                return;
            }
            p.CommandBusy = -1;
            OnOffActiveBar(false);
            // While a cell is being edited or cell changes are still logged, the double click
            // opens nothing. The bar is switched back on below in either case.
            if (!GridEXCal.EditMode() && gridEdit().CellChangeLog.isEmpty()) {
                if (!hasRows(p.CalendarGridRecordset)) {
                    mainOperations().NewEntry();
                } else {
                    GridEXCal.setRow(GridEXCal.Row());
                    mainOperations().OpenEntry();
                }
            }
            OnOffActiveBar(true);
            p.CommandBusy = 0;
        }))
        p.CommandBusy = 0;
}

// Works like the calendar's double click, but contacts are not tested for a valid flag or a
// pending edit.
void Main_Form::GridEXCard_DblClick()
{
    auto& p = prog();
    if (!trappedVoid("Main_Form", "GridEXCard_DblClick", [&] {
            if (p.CommandBusy != 0)
                return;
            p.CommandBusy = -1;
            OnOffActiveBar(false);
            if (!hasRows(p.ContactGridRecordset)) {
                mainOperations().NewEntry();
            } else {
                GridEXCard.setRow(GridEXCard.Row());
                mainOperations().OpenEntry();
            }
            OnOffActiveBar(true);
            p.CommandBusy = 0;
        }))
        p.CommandBusy = 0;
}

// A visible frame is cancelled, not just hidden, so dates typed without OK are discarded and the
// sync window stays as it was.
void Main_Form::closeDateFrameFromGrid()
{
    if (StartCalendarFrame.Visible())
        CalCommandCancel_Click();
    Calendar::CalendarFrameClear(*this);
}

void Main_Form::showGridPopup(bool rowsShown, bool openEnabled, float x, float y)
{
    forms::Band& band = ActiveBar21.Bands(QStringLiteral("PLMPopupMenu"));
    // Opening needs a row and the caller's consent, deleting only a row. A new entry is possible
    // in an empty grid too.
    band.Tools(QStringLiteral("PLMOpenEntry")).setEnabled(rowsShown && openEnabled);
    band.Tools(QStringLiteral("PLMDeleteEntry")).setEnabled(rowsShown);
    band.Tools(QStringLiteral("PLMNewEntry")).setEnabled(true);
    // The event position is divided by 15 and the fraction cut off: an x of 3007 becomes 200.
    band.PopupMenu(int(x / 15), int(y / 15));
}

void Main_Form::GridEXCal_MouseDown(int16_t Button, int16_t, float X, float Y)
{
    auto& p = prog();
    if (!trappedVoid("Main_Form", "GridEXCal_MouseDown", [&] {
            if (p.CommandBusy != 0)
                return;
            // Done before the table is looked at, and for both mouse buttons, so the frame is gone
            // before the pop-up menu appears.
            closeDateFrameFromGrid();
            adodb::Recordset* table = p.CalendarGridRecordset.get();
            const bool rows = hasRows(p.CalendarGridRecordset);
            // The bookmark is taken only while the table stands on a record. Otherwise
            // CalendarEditRow keeps its earlier value.
            if (rows && GridEXCal.Row() >= 1 && !table->isEOF())
                gridEdit().CalendarEditRow = table->Bookmark();
            if (Button != kRightButton) {
                if (GridEXCal.HitTest(X, Y) == 0)
                    GridEXCal.Update();
                gridEdit().CalBlockNextEdit = 0;
                return;
            }
            const bool shown = GridEXCal.RowCount() > 0;
            // The end test has to come before the flag, which can be read only from a current
            // record. Open is then offered for the same entries that a double click would open.
            showGridPopup(shown, shown && !table->isEOF() && rowaccess::flag(*table, "ValidFlag"), X, Y);
        }))
        p.CommandBusy = 0;
}

void Main_Form::GridEXCard_MouseDown(int16_t Button, int16_t, float X, float Y)
{
    auto& p = prog();
    if (!trappedVoid("Main_Form", "GridEXCard_MouseDown", [&] {
            if (p.CommandBusy != 0)
                return;
            if (Button != kRightButton) {
                closeDateFrameFromGrid();
                if (GridEXCard.HitTest(X, Y) == 0) {
                    // Update writes the pending edit before Refetch loads the rows again; the
                    // other way round the edit could be lost.
                    GridEXCard.Update();
                    GridEXCard.Refetch();
                }
                gridEdit().CardBlockNextEdit = 0;
                return;
            }
            showGridPopup(GridEXCard.RowCount() > 0, true, X, Y);
        }))
        p.CommandBusy = 0;
}

// Only notes that the row may be left by keyboard. KeyCode is not changed, so the grid still
// handles the key itself.
void Main_Form::GridEXCal_KeyDown(int16_t& KeyCode, int16_t)
{
    if (KeyCode == kEnter || KeyCode == kDown)
        gridEdit().CalRowLeftByKey = -1;
}

void Main_Form::GridEXCard_KeyDown(int16_t& KeyCode, int16_t)
{
    if (KeyCode == kEnter || KeyCode == kDown)
        gridEdit().CardRowLeftByKey = -1;
}

void Main_Form::GridEXCal_BeforeDelete(int16_t& Cancel)
{
    auto& p = prog();
    // Set first and not taken back: the grid must not remove the row on its own, because deletion
    // goes through the confirmation and StartDeleteEntry.
    Cancel = -1;
    adodb::Recordset& table = *p.CalendarGridRecordset;
    Allgemein::ConfirmEntryDelete(table, 1, rowaccess::flag(table, "PIM") ? -1 : 0,
                                  rowaccess::flag(table, "Mobile") ? -1 : 0);
    // Relies on ConfirmEntryDelete having run just before, with 0 meaning that the user did not
    // cancel.
    if (p.DeleteCancelFlag == 0)
        mainOperations().StartDeleteEntry(table);
}

// Filters column 7 while the user types, but only in rows whose column 6 holds 3. Other kinds of
// entry keep their text as typed.
void Main_Form::GridEXCal_Change()
{
    if (GridEXCal.Col() != 7)
        return;
    const vb::Variant kind = GridEXCal.Value(6);
    if (kind.isNull() || kind.isEmpty() || kind.toString() != u"3")
        return;
    const vb::Variant v = GridEXCal.Value(7);
    const QString text = v.isNull() || v.isEmpty() ? QString() : v.toString();
    const QString filtered = dialChars(text);
    // Writing back only on a difference avoids needless changes to the cell. It also ends the
    // matter should setValue raise Change again, since filtered text passes through dialChars
    // unchanged.
    if (filtered != text)
        GridEXCal.setValue(7, vb::Variant(filtered));
}

// Three steps in a fixed order: commit the edit, remember the current entry, then refetch and go
// back to it. A refetch before the commit could drop what was typed.
void Main_Form::GridEXCal_LostFocus()
{
    auto& p = prog();
    if (GridEXCal.EditMode())
        GridEXCal.Update();
    adodb::Recordset* table = p.CalendarGridRecordset.get();
    std::optional<RowIdentity> row;
    // The entry is remembered only while the calendar editor is open and the table stands on a
    // record. In other cases the position after the refetch is accepted.
    if (table && !table->isEOF() && gridEdit().CalendarEditorOpen != 0)
        row.emplace(*table);
    GridEXCal.Refetch();
    if (row)
        row->restore(*table);
}

void Main_Form::GridEXCard_LostFocus()
{
    if (GridEXCard.EditMode())
        GridEXCard.Update();
}

// Must run before the grids can raise events. The handlers hold a plain pointer to the form, so
// the form has to outlive the last event.
void Main_Form::wireGridEvents()
{
    // The cancel argument is passed on by reference, so a value set in the handler reaches the
    // grid. Taking it by value would silently lose the refusal; the same holds for the key codes
    // and for BeforeDelete below.
    GridEXCal.BeforeColEdit = [this](int16_t col, int16_t& cancel) { GridEXCal_BeforeColEdit(col, cancel); };
    GridEXCal.BeforeColUpdate = [this](int32_t row, int16_t col, const QString& old, int16_t& cancel) {
        GridEXCal_BeforeColUpdate(row, col, old, cancel);
    };
    GridEXCal.AfterUpdate = [this] { GridEXCal_AfterUpdate(); };
    GridEXCard.BeforeColEdit = [this](int16_t col, int16_t& cancel) { GridEXCard_BeforeColEdit(col, cancel); };
    GridEXCard.BeforeColUpdate = [this](int32_t row, int16_t col, const QString& old, int16_t& cancel) {
        GridEXCard_BeforeColUpdate(row, col, old, cancel);
    };
    GridEXCard.AfterUpdate = [this] { GridEXCard_AfterUpdate(); };
    GridEXCal.ColumnHeaderClick = [this](forms::GridColumn& c) { GridEXCal_ColumnHeaderClick(c); };
    GridEXCard.ColumnHeaderClick = [this](forms::GridColumn& c) { GridEXCard_ColumnHeaderClick(c); };
    GridEXCal.DblClick = [this] { GridEXCal_DblClick(); };
    GridEXCard.DblClick = [this] { GridEXCard_DblClick(); };
    GridEXCal.MouseDown = [this](int16_t b, int16_t s, float x, float y) { GridEXCal_MouseDown(b, s, x, y); };
    GridEXCard.MouseDown = [this](int16_t b, int16_t s, float x, float y) { GridEXCard_MouseDown(b, s, x, y); };
    GridEXCal.KeyDown = [this](int16_t& k, int16_t s) { GridEXCal_KeyDown(k, s); };
    GridEXCard.KeyDown = [this](int16_t& k, int16_t s) { GridEXCard_KeyDown(k, s); };
    GridEXCal.BeforeDelete = [this](int16_t& cancel) { GridEXCal_BeforeDelete(cancel); };
    GridEXCal.Change = [this] { GridEXCal_Change(); };
    GridEXCal.LostFocus = [this] { GridEXCal_LostFocus(); };
    GridEXCard.LostFocus = [this] { GridEXCard_LostFocus(); };
}
