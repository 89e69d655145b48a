#pragma once
// Program-wide state of the grids' edit cycle: the change log of the row
// being edited and the flags with which a row commit hands over to the next
// cell edit. Cleared by prog().reset().

#include "pelmora/mainwindow/grid_change_log.h"

#include "platform/adodb/recordset.h"

#include <cstdint>

struct GridEditState {
    GridChangeLog CellChangeLog;
    // The next cell edit of the grid is refused once.
    int16_t CalBlockNextEdit = 0;
    int16_t CardBlockNextEdit = 0;
    // The row was left with Enter or the Down arrow.
    int16_t CalRowLeftByKey = 0;
    int16_t CardRowLeftByKey = 0;
    // The calendar grid was rebound after an entry deletion; its next edit
    // on row 1 commits first.
    int16_t CalCommitAfterDelete = 0;
    // The contact grid shows a single row; its next edit commits first.
    int16_t CardSingleRowCommit = 0;
    // The calendar row the entry editor works on, as a bookmark (kept wide:
    // bookmarks grow with every row a table ever had).
    adodb::BookmarkValue CalendarEditRow = 0;
    // The calendar entry editor is loaded.
    int16_t CalendarEditorOpen = 0;
};

GridEditState& gridEdit();
