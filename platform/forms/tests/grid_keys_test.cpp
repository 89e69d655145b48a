// Editing grid cells by keyboard and mouse, as a person does: real clicks on
// the cells and real key presses through the window system, the edit cycle
// seen from the grid's events and the table.

#include "platform/adodb/recordset.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <memory>

using namespace forms;

namespace {

class KeysWindow : public Form {
public:
    KeysWindow() : Form(QStringLiteral("KeysWindow"))
    {
        Grid1.BeforeColEdit = [this](int16_t col, int16_t& cancel) {
            log << QStringLiteral("BeforeColEdit %1").arg(col);
            cancel = refuseEdit;
        };
        Grid1.BeforeColUpdate = [this](int32_t row, int16_t col, const QString& old, int16_t&) {
            log << QStringLiteral("BeforeColUpdate %1 %2 %3 new=%4").arg(row).arg(col).arg(old, Grid1.Value(col).toString());
        };
        Grid1.AfterUpdate = [this] { log << QStringLiteral("AfterUpdate %1").arg(table->AbsolutePosition()); };
    }
    void design() override
    {
        Move(600, 600, 9000, 7000);
        Grid1.Move(0, 0, 8800, 5600);
        Text1.Move(0, 5700, 3000, 300);
    }

    Grid Grid1{this, QStringLiteral("Grid1")};
    TextBox Text1{this, QStringLiteral("Text1")};
    adodb::Recordset* table = nullptr;
    QStringList log;
    int16_t refuseEdit = 0;
};

class GridKeysTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        rs.Fields().Append(QStringLiteral("Name"), adodb::adVarWChar, 64);
        rs.Fields().Append(QStringLiteral("City"), adodb::adVarWChar, 64);
        rs.Open();
        for (int i = 1; i <= 8; ++i) {
            rs.AddNew();
            rs.Fields(0).setValue(vb::Variant(QStringLiteral("Name %1").arg(i)));
            rs.Fields(1).setValue(vb::Variant(QStringLiteral("City %1").arg(i)));
            rs.Update();
        }
        rs.MoveFirst();
        w.table = &rs;
        w.Grid1.setDataSource(&rs);
        w.Show();
        w.window()->activateWindow();
    }
    void TearDown() override
    {
        w.Unload();
        TestEnv::TearDown();
    }
    QString cell(int row, int col)
    {
        return rs.valueAt(row, col - 1).toString();
    }
    // An open cell editor has the focus inside the grid's view.
    bool editing()
    {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && w.Grid1.view()->isAncestorOf(editor);
    }
    QString editorText()
    {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor ? editor->text() : QStringLiteral("<no editor>");
    }

    adodb::Recordset rs; // outlives the window's grid
    KeysWindow w;
};

// What a key does to the selected cell: a letter replaces its text, F2
// opens it with its text, and the row stays the one the user chose.
TEST_F(GridKeysTest, ALetterOrF2StartsTheEditOfTheSelectedCellInItsRow)
{
    struct Case {
        const char* name;
        Qt::Key key;
        const char* typed;
        const char* expected;
    } const cases[] = {
        {"a letter replaces the text", Qt::Key_unknown, "Zoe", "Zoe"},
        {"F2 keeps the text and the caret goes on typing at its end", Qt::Key_F2, "!", "City 3!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.log.clear();
        ASSERT_TRUE(drive::clickCell(w.Grid1, 3, 2));
        EXPECT_EQ(w.Grid1.Row(), 3);
        EXPECT_FALSE(editing());
        if (c.key != Qt::Key_unknown) {
            drive::typeKey(w, c.key);
            ASSERT_TRUE(editing());
            EXPECT_EQ(editorText(), QStringLiteral("City 3"));
            drive::typeKey(w, Qt::Key_End);
        }
        drive::typeText(w, QString::fromUtf8(c.typed));
        ASSERT_TRUE(editing());
        EXPECT_EQ(w.Grid1.Row(), 3);
        EXPECT_EQ(editorText(), QString::fromUtf8(c.expected));
        drive::typeKey(w, Qt::Key_Return);
        EXPECT_FALSE(editing());
        EXPECT_EQ(cell(3, 2), QString::fromUtf8(c.expected));
        EXPECT_EQ(w.log.value(0), QStringLiteral("BeforeColEdit 2"));
        EXPECT_EQ(w.log.value(1), QStringLiteral("BeforeColUpdate 3 2 City 3 new=%1").arg(QString::fromUtf8(c.expected)));
        // Leaving the row by the keyboard commits it.
        drive::typeKey(w, Qt::Key_Down);
        EXPECT_EQ(w.Grid1.Row(), 4);
        EXPECT_TRUE(w.log.contains(QStringLiteral("AfterUpdate 3"))) << w.log.join(u'|').toStdString();
        rs.setAbsolutePosition(3);
        rs.Fields(1).setValue(vb::Variant(QStringLiteral("City 3")));
        rs.Update();
    }
}

TEST_F(GridKeysTest, EscapeKeepsTheOldTextAndARefusedEditNeverOpens)
{
    ASSERT_TRUE(drive::clickCell(w.Grid1, 5, 1));
    drive::typeText(w, QStringLiteral("xyz"));
    ASSERT_TRUE(editing());
    drive::typeKey(w, Qt::Key_Escape);
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(5, 1), QStringLiteral("Name 5"));
    EXPECT_EQ(w.Grid1.Row(), 5);

    w.refuseEdit = -1;
    w.log.clear();
    drive::typeText(w, QStringLiteral("q"));
    EXPECT_FALSE(editing());
    EXPECT_EQ(w.log, QStringList{QStringLiteral("BeforeColEdit 1")});
    EXPECT_EQ(cell(5, 1), QStringLiteral("Name 5"));
    EXPECT_EQ(w.Grid1.Row(), 5);
}

// The mouse: a click chooses the row and column, a double click opens the
// cell; the arrow keys move from there.
TEST_F(GridKeysTest, ClicksAndArrowsChooseTheCellThatTheKeysEdit)
{
    ASSERT_TRUE(drive::clickCell(w.Grid1, 6, 2));
    drive::typeKey(w, Qt::Key_Up);
    drive::typeKey(w, Qt::Key_Left);
    EXPECT_EQ(w.Grid1.Row(), 5);
    EXPECT_EQ(w.Grid1.Col(), 1);
    drive::typeText(w, QStringLiteral("N"));
    drive::typeKey(w, Qt::Key_Tab);
    EXPECT_EQ(cell(5, 1), QStringLiteral("N"));

    ASSERT_TRUE(drive::doubleClickCell(w.Grid1, 7, 2));
    ASSERT_TRUE(editing());
    EXPECT_EQ(w.Grid1.Row(), 7);
    EXPECT_EQ(editorText(), QStringLiteral("City 7"));
    drive::typeKey(w, Qt::Key_Escape);
    drive::grabWindow(w, QStringLiteral("GridKeysTest_ClicksAndArrowsChooseTheCellThatTheKeysEdit"));
}

// Into its cell editor and back the focus stays inside the grid: a window
// that commits and re-reads its grid when the grid loses the focus (as the
// main window does) keeps the edit, and hears of one loss when the focus
// goes to another control. A click on the selected cell opens it too.
TEST_F(GridKeysTest, TheCellEditorKeepsTheFocusInsideTheGrid)
{
    int lost = 0;
    int got = 0;
    w.Grid1.LostFocus = [&] {
        ++lost;
        w.Grid1.Update();
        w.Grid1.Refetch();
    };
    w.Grid1.GotFocus = [&] { ++got; };
    ASSERT_TRUE(drive::clickCell(w.Grid1, 2, 1));
    const int gotByClick = got;
    EXPECT_GE(gotByClick, 1);
    drive::typeKey(w, Qt::Key_F2);
    ASSERT_TRUE(editing());
    // F2 goes on at the text's end.
    drive::typeText(w, QStringLiteral("x"));
    EXPECT_EQ(editorText(), QStringLiteral("Name 2x"));
    drive::typeKey(w, Qt::Key_Return);
    EXPECT_FALSE(editing());
    EXPECT_EQ(cell(2, 1), QStringLiteral("Name 2x"));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(got, gotByClick);

    // A click on the selected cell opens it once the double-click time has
    // passed without a second click.
    ASSERT_TRUE(drive::clickCell(w.Grid1, 2, 1));
    testsupport::letTimersRun(QApplication::doubleClickInterval());
    ASSERT_TRUE(editing()) << "a click on the selected cell opens it";
    // The caret at the text's end, as after F2.
    drive::typeText(w, QStringLiteral("Y"));
    drive::typeKey(w, Qt::Key_Tab);
    EXPECT_EQ(cell(2, 1), QStringLiteral("Name 2xY"));
    if (editing())
        drive::typeKey(w, Qt::Key_Escape);
    EXPECT_EQ(lost, 0);

    w.Text1.SetFocus();
    EXPECT_TRUE(testsupport::waitUntil([&] { return lost > 0; })) << "the grid never lost the focus";
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(w.log.count(QStringLiteral("AfterUpdate 2")), 1) << w.log.join(u'|').toStdString();
}

// A window closed and gone before the event loop runs again, with rows
// added and changed that its grid has not shown yet: nothing of the grid is
// reached after it is gone (the sanitizers see any such read).
class GridGoneTest : public testsupport::TestEnv {};

TEST_F(GridGoneTest, ChangesNotYetShownDieWithTheWindow)
{
    adodb::Recordset rs;
    rs.Fields().Append(QStringLiteral("Name"), adodb::adVarWChar, 64);
    rs.Open();
    rs.AddNew();
    rs.Fields(0).setValue(vb::Variant(QStringLiteral("first")));
    rs.Update();
    auto w = std::make_unique<KeysWindow>();
    w->Grid1.setDataSource(&rs);
    w->Show();
    forms::DoEvents();
    rs.AddNew();
    rs.Fields(0).setValue(vb::Variant(QStringLiteral("second")));
    rs.Update();
    rs.MoveFirst();
    rs.Fields(0).setValue(vb::Variant(QStringLiteral("changed")));
    rs.Update();
    w->Unload();
    w.reset();
    forms::DoEvents();
    EXPECT_EQ(rs.RecordCount(), 2);
}

// The view outlives its window's grid until the event loop deletes it:
// asked then (painted, its headers read) it shows nothing and reads nothing
// of the gone grid.
TEST_F(GridGoneTest, AViewLeftBehindShowsNothingOfTheGoneGrid)
{
    adodb::Recordset rs;
    rs.Fields().Append(QStringLiteral("Name"), adodb::adVarWChar, 64);
    rs.Open();
    for (const char* name : {"first", "second"}) {
        rs.AddNew();
        rs.Fields(0).setValue(vb::Variant(QString::fromLatin1(name)));
        rs.Update();
    }
    auto w = std::make_unique<KeysWindow>();
    w->Grid1.setDataSource(&rs);
    w->Show();
    forms::DoEvents();
    const QPointer<QTableView> view = w->Grid1.view();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->model()->rowCount(), 2);
    w->Unload();
    w.reset();
    ASSERT_TRUE(view) << "the view goes with the event loop";
    const QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal).isValid());
    view->grab();
    forms::DoEvents();
    EXPECT_FALSE(view);
}

} // namespace
