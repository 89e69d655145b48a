/*
 * Searches the calendar or contact grid for a text, either in one column chosen in a modeless
 * dialog or across a fixed range of columns without it. The dialog's OK handler updates the list
 * of recent texts, turns the controls into column, comparison, direction and start row, and hands
 * them to GridexFindInCol. Both searches run the same kind of loop: a find moves the grid to a
 * hit, askAtHit marks it and asks whether to go on, and the next find starts from that row. The
 * recent texts live in the program state, one list per view, and are exchanged when the window
 * loads and unloads.
 */
#include "pelmora/smallwindows/find.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "platform/msgbox/msgbox.h"

#include <array>

using SmallWindows::text;

namespace {

constexpr int HistorySize = 10;
constexpr int CompareEqual = 0;
constexpr int CompareContains = 8;
const QString Found = QStringLiteral("Found");
const QString CrLf = QStringLiteral("\r\n");

// The choice rests on the table's own field, not on the view being shown; a value other than
// RSCalendar leads to the contact grid.
forms::Grid& gridOf(adodb::Recordset& table)
{
    auto& main = SmallWindows::mainWindow();
    const bool calendar = table.Fields(QStringLiteral("Recordset")).Value().toString() == QLatin1String("RSCalendar");
    return calendar ? main.GridEXCal() : main.GridEXCard();
}

bool calendarView()
{
    return prog().ContactsViewFlag == 0;
}

adodb::Recordset& viewTable()
{
    const auto& table = calendarView() ? prog().CalendarGridRecordset : prog().ContactGridRecordset;
    // The shared pointer may be empty, so it is tested before it is dereferenced; the error raised
    // here ends up in the trap of SearchOK_Click.
    if (!table)
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("Find"));
    return *table;
}

// "Search text:" "x", [the column line,] "All entries have been searched!"
// and the closing line of textId.
void showNoHit(const QString& searchText, const QString* columnCaption, int textId)
{
    QString prompt = text(737) + QLatin1Char('"') + searchText + QLatin1Char('"') + CrLf;
    // GridexFind passes null because it covers several columns, and the column line is then left
    // out.
    if (columnCaption)
        prompt += text(732) + *columnCaption + text(733) + CrLf;
    prompt += text(734) + CrLf + text(textId);
    msgbox::MsgBox(prompt, msgbox::vbOKOnly | msgbox::vbInformation, text(738));
}

// After a true result the callers read grid.Row() as the row of the hit, so a find must leave the
// grid standing there.
bool findIn(forms::Grid& grid, int column, int compare, const QString& searchText, int startRow, int direction)
{
    return grid.Find(column, compare, searchText, {}, startRow, direction);
}

// The hit is the grid's current row: mark its cell, ask, unmark; true for Yes.
bool askAtHit(forms::Grid& grid, int column, bool withColumn)
{
    // The row is kept in a local so that the mark is taken off the same cell it was put on,
    // whatever the current row is after the question.
    const int row = grid.Row();
    grid.MakeRowVisible(row, withColumn ? column : 0);
    grid.setCellStyle(row, column, Found);
    const bool more = Find::GridExFindNext();
    grid.setCellStyle(row, column, QString());
    return more;
}

} // namespace

Find::Find() : Form(QStringLiteral("Find"))
{
    ComboSearchText.Change = [this] { ComboSearchText_Change(); };
    ComboSearchText.Click = [this] { ComboSearchText_Click(); };
    ComboSearchText.KeyDown = [this](int16_t& k, int16_t s) { ComboSearchText_KeyDown(k, s); };
    SearchOK.Click = [this] { SearchOK_Click(); };
    SearchCancel.Click = [this] { SearchCancel_Click(); };
}

Find& Find::instance()
{
    static Find form;
    return form;
}

void Find::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    Move(0, 0, 5640, 3180);
    SearchLabelText.Move(120, 120, 3900, 255);
    ComboSearchText.Move(120, 375, 3900, 315);
    SearchLabelColumn.Move(120, 810, 3900, 255);
    SearchCombo.Move(120, 1065, 3900, 315);
    SearchLabelDirection.Move(120, 1500, 3900, 255);
    ComboDirection.Move(120, 1755, 3900, 315);
    CheckFromStartRow.Move(120, 2235, 255, 255);
    Label1.Move(435, 2250, 3600, 255);
    CheckWholeWord.Move(120, 2550, 255, 255);
    Label2.Move(435, 2565, 3600, 255);
    SearchOK.Move(4200, 375, 1215, 375);
    SearchCancel.Move(4200, 855, 1215, 375);
    // Esc closes the window, as Cancel does, except where the text box
    // takes it to empty its text.
    SearchCancel.setCancel(true);
}

void Find::Form_Load()
{
    trappedVoid("Find", "Form_Load", [&] {
        setCaption(text(727));
        setIcon(SmallWindows::mainWindow().mainIcon());
        SearchOK.setCaption(text(691));
        SearchCancel.setCaption(text(453));
        SearchLabelText.setCaption(text(742));
        SearchLabelColumn.setCaption(text(741));
        SearchLabelDirection.setCaption(text(740));
        Label1.setCaption(text(730));
        Label2.setCaption(text(731));

        ComboDirection.Clear();
        ComboDirection.AddItem(text(728));
        ComboDirection.AddItem(text(729));
        ComboDirection.setListIndex(0);
        SearchCombo.Clear();
        ComboSearchText.setText(QString());

        forms::Grid& grid = SmallWindows::viewGrid();
        // With the cursor already on the last row a downward search has little left to cover, so
        // upward is preselected.
        if (grid.Row() == grid.RowCount())
            ComboDirection.setListIndex(1);

        const int current = grid.Col();
        const int columns = grid.ColumnCount();
        if (calendarView()) {
            for (int c = 7; c <= columns; ++c)
                if (grid.Columns(c).Visible())
                    SearchCombo.AddItem(grid.Columns(c).Caption());
            // List index and grid column differ by 7 here: current column 9 selects index 2, and
            // columns up to 6 select the first entry. SearchOK_Click adds the 7 back.
            SearchCombo.setListIndex(current > 6 ? current - 7 : 0);
        } else {
            for (int c = 3; c <= 9 && c < columns; ++c)
                if (grid.Columns(c).Visible())
                    SearchCombo.AddItem(grid.Columns(c).Caption());
            // The contact list uses an offset of 3: column 5 selects index 2. A current column
            // outside 3 to 9 selects index 3.
            SearchCombo.setListIndex(current >= 3 && current <= 9 ? current - 3 : 3);
        }

        CheckFromStartRow.setValue(0);
        CheckWholeWord.setValue(0);
        // OK stays disabled until ComboSearchText_Change sees a text that is not empty.
        SearchOK.setEnabled(false);

        ComboSearchText.Clear();
        for (const QString& item : prog().SearchHistory[calendarView() ? 0 : 1])
            ComboSearchText.AddItem(item);

        Allgemein::SetFont(*this, prog().UserSizeFont, prog().UserFont);
        setTopmost(true);
        Move(Left(), Top(), Width(), Height());
    });
}

void Find::Form_Unload(int16_t& /*Cancel*/)
{
    const int count = ComboSearchText.ListCount();
    // An empty list returns early, so the stored history is kept rather than overwritten with
    // nothing.
    if (count == 0)
        return;
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << ComboSearchText.List(i);
    prog().SearchHistory[calendarView() ? 0 : 1] = items;
}

void Find::ComboSearchText_Change()
{
    trappedVoid("Find", "ComboSearchText_Change",
                [&] { SearchOK.setEnabled(!ComboSearchText.Text().isEmpty()); });
}

void Find::ComboSearchText_Click()
{
    trappedVoid("Find", "ComboSearchText_Click", [&] {
        const int i = ComboSearchText.ListIndex();
        if (i >= 0)
            ComboSearchText.setText(ComboSearchText.List(i));
    });
}

void Find::ComboSearchText_KeyDown(int16_t& KeyCode, int16_t /*Shift*/)
{
    trappedVoid("Find", "ComboSearchText_KeyDown", [&] {
        if (KeyCode == 13) {
            if (!ComboSearchText.Text().isEmpty())
                SearchOK_Click();
        } else if (KeyCode == 27 && !ComboSearchText.Text().isEmpty()) {
            ComboSearchText.setText(QString());
            // Zeroing the code consumes the key; otherwise the same Esc would also reach the
            // Cancel button. With the text already empty the key passes through.
            KeyCode = 0;
        }
    });
}

void Find::SearchOK_Click()
{
    trappedVoid("Find", "SearchOK_Click", [&] {
        const QString searchText = ComboSearchText.Text();
        forms::Grid& grid = SmallWindows::viewGrid();
        if (grid.RowCount() == 0 || searchText.isEmpty())
            return;

        // Moves the text to the top of the history. Removing an equal entry first means a repeated
        // text pushes nothing out: with 10 entries and a match at index 4, removal leaves 9 and
        // the insertion makes 10 again. A new text drops the last entry instead. The comparison is
        // case-sensitive, and the loop stops at once because removal shifts the indexes.
        for (int i = 0; i < ComboSearchText.ListCount(); ++i)
            if (ComboSearchText.List(i) == searchText) {
                ComboSearchText.RemoveItem(i);
                break;
            }
        if (ComboSearchText.ListCount() >= HistorySize)
            ComboSearchText.RemoveItem(ComboSearchText.ListCount() - 1);
        ComboSearchText.AddItem(searchText, 0);
        ComboSearchText.setText(searchText);
        ComboSearchText.setListIndex(0);

        const int compare = CheckWholeWord.Value() == 1 ? CompareEqual : CompareContains;
        const int direction = ComboDirection.Text() == text(728) ? 1 : -1;
        // Without the tick the start row is 1 in both directions; for an upward search
        // GridexFindInCol takes 1 to mean the bottom of the grid.
        const int startRow = CheckFromStartRow.Value() == 1 ? grid.Row() : 1;
        const int column = SearchCombo.ListIndex() + (calendarView() ? 7 : 3);
        GridexFindInCol(viewTable(), searchText, column, compare, direction, startRow);
    });
}

void Find::SearchCancel_Click()
{
    Unload();
}

void Find::GridexFindInColStart()
{
    trappedVoid("Find", "GridexFindInColStart", [] { instance().Show(forms::vbModeless, &SmallWindows::mainWindow().mainForm()); });
}

// Runs the column search and leaves the grid on the last hit, or on the row it started from when
// there was none. The column is a grid column number, not an index of the dialog's list.
void Find::GridexFindInCol(adodb::Recordset& table, const QString& searchText, int column, int compare,
                           int direction, int startRow)
{
    trappedVoid("Find", "GridexFindInCol", [&] {
        if (searchText.isEmpty())
            return;
        forms::Grid& grid = gridOf(table);
        const bool contacts = &grid == &SmallWindows::mainWindow().GridEXCard();
        int returnRow = grid.Row();
        int closingText = 735;
        const int S = startRow;
        const int N = grid.RowCount();
        auto find = [&](int from, int dir) { return findIn(grid, column, compare, searchText, from, dir); };

        bool found = false;
        // A find looks at rows beyond its start row, so each case starts one row off to include
        // the first one. Downward from 1, find(2, -1) tests row 1 and find(1, 1) the rest; from 5,
        // find(4, 1) begins at row 5. Upward in 20 rows, find(19, 1) tests row 20 before find(20,
        // -1) goes up.
        if (direction == 1 && S == 1)
            found = find(2, -1) || find(1, 1);
        else if (direction == 1 && S > 1)
            found = find(S - 1, 1);
        else if (direction == -1 && (S == N || S == 1))
            found = find(N - 1, 1) || find(N, -1);
        else if (direction == -1 && S > 1 && S < N)
            found = find(S + 1, -1);

        bool hit = false;
        bool first = true;
        while (found) {
            hit = true;
            returnRow = grid.Row();
            const bool more = askAtHit(grid, column, contacts && first);
            first = false;
            if (!more)
                break;
            // After a Yes the flag is cleared again, so running out of rows brings the closing box
            // even though there were hits, now with text 736 instead of 735. A No leaves it set
            // and suppresses the box.
            hit = false;
            closingText = 736;
            found = find(grid.Row(), direction);
        }

        // A failed find is not relied on to keep the row, so it is set explicitly before the box
        // appears.
        grid.setRow(returnRow);
        grid.MakeRowVisible(returnRow);
        grid.SetFocus();
        if (!hit) {
            const QString caption = grid.Columns(column).Caption();
            showNoHit(searchText, &caption, closingText);
        }
    });
}

// Goes through the columns one after the other, each from the top down, so a row that matches in
// two columns is offered twice. An empty text only moves the focus to the grid.
void Find::GridexFind(adodb::Recordset& table, const QString& searchText)
{
    trappedVoid("Find", "GridexFind", [&] {
        forms::Grid& grid = gridOf(table);
        if (!searchText.isEmpty()) {
            const bool calendar = &grid == &SmallWindows::mainWindow().GridEXCal();
            const int firstColumn = calendar ? 4 : 3;
            const int lastColumn = calendar ? 8 : 9;
            int returnRow = grid.Row();
            int closingText = 735;
            bool hit = false;
            bool stopped = false;
            for (int column = firstColumn; column <= lastColumn && !stopped; ++column) {
                auto find = [&](int from, int dir) {
                    return findIn(grid, column, CompareContains, searchText, from, dir);
                };
                // Row 1 is tested by looking upward from row 2; only if it does not match does the
                // search run down from row 1.
                grid.setRow(2);
                bool found = find(2, -1);
                if (!found) {
                    grid.setRow(1);
                    found = find(1, 1);
                }
                while (found) {
                    hit = true;
                    returnRow = grid.Row();
                    if (!askAtHit(grid, column, false)) {
                        // Breaking out of the inner loop would only move on to the next column;
                        // this flag ends the outer loop too.
                        stopped = true;
                        break;
                    }
                    hit = false;
                    closingText = 736;
                    found = find(grid.Row(), 1);
                }
            }
            grid.setRow(returnRow);
            grid.MakeRowVisible(returnRow);
            if (!hit)
                showNoHit(searchText, nullptr, closingText);
        }
        grid.SetFocus();
    });
}

// Both search loops end on an answer other than Yes.
bool Find::GridExFindNext()
{
    return trapped("Find", "GridExFindNext", false, [] {
        return msgbox::MsgBox(text(739), msgbox::vbYesNo | msgbox::vbQuestion, text(738)) == msgbox::vbYes;
    });
}
