// The program on a real X server (the xvfb run of the window journeys;
// skipped offscreen), driven through the server as a person drives it:
// xdotool moves the pointer, clicks and types, and the events reach the
// shown windows as a user's do. The grids' cells are edited by keys and by
// the mouse, and the edits land in the store or in the queue.

#include "x_server_program.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/logwindows/log_form.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/smallwindows/find.h"
#include "pelmora/smallwindows/sort.h"
#include "platform/forms/msgbox_presenter.h"
#include "platform/forms/testing/layout_check.h"
#include "platform/testsupport/waiting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A cell of either grid edited by F2, by typing over it and by a click on
// the selected cell; the row left by the keyboard writes it back: at once
// to the store and the phone, or into the queue when changes wait for Save.
TEST_F(OnTheXServer, GridCellsEditByKeysAndMouse)
{
    startWithBothViewsRead();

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
    Find& search = startAndSearch();
    ASSERT_FALSE(HasFatalFailure());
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
// user can change, and Print writes it there. A second print is offered a
// file of its own: the first print stays, and nothing asks to overwrite it.
TEST_F(OnTheXServer, PrintingTheLogAsksWhereAndWritesThere)
{
    UserHome user(home() + QStringLiteral("/user"));
    start();
    run("PLMReadMobileCal");
    // A change written to the phone: the log has a row to print.
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Buy train tickets")), 7, QStringLiteral("Buy ferry tickets"));
    // One Print all through the summary's menu and the print dialog, Enter
    // confirming what the dialog offers: the file it offered; a question
    // to overwrite a file is answered No and ends the print.
    bool overwriteAsked = false;
    const auto printAll = [&](const QString& picture) {
        QString target;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* question = qobject_cast<QMessageBox*>(modal); question && question->isVisible()) {
                overwriteAsked = true;
                answer.stop();
                question->button(QMessageBox::No)->click();
                QTimer::singleShot(0, [] {
                    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                        dialog->reject();
                });
                return;
            }
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog || !dialog->isVisible() || !target.isEmpty())
                return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, testsupport::kLongWaitMs));
            dialog->grab().save(testsupport::screenshotPath(picture), "PNG");
            target = dialog->printer()->outputFileName();
            // Pressed from a step of its own: a question the key brings up
            // runs its own loop, in which this timer must go on looking.
            QTimer::singleShot(0, [] { key("Return"); });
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
        return target;
    };
    const QString first = printAll(QStringLiteral("x_server_print_dialog"));
    ASSERT_FALSE(first.isEmpty()) << "the print dialog opened";
    QFile pdf(first);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << first.toStdString();
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
    pdf.close();
    const QDateTime written = QFileInfo(first).lastModified();

    const QString second = printAll(QStringLiteral("x_server_print_dialog_second"));
    EXPECT_FALSE(overwriteAsked);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first) << "the dialog offers the first print's file again";
    EXPECT_EQ(QFileInfo(first).lastModified(), written);
    QFile again(second);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly)) << second.toStdString();
    EXPECT_EQ(again.read(5), QByteArray("%PDF-"));
}

// The log's details, opened from the summary on the screen: each log's
// columns fill at least its width and cut neither a caption nor a text;
// where they need more than the width, a scroll bar reaches the rest.
TEST_F(OnTheXServer, LogDetailsCutNoTextWhileAnotherColumnHasRoom)
{
    start();
    // A sync that writes the store's fifty contacts to the phone, a change
    // of the calendar and a program error: all three logs hold rows.
    run("vCardView");
    run("PLMAutoSync");
    ASSERT_GE(rows(prog().ContactLogRecordset), 50);
    run("vCalView");
    run("PLMReadMobileCal");
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Buy train tickets")), 7, QStringLiteral("Buy ferry tickets"));
    expectBox(QStringLiteral("Description:"));
    ErrorsCode::ErrorHandler(vb::Error(5, QStringLiteral("An invalid call")), QStringLiteral("Main_Form"),
                             QStringLiteral("GridEXCal_ColumnHeaderClick"));
    bool shown = false;
    const auto details = forms::drive::whenShownModally([]() -> forms::Form& { return log_Form::instance(); }, [&] {
        shown = true;
        log_Form& form = log_Form::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window(), testsupport::kLongWaitMs));
        forms::drive::grabWindow(form, QStringLiteral("x_server_log_details"));
        EXPECT_TRUE(form.logAuflistung.Visible());
        // Every contact written is logged with a number.
        ASSERT_TRUE(form.logContact.Visible());
        const QAbstractItemModel* contacts = form.logContact.view()->model();
        for (int r = 0; r < contacts->rowCount(); ++r)
            EXPECT_FALSE(contacts->index(r, 4).data().toString().isEmpty())
                << contacts->index(r, 3).data().toString().toStdString();
        for (forms::Grid* grid : {&form.logAuflistung, &form.logContact, &form.GridEXPLMFehler}) {
            EXPECT_TRUE(grid->Visible()) << grid->Name().toStdString();
            QTableView* view = grid->view();
            const int length = view->horizontalHeader()->length();
            EXPECT_GE(length, view->viewport()->width()) << grid->Name().toStdString();
            EXPECT_EQ(view->horizontalScrollBar()->isVisible(), length > view->viewport()->width())
                << grid->Name().toStdString();
            EXPECT_EQ(forms::drive::columnsCut(*grid), QStringList()) << grid->Name().toStdString();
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

// A window manager that draws a minimise button on every window minimises
// the options dialog (and the main window it stands over) when asked: the
// dialog, which has no such button of its own, comes back at once with the
// main window, and Cancel closes it as usual.
TEST_F(UnderAWindowManager, TheOptionsDialogComesBackWhenMinimised)
{
    start();
    activate();
    bool minimised = false;
    bool back = false;
    const auto options = forms::drive::whenShownModally([]() -> forms::Form& { return Einstellungen::instance(); }, [&] {
        Einstellungen& dialog = Einstellungen::instance();
        QWidget* window = dialog.window();
        waitForKeys(window);
        minimiseAndLookBack(window, QStringLiteral("x_server_options_back_after_minimise"), minimised, back);
        forms::drive::mouseClick(dialog.cmdcancel);
    });
    run("PLMComSettings");
    EXPECT_TRUE(minimised) << "the window manager did not minimise the dialog";
    EXPECT_TRUE(back) << "the dialog stayed minimised";
    EXPECT_FALSE(Einstellungen::instance().isLoaded());
    EXPECT_TRUE(main().window()->isVisible());
}

// Sort, modal, opened while Search (kept on top, modeless) is open: Sort
// stands above Search and holds the keys; Esc closes it.
TEST_F(UnderAWindowManager, SortOverSearchStandsOnTopWithTheKeys)
{
    Find& search = startAndSearch();
    ASSERT_FALSE(HasFatalFailure());
    bool onTop = false;
    bool keys = false;
    const auto sort = forms::drive::whenShownModally([]() -> forms::Form& { return Sort::instance(); }, [&] {
        QWidget* window = Sort::instance().window();
        const QString sortId = QString::number(window->winId());
        const QString searchId = QString::number(search.window()->winId());
        onTop = testsupport::waitUntil([&] {
            const QStringList order = stacking();
            return order.contains(searchId) && order.indexOf(sortId) > order.indexOf(searchId);
        });
        keys = testsupport::waitUntil([&] { return xFocus() == window->winId(); });
        screenPicture(QStringLiteral("x_server_sort_over_search"));
        key("Escape");
        // Where the key went elsewhere, Sort goes so that the test ends.
        if (Sort::instance().isLoaded())
            Sort::instance().Unload();
    });
    run("PLMSort");
    EXPECT_TRUE(onTop) << "Sort stands under Search";
    EXPECT_TRUE(keys) << "the keys are not in Sort";
    EXPECT_FALSE(Sort::instance().isLoaded());
    EXPECT_TRUE(search.isLoaded());
    key("Escape");
    key("Escape");
}

// The question after a search hit, shown by the window system: its title
// ("Pelmora search") is whole in its title bar.
TEST_F(UnderAWindowManager, TheSearchQuestionsTitleIsWhole)
{
    startAndSearch();
    ASSERT_FALSE(HasFatalFailure());
    forms::QtMessageBoxPresenter shown;
    msgbox::setPresenter(&shown);
    struct Restore {
        msgbox::ScriptedResponder* boxes;
        ~Restore() { msgbox::setPresenter(boxes); }
    } restore{&boxes};
    int needed = 0;
    int width = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->text().contains(QStringLiteral("Continue search?")))
            return;
        answer.stop();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box, testsupport::kLongWaitMs));
        // Framed once the window manager's frame stands around the whole box
        // (a frame reported before that can be a pixel wide).
        testsupport::waitUntil([&] {
            const QRect frame = box->frameGeometry();
            return frame.width() >= box->width() && frame.height() > box->height();
        });
        QFont bold = box->font();
        bold.setBold(true);
        // The title, with the window's icon and three buttons beside it,
        // each some 16 pixels and a gap.
        needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 4 * 24;
        width = box->frameGeometry().width();
        screenPicture(QStringLiteral("x_server_search_question"));
        key("n");
    });
    answer.start();
    type(QStringLiteral("Dentist"));
    key("Return");
    EXPECT_TRUE(testsupport::waitUntil([&] { return width > 0; })) << "the question did not come";
    EXPECT_GE(width, needed) << "the title bar has no room for its title";
    key("Escape");
}

} // namespace
