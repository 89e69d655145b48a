// The tables made at start-up shown in the windows' grids.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/mainwindow/gridtableviews.h"
#include "pelmora/mainwindow/testing/log_window.h"
#include "platform/forms/colors.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

#include <QImage>
#include <QTableView>

using adodb::Recordset;
using vb::Variant;

namespace {

// A small window with just the two entry grids, which is all the table views need from a main
// window. Both grids fill the same area, so a test that wants a picture of one has to hide the
// other.
class MainWindow : public forms::Form {
public:
    MainWindow() : Form(QStringLiteral("Main_Form")) {}
    void design() override { Move(0, 0, 10500, 4500); }
    void Form_Resize() override
    {
        GridEXCal.Move(0, 0, ScaleWidth(), ScaleHeight());
        GridEXCard.Move(0, 0, ScaleWidth(), ScaleHeight());
    }
    forms::Grid GridEXCal{this, QStringLiteral("GridEXCal")};
    forms::Grid GridEXCard{this, QStringLiteral("GridEXCard")};
};

using LogWindow = mainwindowtesting::LogWindow;

// Registers the views before a test creates the tables, since creating them is what binds them to
// the grids. The test bodies therefore start with CreateInitAndSetAllRS.
class GridBindingTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        PLMADODB::setTableViews(&views);
    }
    void TearDown() override
    {
        // Detached before the windows unload, so that no table is bound to a grid that is going
        // away.
        PLMADODB::setTableViews(nullptr);
        main.Unload();
        log.Unload();
        FreshProgram::TearDown();
    }

    // Fills only the start and the text; the day falls in May 2024.
    void addEntry(Recordset& table, int day, const QString& text)
    {
        table.AddNew();
        table.Fields(QStringLiteral("StartDate"))
            .setValue(Variant::fromDate(oledate::DateSerial(2024, 5, day)));
        table.Fields(QStringLiteral("StartTime")).setValue(Variant(QStringLiteral("09:30")));
        table.Fields(QStringLiteral("Text")).setValue(Variant(text));
        table.Update();
    }

    MainWindow main;
    LogWindow log;
    int cleared = 0;
    // Built from the grids and the counter above, so it must stay declared after them: members are
    // constructed in this order and destroyed in reverse.
    PLMADODB::GridTableViews views{main.GridEXCal, main.GridEXCard,     log.logAuflistung,
                                   log.logContact, log.GridEXPLMFehler, [this] { ++cleared; }};
};

TEST_F(GridBindingTest, StartUpBindsTheTablesToTheirGrids)
{
    ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
    EXPECT_TRUE(ErrorsCode::reports().empty());
    // The last callback given to the views runs once for each creation of the tables.
    EXPECT_EQ(cleared, 1);
    ProgramState& p = prog();
    // The table pointers are collected after creation, because the program state receives its
    // tables there.
    const struct {
        const char* name;
        forms::Grid& grid;
        Recordset* table;
    } cases[] = {
        {"GridEXCal", main.GridEXCal, p.CalendarGridRecordset.get()},
        {"GridEXCard", main.GridEXCard, p.ContactGridRecordset.get()},
        {"logAuflistung", log.logAuflistung, p.CalendarLogRecordset.get()},
        {"logContact", log.logContact, p.ContactLogRecordset.get()},
        {"GridEXPLMFehler", log.GridEXPLMFehler, p.ErrorLogRecordset.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares addresses, so a grid bound to another table with the same fields would fail.
        EXPECT_EQ(c.grid.DataSource(), c.table);
        EXPECT_EQ(c.grid.RowCount(), 0);
        EXPECT_EQ(c.grid.ColumnCount(), c.table->Fields().Count());
    }
    // The log window is loaded, not shown.
    EXPECT_TRUE(log.isLoaded());
    EXPECT_FALSE(log.Visible());

    // "Found" stands out from the grid's ordinary cells.
    for (forms::Grid* grid : {&main.GridEXCal, &main.GridEXCard}) {
        ASSERT_TRUE(grid->hasFormatStyle(QStringLiteral("Found")));
        const forms::FormatStyle& found = grid->FormatStyles(QStringLiteral("Found"));
        EXPECT_EQ(found.BackColor, grid->BackColorSelected());
        EXPECT_EQ(found.ForeColor, grid->ForeColorSelected());
        // Guards against a selection colour that equals the ordinary cell background, which would
        // make the mark invisible.
        EXPECT_NE(forms::toQColor(found.BackColor), grid->view()->palette().color(QPalette::Base));
    }
    // Only the two entry grids are given the style.
    EXPECT_FALSE(log.logAuflistung.hasFormatStyle(QStringLiteral("Found")));

    // Bound again, each grid keeps its one "Found".
    EXPECT_NO_THROW(views.bindEntryGrids(*p.CalendarGridRecordset, *p.ContactGridRecordset));
    EXPECT_EQ(main.GridEXCal.DataSource(), p.CalendarGridRecordset.get());
}

TEST_F(GridBindingTest, GridsFollowTheirTablesAndAResetRebinds)
{
    ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
    ProgramState& p = prog();
    Recordset& cal = *p.CalendarGridRecordset;
    for (int day = 1; day <= 12; ++day)
        addEntry(cal, day, QStringLiteral("Appointment %1").arg(day));
    // Column 7 holds the text; hiding the later ones and widening it keeps the text readable in
    // the picture.
    for (int i = 8; i <= main.GridEXCal.ColumnCount(); ++i)
        main.GridEXCal.Columns(i).setVisible(false);
    main.GridEXCal.Columns(7).setWidth(4000);
    main.GridEXCard.setVisible(false);
    main.setCaption(QStringLiteral("Pelmora"));
    main.Show();
    forms::DoEvents();
    EXPECT_EQ(main.GridEXCal.RowCount(), 12);
    QTableView* v = main.GridEXCal.view();
    // Grid rows and columns count from 1 but the Qt model counts from 0, so row 12, column 7 is
    // index 11, 6.
    EXPECT_EQ(v->model()->index(11, 6).data().toString(), QStringLiteral("Appointment 12"));

    // With the third of twelve rows deleted, MoveNext lands on "Appointment 4", which is now at
    // position 3 and so at model row 2.
    cal.setAbsolutePosition(3);
    cal.Delete();
    cal.MoveNext();
    EXPECT_EQ(main.GridEXCal.RowCount(), 11);
    EXPECT_EQ(v->model()->index(2, 6).data().toString(), QStringLiteral("Appointment 4"));
    main.GridEXCal.setCellStyle(2, 7, QStringLiteral("Found"));
    const QString path = forms::drive::grabWindow(main, QStringLiteral("GridBindingTest_CalendarGridBound"));
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_EQ(cal.AbsolutePosition(), 3); // drawing showed the table's row and left it there
    EXPECT_EQ(v->currentIndex().row(), 2);

    // The contact log row written by the run shows in the log window.
    Recordset& contactLog = *p.ContactLogRecordset;
    // The log grid was bound at start-up, so the new row has to appear without another binding.
    contactLog.AddNew();
    contactLog.Fields(QStringLiteral("Name")).setValue(Variant(QStringLiteral("Miller")));
    contactLog.Update();
    EXPECT_EQ(log.logContact.RowCount(), 1);

    // A view reset: a new table of the same schema in the same grid.
    auto fresh = std::make_shared<Recordset>();
    PLMADODB::InitCalendarRS(*fresh);
    addEntry(*fresh, 20, QStringLiteral("After the reset"));
    // The order matters: the grid lets go of the old table before that table is closed, and gets
    // the new one before the program state takes it over.
    main.GridEXCal.setDataSource(nullptr);
    cal.Close();
    main.GridEXCal.setDataSource(fresh.get());
    // The program state gives up the old table here, so the reference cal must not be used beyond
    // this line.
    p.CalendarGridRecordset = fresh;
    EXPECT_EQ(main.GridEXCal.RowCount(), 1);
    EXPECT_EQ(v->model()->index(0, 6).data().toString(), QStringLiteral("After the reset"));
    // The style belongs to the grid and not to the table, so it survives the exchange.
    EXPECT_TRUE(main.GridEXCal.hasFormatStyle(QStringLiteral("Found")));
    // A row added after the exchange shows that the grid follows the new table and did not merely
    // copy its first row.
    addEntry(*fresh, 21, QStringLiteral("Second"));
    EXPECT_EQ(main.GridEXCal.RowCount(), 2);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

} // namespace
