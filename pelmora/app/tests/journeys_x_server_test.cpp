// The program on a real X server (the xvfb run of the window journeys;
// skipped offscreen), driven through the server as a person drives it:
// xdotool moves the pointer, clicks and types, and the events reach the
// shown windows as a user's do. The grids' cells are edited by keys and by
// the mouse, and the edits land in the store or in the queue.

#include "running_program.h"

#include "pelmora/logwindows/log_form.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/smallwindows/find.h"
#include "platform/forms/testing/layout_check.h"
#include "platform/testsupport/waiting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class OnTheXServer : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X server (the xcb platform) and xdotool";
    }

    // Runs xdotool to its end while this program goes on taking its events,
    // then has the events it sent handled: the X server has them once the
    // tool has ended, and a round trip to it brings them in.
    static void xdotool(const QStringList& words)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), words);
        ASSERT_TRUE(tool.waitForStarted(testsupport::kLongWaitMs));
        testsupport::waitUntil([&] { return tool.state() == QProcess::NotRunning; });
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        QGuiApplication::sync();
    }
    static void key(const char* keys) { xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}); }
    static void type(const QString& text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}); }
    // The window that holds the X server's keyboard focus: xdotool's keys
    // go there.
    static WId xFocus()
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        testsupport::waitUntil([&] { return tool.state() == QProcess::NotRunning; });
        return tool.readAllStandardOutput().trimmed().toULongLong();
    }
    // `window` active and holding the X server's keyboard focus: keys typed
    // now reach it. The program can see itself active before the server has
    // done with an earlier change of focus.
    static void waitForKeys(QWidget* window)
    {
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kLongWaitMs));
        ASSERT_TRUE(testsupport::waitUntil([&] { return xFocus() == window->winId(); }))
            << "the X server's keyboard focus stays on window " << xFocus();
    }
    // The main window active, as after the user's click on it.
    static void activate()
    {
        main().window()->activateWindow();
        waitForKeys(main().window());
    }
    // A click of the pointer on the middle of a cell (rows and columns from 1).
    static void clickCell(forms::Grid& grid, int row, int col)
    {
        grid.MakeRowVisible(row, col);
        QTableView* view = grid.view();
        const QModelIndex index = view->model()->index(row - 1, col - 1);
        const auto inView = [&] { return view->viewport()->rect().contains(view->visualRect(index).center()); };
        ASSERT_TRUE(testsupport::waitUntil(inView)) << "the cell did not come into view";
        const QPoint at = view->viewport()->mapToGlobal(view->visualRect(index).center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    // A second click on the same cell, after the double-click time: the
    // view takes it for a click on the selected cell, which opens it once
    // the double-click time has passed again (when editing is allowed).
    static void clickSelectedCell(forms::Grid& grid, int row, int col)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        clickCell(grid, row, col);
        testsupport::letTimersRun(QApplication::doubleClickInterval());
    }
    // The cell editor open in the grid, null when none is.
    static QLineEdit* editor(forms::Grid& grid)
    {
        auto* open = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return open && grid.view()->isAncestorOf(open) ? open : nullptr;
    }
    static QString cell(forms::Grid& grid, int row, int col)
    {
        return grid.view()->model()->index(row - 1, col - 1).data().toString();
    }
    static int queued() { return rows(prog().CalendarPendingRecordset) + rows(prog().ContactPendingRecordset); }
};

// A cell of either grid edited by F2, by typing over it and by a click on
// the selected cell; the row left by the keyboard writes it back: at once
// to the store and the phone, or into the queue when changes wait for Save.
TEST_F(OnTheXServer, GridCellsEditByKeysAndMouse)
{
    start();
    run("PLMReadMobileCal");
    run("PLMReadOrganizerCal");
    run("vCardView");
    run("PLMReadMobileCard");
    run("PLMReadOrganizerCard");
    run("vCalView");
    activate();

    enum class How { F2, TypeOver, ClickSelected };
    struct Case {
        const char* name;
        bool contacts;
        const char* field; // identifies the row
        const char* value;
        int col;
        How how;
        const char* typed;
        const char* leave; // the key that ends the edit
        const char* expected;
        int16_t saveTyp;
    } const cases[] = {
        {"calendar, F2 goes on at the end", false, "Description", "Mittagessen mit Jörg", 7, How::F2, " heute",
         "Return", "Mittagessen mit Jörg heute", 1},
        {"calendar, typing replaces", false, "Description", "Buy train tickets", 7, How::TypeOver, "Buy ferry tickets",
         "Return", "Buy ferry tickets", 1},
        {"calendar, click on the selected cell", false, "Description", "Stand-up", 7, How::ClickSelected,
         " meeting", "Tab", nullptr, 2},
        {"contact, F2", true, "LastName", "Okafor", 4, How::F2, "son", "Return", nullptr, 2},
        {"contact, typing replaces", true, "LastName", "Okafor", 4, How::TypeOver, "Daniel", "Return", "Daniel", 2},
        {"contact, click on the selected cell", true, "LastName", "Okafor", 4, How::ClickSelected, "a", "Tab",
         "Daniela", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().SaveTyp = c.saveTyp;
        run(c.contacts ? "vCardView" : "vCalView");
        forms::Grid& grid = c.contacts ? main().GridEXCard : main().GridEXCal;
        adodb::Recordset& table = c.contacts ? *prog().ContactGridRecordset : *prog().CalendarGridRecordset;
        const int row = gridRow(table, c.field, QString::fromUtf8(c.value));
        ASSERT_GT(row, 0) << c.value;
        const QString before = cell(grid, row, c.col);
        const int queuedBefore = queued();
        // A click on a cell other than the current one only selects it (one
        // on the current cell opens it after the double-click time).
        if (grid.Row() == row && grid.Col() == c.col)
            clickCell(grid, row, c.col == 1 ? 2 : 1);
        clickCell(grid, row, c.col);
        ASSERT_EQ(grid.Row(), row);
        testsupport::letTimersRun(QApplication::doubleClickInterval());
        EXPECT_EQ(editor(grid), nullptr) << "a single click only selects";
        switch (c.how) {
        case How::F2: key("F2"); break;
        case How::TypeOver: break;
        case How::ClickSelected:
            clickSelectedCell(grid, row, c.col);
            ASSERT_NE(editor(grid), nullptr) << "a click on the selected cell opens it";
            break;
        }
        if (c.how == How::F2) {
            ASSERT_NE(editor(grid), nullptr) << "F2 opens the cell";
            EXPECT_EQ(editor(grid)->text(), before);
        }
        type(QString::fromUtf8(c.typed));
        ASSERT_NE(editor(grid), nullptr);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : before + QString::fromUtf8(c.typed);
        EXPECT_EQ(editor(grid)->text(), expected);
        if (c.how == How::ClickSelected && !c.contacts)
            forms::drive::grabWindow(main(), QStringLiteral("x_server_cell_editor"));
        key(c.leave);
        if (editor(grid))
            key("Escape"); // Tab opened the next cell
        EXPECT_EQ(cell(grid, row, c.col), expected);
        // Down leaves the row: its write-back.
        key("Down");
        EXPECT_EQ(grid.Row(), row + 1);
        EXPECT_GT(gridRow(table, c.contacts ? "FirstName" : "Description", expected), 0) << "the row holds it";
        if (c.saveTyp == 2) {
            EXPECT_GT(queued(), queuedBefore) << "the change waits for Save";
        } else {
            EXPECT_TRUE(storeDump().contains(QStringLiteral("Subject: ") + expected) || phoneDump().contains(expected))
                << "written at once";
        }
    }
    forms::drive::grabWindow(main(), QStringLiteral("x_server_cells_edited"));
    EXPECT_TRUE(ErrorsCode::reports().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
    // The queued changes stay queued when the program ends.
    expectBox(QStringLiteral("Changes not yet transferred"), msgbox::vbNo);
}

// A start the program refuses stays refused by every way in: the phone's
// flag of an entry that is only on the PIM while the phone is full.
TEST_F(OnTheXServer, ARefusedCellEditNeverOpens)
{
    start();
    run("PLMReadMobileCal");
    run("PLMReadOrganizerCal");
    prog().GlobalMaxMobileEntries = prog().MobileEntryCount;
    activate();
    forms::Grid& grid = main().GridEXCal;
    const int row = calendarRow(QStringLiteral("Mittagessen mit Jörg"));
    ASSERT_GT(row, 0);
    const QString before = cell(grid, row, 2);
    clickCell(grid, row, 2);
    ASSERT_EQ(grid.Row(), row);
    key("F2");
    EXPECT_EQ(editor(grid), nullptr);
    type(QStringLiteral("1"));
    EXPECT_EQ(editor(grid), nullptr);
    clickSelectedCell(grid, row, 2);
    EXPECT_EQ(editor(grid), nullptr);
    EXPECT_EQ(cell(grid, row, 2), before);
    EXPECT_FALSE(grid.EditMode());
    // The text of the same row still opens.
    clickCell(grid, row, 7);
    key("F2");
    EXPECT_NE(editor(grid), nullptr);
    key("Escape");
}

// The search window opens with the keys in its text box: what the user
// types at once lands there. Esc empties the text, and then closes it.
TEST_F(OnTheXServer, SearchTakesTheKeysAtOnceAndEscapeClosesIt)
{
    start();
    run("PLMReadOrganizerCal");
    activate();
    run("PLMFindEntry");
    Find& search = Find::instance();
    ASSERT_TRUE(search.Visible());
    waitForKeys(search.window());
    type(QStringLiteral("Lunch"));
    EXPECT_EQ(search.ComboSearchText.Text(), QStringLiteral("Lunch"));
    EXPECT_TRUE(search.SearchOK.Enabled());
    const QString picture = testsupport::screenshotPath(QStringLiteral("x_server_search_typed"));
    search.window()->grab().save(picture, "PNG");
    key("Escape");
    EXPECT_TRUE(search.isLoaded());
    EXPECT_EQ(search.ComboSearchText.Text(), QString());
    key("Escape");
    EXPECT_TRUE(testsupport::waitUntil([&] { return !search.isLoaded(); }));
}

// Print all of the log summary: the desktop's print dialog opens first and
// names where the print goes; without a printer that is a PDF file the
// user can change, and Print writes it there.
TEST_F(OnTheXServer, PrintingTheLogAsksWhereAndWritesThere)
{
    start();
    run("PLMReadMobileCal");
    // A change written to the phone: the log has a row to print.
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Buy train tickets")), 7, QStringLiteral("Buy ferry tickets"));
    QString target;
    bool asked = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        asked = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, testsupport::kLongWaitMs));
        const QString picture = testsupport::screenshotPath(QStringLiteral("x_server_print_dialog"));
        dialog->grab().save(picture, "PNG");
        target = dialog->printer()->outputFileName();
        key("Return");
    });
    const auto reader = forms::drive::whenShownModally([]() -> forms::Form& { return logSummaryForm::instance(); }, [&] {
        logSummaryForm& summary = logSummaryForm::instance();
        QMenu* menu = forms::drive::openMenu(summary.ActiveBarlog, QStringLiteral("logmenu"), QStringLiteral("Print"),
                                             forms::drive::By::Mouse);
        ASSERT_NE(menu, nullptr);
        answer.start();
        const QString caption =
            summary.ActiveBarlog.Bands(QStringLiteral("Band2")).Tools(QStringLiteral("Printall")).Caption();
        EXPECT_TRUE(forms::drive::chooseItem(menu, caption, forms::drive::By::Mouse)) << caption.toStdString();
        forms::drive::mouseClick(summary.OKButton);
    });
    run("PLMLog");
    EXPECT_TRUE(asked) << "the print dialog opened";
    ASSERT_FALSE(target.isEmpty());
    QFile pdf(target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << target.toStdString();
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
}

// The log's details, opened from the summary on the screen: each log's
// columns fill its width, and no text is cut while another column has room
// to give (a caption gets only the room its column's texts leave).
TEST_F(OnTheXServer, LogDetailsCutNoTextWhileAnotherColumnHasRoom)
{
    start();
    run("PLMReadMobileCal");
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Buy train tickets")), 7, QStringLiteral("Buy ferry tickets"));
    bool shown = false;
    const auto details = forms::drive::whenShownModally([]() -> forms::Form& { return log_Form::instance(); }, [&] {
        shown = true;
        log_Form& form = log_Form::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window(), testsupport::kLongWaitMs));
        forms::drive::grabWindow(form, QStringLiteral("x_server_log_details"));
        EXPECT_TRUE(form.logAuflistung.Visible());
        for (forms::Grid* grid : {&form.logAuflistung, &form.logContact, &form.GridEXPLMFehler}) {
            if (!grid->Visible())
                continue;
            QTableView* view = grid->view();
            EXPECT_EQ(view->horizontalHeader()->length(), view->viewport()->width()) << grid->Name().toStdString();
            EXPECT_EQ(forms::drive::columnsCutBesideRoom(*grid), QStringList()) << grid->Name().toStdString();
        }
        form.Unload();
    });
    const auto summary = forms::drive::whenShownModally([]() -> forms::Form& { return logSummaryForm::instance(); }, [] {
        forms::drive::mouseClick(logSummaryForm::instance().detailButton);
        logSummaryForm::instance().Unload();
    });
    run("PLMLog");
    EXPECT_TRUE(shown) << "the details were shown";
}

} // namespace
