// The phone's side withdrawn from the main window's grids while the grids
// show their tables: every row is visited once, whatever row the grid's
// pointer stands on, so reading the phone again gives each entry once.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "pelmora/sync/verwaltung.h"
#include "platform/forms/testing/driver.h"
#include "platform/rlx/testing/image_dump.h"

#include <QTableView>

namespace {

using adodb::Recordset;

// The values of `field` in every row of `table`, in table order.
QStringList column(Recordset& table, const char* field)
{
    QStringList out;
    const int f = table.Fields().indexOf(QString::fromLatin1(field));
    for (int row = 1; row <= table.RecordCount(); ++row)
        out << table.valueAt(row, f).toString();
    return out;
}

class GridCleanUp : public WindowLinksTest {
protected:
    void SetUp() override
    {
        WindowLinksTest::SetUp();
        prog().SaveTyp = 1;
        w().Show();
        forms::DoEvents();
    }
    // The grid's pointer on `row`, as a click of the user puts it there.
    static void pointAt(forms::Grid& grid, int row)
    {
        grid.setRow(row);
        forms::DoEvents();
        ASSERT_EQ(grid.view()->currentIndex().row(), row - 1);
    }
};

TEST_F(GridCleanUp, CalendarReadAgainAndWithdrawnWithTheGridShowingIt)
{
    phoneWith({1, 2, 3, 4, 5});
    run("PLMReadMobileCal");
    Recordset& table = *prog().CalendarGridRecordset;
    const QStringList once = {"M1", "M2", "M3", "M4", "M5"};
    ASSERT_EQ(column(table, "Text"), once);
    for (int pointer : {1, 2, 5}) {
        SCOPED_TRACE(pointer);
        pointAt(w().GridEXCal, pointer);
        // A second read withdraws the phone's side first, then reads it.
        run("PLMReadMobileCal");
        EXPECT_EQ(column(table, "Text"), once);
        EXPECT_EQ(w().GridEXCal.RowCount(), 5);
    }
    pointAt(w().GridEXCal, 1);
    Verwaltung::vCalClearAfterMobileError();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(w().GridEXCal.RowCount(), 0);
    forms::drive::grabWindow(w(), QStringLiteral("GridCleanUp_CalendarReadAgainAndWithdrawnWithTheGridShowingIt"));
}

TEST_F(GridCleanUp, ContactsReadAgainAndWithdrawnWithTheGridShowingIt)
{
    QStringList names;
    for (const char* last : {"Alder", "Birch", "Cedar", "Damson", "Elm", "Fir", "Gorse"})
        names << QString::fromLatin1(last);
    phoneWith({}, names);
    w().vcardView_click();
    run("PLMReadMobileCard");
    Recordset& table = *prog().ContactGridRecordset;
    const auto sorted = [&] {
        QStringList got = column(table, "LastName");
        got.sort();
        return got;
    };
    ASSERT_EQ(sorted(), names);
    for (int pointer : {1, 3, 7}) {
        SCOPED_TRACE(pointer);
        pointAt(w().GridEXCard, pointer);
        run("PLMReadMobileCard");
        EXPECT_EQ(sorted(), names);
        EXPECT_EQ(w().GridEXCard.RowCount(), 7);
    }
    pointAt(w().GridEXCard, 3);
    Verwaltung::vCardClearAfterMobileError(false, false);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(w().GridEXCard.RowCount(), 0);
    forms::drive::grabWindow(w(), QStringLiteral("GridCleanUp_ContactsReadAgainAndWithdrawnWithTheGridShowingIt"));
}

} // namespace
