#pragma once
// The search and sort windows over the main window's grids: the stand-in
// main window of the small windows' tests, its grids bound to the grid
// tables by the main window's table views as at start-up, the columns shown
// and captioned as the grid set-up does, and a few rows.

#include "pelmora/mainwindow/gridtableviews.h"
#include "pelmora/mainwindow/testing/log_window.h"
#include "pelmora/smallwindows/testing/small_windows_test.h"
#include "pelmora/tables/plmadodb.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace searchsort_test {

class GridWindowsTest : public smallwindowstesting::SmallWindowsTest {
protected:
    void SetUp() override
    {
        SmallWindowsTest::SetUp();
        PLMADODB::setTableViews(&views);
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        captionColumns();
    }
    void TearDown() override
    {
        PLMADODB::setTableViews(nullptr);
        log.Unload();
        SmallWindowsTest::TearDown();
    }

    // Columns shown and captioned as the grid set-up shows them.
    void captionColumns()
    {
        const std::vector<std::pair<int, int>> cal = {{4, 484}, {5, 486}, {6, 488}, {7, 492}, {8, 490}};
        const std::vector<std::pair<int, int>> card = {{3, 494}, {4, 496}, {5, 513}, {6, 498},
                                                       {7, 500}, {8, 502}, {9, 504}};
        for (int g = 0; g < 2; ++g) {
            forms::Grid& grid = main.grids[g];
            for (int c = 1; c <= grid.ColumnCount(); ++c)
                grid.Columns(c).setVisible(c <= (g == 0 ? 3 : 2));
            for (const auto& [col, id] : g == 0 ? cal : card) {
                grid.Columns(col).setVisible(true);
                grid.Columns(col).setCaption(prog().LanguageTexts[id]);
            }
        }
        main.GridEXCard().Columns(10).setVisible(true);
        main.GridEXCard().Columns(10).setCaption(QStringLiteral("VIP"));
    }

    // Calendar rows: one per subject, on consecutive days of May 2024.
    void addCalendarRows(const QStringList& subjects)
    {
        adodb::Recordset& t = *prog().CalendarGridRecordset;
        int day = 1 + t.RecordCount();
        for (const QString& s : subjects) {
            PLMADODB::vCalCreateNewRecord(t);
            t.Fields(QStringLiteral("StartDate")).setValue(vb::Variant::fromDate(oledate::DateSerial(2024, 5, day++)));
            t.Fields(QStringLiteral("StartTime")).setValue(vb::Variant(QStringLiteral("09:30")));
            t.Fields(QStringLiteral("Text")).setValue(vb::Variant(s));
            t.Update();
        }
        t.MoveFirst();
    }

    // Contact rows: last name, first name, phone.
    void addContactRows(const std::vector<std::vector<QString>>& rows)
    {
        adodb::Recordset& t = *prog().ContactGridRecordset;
        for (const auto& r : rows) {
            PLMADODB::vCardCreateNewRecord(t);
            t.Fields(QStringLiteral("LastName")).setValue(vb::Variant(r[0]));
            t.Fields(QStringLiteral("FirstName")).setValue(vb::Variant(r[1]));
            t.Fields(QStringLiteral("Phone")).setValue(vb::Variant(r[2]));
            t.Update();
        }
        t.MoveFirst();
    }

    forms::Grid& cal() { return main.GridEXCal(); }
    forms::Grid& card() { return main.GridEXCard(); }

    mainwindowtesting::LogWindow log;
    PLMADODB::GridTableViews views{main.GridEXCal(), main.GridEXCard(), log.logAuflistung,
                                   log.logContact,   log.GridEXPLMFehler, [] {}};
};

} // namespace searchsort_test
