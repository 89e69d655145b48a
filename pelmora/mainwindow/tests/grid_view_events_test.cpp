// The grids' view notifications: header clicks sort, double clicks open or
// create entries, mouse presses remember the calendar row and clear the edit
// block, keys note a row left by the keyboard, and phone-call texts keep only
// dialling characters.

#include "main_window_fixture.h"

#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_edit_state.h"

#include <gtest/gtest.h>

namespace {

class GridViewEventsTest : public MainWindowTest {};

// A click on the sorted column reverses it, so ascending 4 becomes descending; otherwise the sort
// starts ascending. Columns 4 and 5 bring each other along as a second key, and another column
// such as 7 is followed by both.
TEST_F(GridViewEventsTest, HeaderClickSortsStartDateAndTimeTogether)
{
    struct {
        int col;
        int directionBefore;
        std::vector<std::pair<int, int>> keys; // column, order
    } cases[] = {
        {4, 1, {{4, -1}, {5, 1}}},
        {4, -1, {{4, 1}, {5, 1}}},
        {5, 0, {{5, 1}, {4, 1}}},
        {7, 0, {{7, 1}, {4, 1}, {5, 1}}},
    };
    addCalendarRow(3, QStringLiteral("b"));
    addCalendarRow(2, QStringLiteral("a"));
    rebind();
    auto& grid = w().GridEXCal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        grid.ClearSortKeys();
        if (c.directionBefore != 0)
            grid.AddSortKey(c.col, c.directionBefore);
        w().GridEXCal_ColumnHeaderClick(grid.Columns(c.col));
        ASSERT_EQ(grid.SortKeyCount(), int(c.keys.size()));
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            // Orders are looked up by column, so this does not check which key ranks first.
            EXPECT_EQ(grid.Columns(c.keys[i].first).SortOrder(), c.keys[i].second);
        }
        EXPECT_EQ(grid.Row(), 1);
    }
}

// The third argument sets the row's type. In the type 3 row the blank, the hyphen and the letter
// are dropped, so "*0 8-9#+?x" becomes "*089#+?", while the type 1 row keeps its text as typed.
TEST_F(GridViewEventsTest, PhoneCallTextKeepsDiallingCharacters)
{
    addCalendarRow(3, QString(), "3");
    addCalendarRow(4, QString(), "1");
    rebind();
    auto& grid = w().GridEXCal;
    grid.AfterUpdate = nullptr;
    forms::drive::editCell(grid, 1, 7, QStringLiteral("*0 8-9#+?x"), false);
    EXPECT_EQ(rowaccess::text(*prog().CalendarGridRecordset, "Text"), "*089#+?");
    forms::drive::editCell(grid, 2, 7, QStringLiteral("0 8-9"), false);
    EXPECT_EQ(rowaccess::text(*prog().CalendarGridRecordset, "Text"), "0 8-9");
}

// An empty grid leads to NewEntry and a grid with a row to OpenEntry. The two blocked clicks add
// nothing, so the list ends with exactly two calls.
TEST_F(GridViewEventsTest, DoubleClickOpensOrCreates)
{
    w().GridEXCal_DblClick();
    addCalendarRow(3, QStringLiteral("a"));
    rebind();
    w().GridEXCal_DblClick();
    // A pending change-log record or a running command opens nothing.
    gridEdit().CellChangeLog.append(1, 7, QStringLiteral("a"));
    w().GridEXCal_DblClick();
    // Emptied again so that only the running command can block the next click.
    gridEdit().CellChangeLog.clear();
    prog().CommandBusy = -1;
    w().GridEXCal_DblClick();
    prog().CommandBusy = 0;
    EXPECT_EQ(ops.calls, (QStringList{QStringLiteral("NewEntry"), QStringLiteral("OpenEntry")}));
}

// Each grid has its own flag for a row left by key: key 40 sets the contact one, while 65 leaves
// the calendar one at 0.
TEST_F(GridViewEventsTest, KeysAndMousePressHandOverToTheNextEdit)
{
    int16_t key = 40;
    w().GridEXCard_KeyDown(key, 0);
    EXPECT_NE(gridEdit().CardRowLeftByKey, 0);
    key = 65;
    w().GridEXCal_KeyDown(key, 0);
    EXPECT_EQ(gridEdit().CalRowLeftByKey, 0);
    addCalendarRow(3, QStringLiteral("a"));
    rebind();
    gridEdit().CalBlockNextEdit = -1;
    w().GridEXCal_MouseDown(1, 0, 15, 400);
    EXPECT_EQ(gridEdit().CalBlockNextEdit, 0);
}

TEST_F(GridViewEventsTest, EditRowKeepsBookmarksBeyondSixteenBits)
{
    auto& t = *prog().CalendarGridRecordset;
    // Each round uses up a bookmark and leaves no row behind, so the one real row added later gets
    // a mark above 32767.
    for (int i = 0; i < 33000; ++i) {
        t.AddNew();
        t.Update();
        t.Delete();
    }
    t.UpdateBatch();
    addCalendarRow(3, QStringLiteral("a"));
    rebind();
    w().GridEXCal.setRow(1);
    const adodb::BookmarkValue mark = t.Bookmark();
    // Without this guard the test could pass on a small mark and prove nothing.
    ASSERT_GT(mark, 32767);
    w().GridEXCal_MouseDown(1, 0, 15, 400);
    // Kept in 16 bits, a mark of 33001 would turn into -32535 and point to no row.
    EXPECT_EQ(gridEdit().CalendarEditRow, mark);
}

} // namespace
