// The grids' cells on a real X server, clicked and typed as a person does:
// a double click opens the row's editor and nothing else, and a cell being
// edited is drawn as one.

#include "x_server_program.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/foundation/errorscode.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class GridCellsOnTheXServer : public OnTheXServer {
protected:
    // A double click of the pointer on the middle of a cell.
    static void doubleClickCell(forms::Grid& grid, int row, int col)
    {
        grid.MakeRowVisible(row, col);
        QTableView* view = grid.view();
        const QModelIndex index = view->model()->index(row - 1, col - 1);
        const QPoint at = view->viewport()->mapToGlobal(view->visualRect(index).center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("60"), QStringLiteral("1")});
    }
};

struct View {
    const char* name;
    bool contacts;
    const char* field; // identifies the row
    const char* value;
    int col;
};

const View kViews[] = {
    {"calendar", false, "Description", "Buy train tickets", 7},
    {"contacts", true, "LastName", "Okafor", 3},
};

// A double click on a row opens its editor; closed again (by Esc, by its
// close box), no cell of the grid is left open: the next key typed changes
// nothing of the row, and the next double click opens the editor again.
TEST_F(GridCellsOnTheXServer, ADoubleClickOpensTheEditorAndNothingElse)
{
    startWithBothViewsRead();
    for (const View& v : kViews) {
        SCOPED_TRACE(v.name);
        run(v.contacts ? "vCardView" : "vCalView");
        activate();
        forms::Grid& grid = v.contacts ? main().GridEXCard : main().GridEXCal;
        adodb::Recordset& table = v.contacts ? *prog().ContactGridRecordset : *prog().CalendarGridRecordset;
        const int row = gridRow(table, v.field, QString::fromUtf8(v.value));
        ASSERT_GT(row, 0);
        const QString storeBefore = storeDump();
        const QString phoneBefore = phoneDump();
        const auto editorForm = [&]() -> forms::Form& {
            return v.contacts ? static_cast<forms::Form&>(ContactEdit::instance())
                              : static_cast<forms::Form&>(MobileEntry::instance());
        };
        for (const char* close : {"Escape", "close box", "Escape"}) {
            SCOPED_TRACE(close);
            int opened = 0;
            const auto stepper = forms::drive::whenShownModally(editorForm, [&] {
                ++opened;
                forms::Form& shown = editorForm();
                waitForKeys(shown.window());
                if (opened == 1 && !v.contacts)
                    forms::drive::grabWindow(shown, QStringLiteral("x_server_double_click_editor"));
                if (QLatin1String(close) == QLatin1String("Escape"))
                    key("Escape");
                else
                    shown.window()->close();
                ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.isLoaded(); })) << "the editor stayed";
            });
            doubleClickCell(grid, row, v.col);
            ASSERT_TRUE(testsupport::waitUntil([&] { return opened == 1; })) << "the double click opened no editor";
            // The time in which a click on the selected cell would open it.
            testsupport::letTimersRun(2 * QApplication::doubleClickInterval());
            EXPECT_FALSE(grid.EditMode());
            EXPECT_EQ(editor(grid), nullptr) << "a cell is open after the editor closed";
        }
        forms::drive::grabWindow(main(), QStringLiteral("x_server_double_click_editor_closed_") +
                                             QString::fromLatin1(v.name));
        // The grid has the keys; a key typed now opens the cell as typing
        // over a selected cell does, and Esc ends that edit: nothing changed.
        activate();
        const QString before = cell(grid, row, v.col);
        type(QStringLiteral("X"));
        key("Escape");
        key("Down");
        EXPECT_EQ(cell(grid, row, v.col), before);
        EXPECT_EQ(storeDump(), storeBefore);
        EXPECT_EQ(phoneDump(), phoneBefore);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

// A cell opened for editing, by F2, by typing over it or by a click on the
// selected cell, is framed in the selection's colour all round: it looks
// edited beside the cells of its row and of the rows around it.
TEST_F(GridCellsOnTheXServer, ACellBeingEditedLooksEdited)
{
    startWithBothViewsRead();
    enum class How { F2, TypeOver, ClickSelected };
    struct Case {
        const char* name;
        How how;
    } const cases[] = {{"F2", How::F2}, {"typed over", How::TypeOver}, {"a click on the selected cell", How::ClickSelected}};
    for (const View& v : kViews) {
        run(v.contacts ? "vCardView" : "vCalView");
        activate();
        forms::Grid& grid = v.contacts ? main().GridEXCard : main().GridEXCal;
        adodb::Recordset& table = v.contacts ? *prog().ContactGridRecordset : *prog().CalendarGridRecordset;
        const QColor frame = grid.view()->palette().color(QPalette::Highlight);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const int row = gridRow(table, v.field, QString::fromUtf8(v.value));
            ASSERT_GT(row, 0);
            if (grid.Row() == row && grid.Col() == v.col)
                clickCell(grid, row, v.col == 1 ? 2 : 1);
            clickCell(grid, row, v.col);
            ASSERT_EQ(grid.Row(), row);
            switch (c.how) {
            case How::F2: key("F2"); break;
            case How::TypeOver: type(QStringLiteral("Zed")); break;
            case How::ClickSelected: clickSelectedCell(grid, row, v.col); break;
            }
            QLineEdit* open = editor(grid);
            ASSERT_NE(open, nullptr) << "the cell did not open";
            const QImage drawn = open->grab().toImage();
            const int w = drawn.width();
            const int h = drawn.height();
            for (const QPoint at : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
                EXPECT_EQ(drawn.pixelColor(at).name(), frame.name()) << "no frame at " << at.x() << "," << at.y();
            if (c.how == How::F2)
                forms::drive::grabWindow(main(), QStringLiteral("x_server_cell_being_edited_") + QString::fromLatin1(v.name));
            key("Escape");
            EXPECT_EQ(editor(grid), nullptr);
        }
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
