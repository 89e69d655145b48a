// The bar and grid controls, and a main-window-like picture with 1,000 rows.

#include "platform/adodb/recordset.h"
#include "platform/forms/bar.h"
#include "platform/forms/colors.h"
#include "platform/forms/grid.h"
#include "platform/forms/statusbar.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

#include "platform/errors/vberror.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QToolButton>
#include <QPainter>

#include <functional>
#include <optional>

using namespace forms;

namespace {

class Window : public Form {
public:
    Window() : Form(QStringLiteral("Window"))
    {
        Bar1.ToolClick = [this](Tool& t) { clicks.push_back(t.band()->Key() + u'.' + t.Key()); };
        Grid1.BeforeColEdit = [this](int16_t col, int16_t& cancel) {
            log << QStringLiteral("BeforeColEdit %1").arg(col);
            cancel = refuseEdit;
        };
        Grid1.Change = [this] { log << QStringLiteral("Change"); };
        Grid1.BeforeColUpdate = [this](int32_t row, int16_t col, const QString& old, int16_t& cancel) {
            log << QStringLiteral("BeforeColUpdate %1 %2 %3 new=%4").arg(row).arg(col).arg(old, Grid1.Value(col).toString());
            cancel = refuseUpdate;
        };
        Grid1.AfterColUpdate = [this](int16_t col) { log << QStringLiteral("AfterColUpdate %1").arg(col); };
        Grid1.AfterUpdate = [this] { log << QStringLiteral("AfterUpdate"); };
    }

    void design() override
    {
        Move(0, 0, 12000, 7500);
        Bar1.AddBand(QStringLiteral("MainMenu"), BandRole::MenuBar);
        Bar1.AddBand(QStringLiteral("EntryMenu"), BandRole::Menu);
        Bar1.AddBand(QStringLiteral("Tools"), BandRole::ToolBar);
        Tool& menu = Bar1.AddTool(1, QStringLiteral("mnuEntry"));
        menu.setCaption(QStringLiteral("&Entry"));
        menu.setSubBand(QStringLiteral("EntryMenu"));
        Bar1.Bands(QStringLiteral("MainMenu")).InsertTool(-1, menu);
        Tool& open = Bar1.AddTool(2, QStringLiteral("Open"));
        open.setCaption(QStringLiteral("&Open"));
        Tool& sep = Bar1.AddTool(3, QStringLiteral("miSeparator"));
        sep.setType(ToolTypeSeparator);
        Tool& del = Bar1.AddTool(4, QStringLiteral("Delete"));
        del.setCaption(QStringLiteral("&Delete"));
        for (const char* band : {"EntryMenu", "Tools"}) {
            Band& b = Bar1.Bands(QString::fromLatin1(band));
            b.InsertTool(-1, open);
            b.InsertTool(-1, del);
            b.InsertTool(1, sep);
        }
        QImage icon(20, 20, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setBrush(Qt::darkBlue);
        p.drawEllipse(2, 2, 16, 16);
        p.end();
        Bar1.Bands(QStringLiteral("Tools")).Tools(QStringLiteral("Open")).setPicture(0, QPixmap::fromImage(icon));
        Bar1.RecalcLayout();
        Status.AddPanel(QStringLiteral("Mobile"), 3000, QStringLiteral("No mobile"));
        Status.AddPanel(QStringLiteral("EntryCounter"), 3000);
    }

    void Form_Resize() override
    {
        const int top = Bar1.Height();
        Grid1.Move(0, top, ScaleWidth(), std::max(0, ScaleHeight() - top - Status.Height()));
        Status.Move(0, ScaleHeight() - Status.Height(), ScaleWidth(), Status.Height());
    }

    Bar Bar1{this, QStringLiteral("ActiveBar21")};
    Grid Grid1{this, QStringLiteral("GridEXCal")};
    StatusBar Status{this, QStringLiteral("StatusBar1")};
    QStringList clicks;
    QStringList log;
    int16_t refuseEdit = 0;
    int16_t refuseUpdate = 0;
};

// A row added at the end of a table `fill` made: its text and, when given,
// its PIM flag.
void addEntry(adodb::Recordset& rs, const QString& text, std::optional<bool> pim = std::nullopt)
{
    rs.AddNew();
    if (pim)
        rs.Fields(0).setValue(vb::Variant(*pim));
    rs.Fields(2).setValue(vb::Variant(text));
    rs.Update();
}

void fill(adodb::Recordset& rs, int rows)
{
    rs.Fields().Append(QStringLiteral("PIM"), adodb::adBoolean);
    rs.Fields().Append(QStringLiteral("StartDate"), adodb::adDate);
    rs.Fields().Append(QStringLiteral("Text"), adodb::adVarWChar, 255);
    rs.Open();
    for (int i = 1; i <= rows; ++i) {
        rs.AddNew();
        rs.Fields(0).setValue(vb::Variant(i % 2 == 0));
        rs.Fields(1).setValue(vb::Variant::fromDate(oledate::DateSerial(2024, 1, 1) + i));
        rs.Fields(2).setValue(vb::Variant(QStringLiteral("Entry %1 %2").arg(i).arg(i % 3 == 0 ? "meeting" : "call")));
        rs.Update();
    }
    rs.MoveFirst();
}

class BarGridTest : public testsupport::TestEnv {};

TEST_F(BarGridTest, ToolsInSeveralBandsKeepTheirOwnState)
{
    Window w;
    Band& tools = w.Bar1.Bands(QStringLiteral("Tools"));
    ASSERT_EQ(tools.ToolCount(), 3);
    EXPECT_EQ(tools.Tools(1).Key(), QStringLiteral("miSeparator")); // inserted at position 1
    EXPECT_EQ(tools.Tools(2).Key(), QStringLiteral("Delete"));
    tools.Tools(QStringLiteral("Delete")).setEnabled(false);
    EXPECT_TRUE(w.Bar1.Bands(QStringLiteral("EntryMenu")).Tools(QStringLiteral("Delete")).Enabled());
    EXPECT_FALSE(drive::clickTool(w.Bar1, QStringLiteral("Tools"), QStringLiteral("Delete")));
    EXPECT_TRUE(drive::clickTool(w.Bar1, QStringLiteral("EntryMenu"), QStringLiteral("Delete")));
    w.Bar1.Bands(QStringLiteral("EntryMenu")).Tools(QStringLiteral("Open")).setVisible(false);
    EXPECT_FALSE(drive::clickTool(w.Bar1, QStringLiteral("EntryMenu"), QStringLiteral("Open")));
    EXPECT_TRUE(drive::clickTool(w.Bar1, QStringLiteral("Tools"), QStringLiteral("Open")));
    EXPECT_EQ(w.clicks, (QStringList{QStringLiteral("EntryMenu.Delete"), QStringLiteral("Tools.Open")}));
    EXPECT_THROW(w.Bar1.Bands(QStringLiteral("Nope")), vb::Error);
    EXPECT_GT(tools.Height(), 0);
}

// The title stands at the right end of the menu bar; a new text shows at
// once, without the bands being laid out again.
TEST_F(BarGridTest, TitleShowsAtTheEndOfTheMenuBarAndFollowsANewText)
{
    Window w;
    auto title = [&w]() -> QString {
        auto* bar = w.Bar1.widget()->findChild<QMenuBar*>();
        auto* label = bar ? qobject_cast<QLabel*>(bar->cornerWidget(Qt::TopRightCorner)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    };
    ASSERT_TRUE(w.Bar1.widget());
    w.Bar1.setTitleText(QStringLiteral("Calendar"));
    w.Bar1.RecalcLayout();
    EXPECT_EQ(title(), QStringLiteral("Calendar"));
    w.Bar1.setTitleText(QStringLiteral("Contacts"));
    EXPECT_EQ(title(), QStringLiteral("Contacts"));
    EXPECT_EQ(w.Bar1.TitleText(), QStringLiteral("Contacts"));
}

TEST_F(BarGridTest, FindExaminesTheRowsAfterTheStartRowWithoutWrapping)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 6); // "Entry 3 meeting" and "Entry 6 meeting"
    w.Grid1.setDataSource(&rs);
    struct Case {
        const char* name;
        int compare;
        const char* text;
        int start, direction;
        bool found;
        int row;
    };
    const Case cases[] = {
        {"contains from 0 forward", 8, "meeting", 0, 1, true, 3},
        {"start row itself is skipped", 8, "meeting", 3, 1, true, 6},
        {"no wrap forward", 8, "meeting", 6, 1, false, 0},
        {"backward from count+1", 8, "meeting", 7, -1, true, 6},
        {"backward skips start", 8, "meeting", 6, -1, true, 3},
        {"no wrap backward", 8, "meeting", 3, -1, false, 0},
        {"equal ignores case", 0, "ENTRY 2 CALL", 0, 1, true, 2},
        {"equal needs the whole cell", 0, "Entry 2", 0, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.Grid1.setRow(1);
        int col = 3;
        EXPECT_EQ(w.Grid1.Find(col, c.compare, QString::fromLatin1(c.text), {}, c.start, c.direction), c.found);
        EXPECT_EQ(w.Grid1.Row(), c.found ? c.row : 1);
    }
}

TEST_F(BarGridTest, FormatConditionsStylesAndSortKeys)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 10);
    w.Grid1.setDataSource(&rs);
    QTableView* v = w.Grid1.view();
    FormatStyle& found = w.Grid1.AddFormatStyle(QStringLiteral("Found"));
    found.BackColor = RGB(255, 255, 0);
    w.Grid1.setCellStyle(2, 3, QStringLiteral("Found"));
    EXPECT_EQ(v->model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    FmtCondition& range = w.Grid1.AddFmtCondition(2, FmtBetween, vb::Variant::fromDate(oledate::DateSerial(2024, 1, 4)),
                                                   vb::Variant::fromDate(oledate::DateSerial(2024, 1, 5)));
    range.FormatStyle.BackColor = RGB(225, 225, 225);
    EXPECT_EQ(v->model()->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(225, 225, 225));
    EXPECT_FALSE(v->model()->index(5, 0).data(Qt::BackgroundRole).isValid());
    w.Grid1.setCellStyle(2, 3, QString());
    EXPECT_FALSE(v->model()->index(1, 2).data(Qt::BackgroundRole).isValid());

    // Sort keys order the table: the grid row stays the table's position.
    w.Grid1.ClearSortKeys();
    w.Grid1.AddSortKey(2, -1);
    w.Grid1.Refresh();
    EXPECT_EQ(w.Grid1.Columns(2).SortOrder(), -1);
    w.Grid1.setRow(1);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.Fields(2).Value().toString(), QStringLiteral("Entry 10 call"));
    EXPECT_EQ(v->model()->index(0, 2).data().toString(), QStringLiteral("Entry 10 call"));
}

// The value list names what a cell shows; a Null cell shows the entry of
// the empty value, as an empty cell does. A header shows its picture.
TEST_F(BarGridTest, ValueListCoversNullCellsAndHeadersShowTheirPictures)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 4);
    rs.setAbsolutePosition(2);
    rs.Fields(2).setValue(vb::Variant::null());
    rs.Update();
    rs.setAbsolutePosition(3);
    rs.Fields(2).setValue(vb::Variant(QString()));
    rs.Update();
    w.Grid1.setDataSource(&rs);
    QPixmap memo(16, 16);
    memo.fill(Qt::red);
    QPixmap flag(16, 16);
    flag.fill(Qt::blue);
    w.Grid1.Columns(3).AddValueListItem(vb::Variant(QStringLiteral("Entry 1 call")), QStringLiteral("First"));
    w.Grid1.Columns(3).AddValueListItem(vb::Variant(QString()), QStringLiteral("Memo"), memo);
    w.Grid1.Columns(1).setHeaderPicture(flag);
    QAbstractItemModel* m = w.Grid1.view()->model();
    const struct {
        int row;
        const char* shown;
        bool picture;
    } cases[] = {{1, "First", false}, {2, "Memo", true}, {3, "Memo", true}, {4, "Entry 4 call", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QModelIndex cell = m->index(c.row - 1, 2);
        EXPECT_EQ(cell.data().toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(cell.data(Qt::DecorationRole).isValid(), c.picture);
        if (c.picture) {
            EXPECT_EQ(cell.data(Qt::DecorationRole).value<QPixmap>().toImage(), memo.toImage());
        }
    }
    // The search sees what is shown; an edit starts from the stored value.
    int col = 3;
    EXPECT_TRUE(w.Grid1.Find(col, 0, QStringLiteral("memo"), {}, 0, 1));
    EXPECT_EQ(w.Grid1.Row(), 2);
    ASSERT_TRUE(w.Grid1.BeginEdit(3));
    EXPECT_EQ(w.Grid1.Value(3).toString(), QString());
    w.Grid1.CancelEdit();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().toImage(), flag.toImage());
    EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());
}

// The record navigator names the current row and the count and follows
// both; its buttons move the current row. Each card is headed by the
// prefix and the value of the card-caption column.
TEST_F(BarGridTest, RecordNavigatorAndCardCaptions)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 5);
    w.Grid1.setDataSource(&rs);
    EXPECT_EQ(w.Grid1.NavigatorText(), QString()); // no words: no navigator
    w.Grid1.setRecordNavigatorString(QStringLiteral("Calendar entry:|from"));
    w.Grid1.setRow(2);
    EXPECT_EQ(w.Grid1.NavigatorText(), QStringLiteral("Calendar entry: 2 from 5"));
    addEntry(rs, QStringLiteral("Entry new"));
    EXPECT_EQ(w.Grid1.NavigatorText(), QStringLiteral("Calendar entry: 6 from 6"));
    w.Grid1.setRecordNavigatorString(QStringLiteral("Eintrag:|von"));
    EXPECT_EQ(w.Grid1.NavigatorText(), QStringLiteral("Eintrag: 6 von 6"));

    w.Show();
    QList<QToolButton*> buttons = w.Grid1.view()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 4);
    const struct {
        int button;
        int row;
    } moves[] = {{0, 1}, {2, 2}, {3, 6}, {1, 5}, {2, 6}};
    for (const auto& mv : moves) {
        buttons[mv.button]->click();
        EXPECT_EQ(w.Grid1.Row(), mv.row) << "button " << mv.button;
    }

    EXPECT_EQ(w.Grid1.CardCaptionText(1), QString());
    w.Grid1.setCardCaptionPrefix(QStringLiteral("Subject:"));
    EXPECT_EQ(w.Grid1.CardCaptionText(1), QStringLiteral("Subject:"));
    w.Grid1.Columns(3).setCardCaption(true);
    EXPECT_EQ(w.Grid1.CardCaptionText(1), QStringLiteral("Subject: Entry 1 call"));
    w.Grid1.setView(1);
    drive::grabWindow(w, QStringLiteral("Grid_Cards_With_Navigator"));

    // Words taken away take the navigator away, and given again bring it back.
    QWidget* navigator = buttons[0]->parentWidget();
    EXPECT_TRUE(navigator->isVisible());
    w.Grid1.setRecordNavigatorString(QString());
    EXPECT_FALSE(navigator->isVisible());
    w.Grid1.setRecordNavigatorString(QStringLiteral("Entry:|of"));
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_EQ(w.Grid1.NavigatorText(), QStringLiteral("Entry: 6 of 6"));
}

TEST_F(BarGridTest, EditCycleRaisesItsEventsInOrder)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 3);
    w.Grid1.setDataSource(&rs);
    EXPECT_TRUE(drive::editCell(w.Grid1, 2, 3, QStringLiteral("changed")));
    EXPECT_EQ(w.log, (QStringList{QStringLiteral("BeforeColEdit 3"), QStringLiteral("Change"),
                                  QStringLiteral("BeforeColUpdate 2 3 Entry 2 call new=changed"),
                                  QStringLiteral("AfterColUpdate 3"), QStringLiteral("AfterUpdate")}));
    rs.setAbsolutePosition(2);
    EXPECT_EQ(rs.Fields(2).Value().toString(), QStringLiteral("changed"));

    w.log.clear();
    w.refuseEdit = -1;
    EXPECT_FALSE(drive::editCell(w.Grid1, 1, 3, QStringLiteral("x")));
    EXPECT_EQ(w.log, QStringList{QStringLiteral("BeforeColEdit 3")});

    w.log.clear();
    w.refuseEdit = 0;
    w.refuseUpdate = -1;
    EXPECT_FALSE(drive::editCell(w.Grid1, 1, 3, QStringLiteral("x")));
    rs.setAbsolutePosition(1);
    EXPECT_EQ(rs.Fields(2).Value().toString(), QStringLiteral("Entry 1 call"));
}

// CommitEdit stores the text of an open cell editor and closes it, but
// leaves the row open: its write-back comes when the row is committed.
TEST_F(BarGridTest, CommitEditStoresTheCellAndLeavesTheRowOpen)
{
    adodb::Recordset rs;
    Window w;
    fill(rs, 3);
    w.Grid1.setDataSource(&rs);
    w.Show();
    QTableView* view = w.Grid1.view();
    const QModelIndex cell = view->model()->index(1, 2);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    emit editor->textEdited(editor->text());
    w.log.clear();
    w.Grid1.CommitEdit();
    EXPECT_EQ(w.log, (QStringList{QStringLiteral("BeforeColUpdate 2 3 Entry 2 call new=typed"),
                                  QStringLiteral("AfterColUpdate 3")}));
    EXPECT_EQ(view->indexWidget(cell), nullptr);
    EXPECT_FALSE(w.Grid1.EditMode());
    EXPECT_EQ(rs.Fields(2).Value().toString(), QStringLiteral("typed"));
    w.Grid1.CommitEdit(); // nothing pending: nothing happens
    w.Grid1.Update();
    EXPECT_EQ(w.log.back(), QStringLiteral("AfterUpdate"));
    EXPECT_EQ(w.log.size(), 3);
}

TEST_F(BarGridTest, DrawingAndReadingLeaveTheTableAndItsPendingEditAlone)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 200);
    w.Grid1.setDataSource(&rs);
    w.Show();
    rs.setAbsolutePosition(4);
    rs.Fields(2).setValue(vb::Variant(QStringLiteral("being edited")));
    ASSERT_EQ(rs.EditMode(), adodb::adEditInProgress);

    QTableView* v = w.Grid1.view();
    w.Grid1.MakeRowVisible(150);
    v->viewport()->repaint();
    forms::DoEvents();
    drive::grabWindow(w, QStringLiteral("BarGridTest_DrawingAndReadingLeaveTheTableAndItsPendingEditAlone"));
    for (int r = 0; r < v->model()->rowCount(); ++r)
        (void)v->model()->index(r, 2).data();
    int col = 3;
    EXPECT_FALSE(w.Grid1.Find(col, 0, QStringLiteral("no such entry"), {}, 0, 1));

    EXPECT_EQ(rs.AbsolutePosition(), 4);
    EXPECT_EQ(v->currentIndex().row(), 3); // the row pointer follows the table...
    EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->model()->index(149, 2)))); // ...not the scrolling
    EXPECT_EQ(rs.EditMode(), adodb::adEditInProgress);
    EXPECT_EQ(rs.Fields(2).Value().toString(), QStringLiteral("being edited"));
    // The row being edited shows its pending value, the others their own.
    EXPECT_EQ(v->model()->index(3, 2).data().toString(), QStringLiteral("being edited"));
    EXPECT_EQ(v->model()->index(149, 2).data().toString(), QStringLiteral("Entry 150 meeting"));
    rs.CancelUpdate();
    EXPECT_EQ(v->model()->index(3, 2).data().toString(), QStringLiteral("Entry 4 call"));

    // A cell style stays with its row when a row before it goes, and goes with its row.
    w.Grid1.setCellStyle(5, 3, QStringLiteral("Found"));
    rs.setAbsolutePosition(2);
    rs.Delete();
    EXPECT_EQ(w.Grid1.CellStyle(4, 3), QStringLiteral("Found"));
    EXPECT_EQ(w.Grid1.CellStyle(5, 3), QString());
    rs.setAbsolutePosition(4);
    rs.Delete();
    EXPECT_EQ(w.Grid1.CellStyle(4, 3), QString());
}

// A walk that deletes rows visits every row although the grid shows them:
// the row pointer the view moves past a deleted row does not move the
// table. Emptying the table at once tells the grid once, and the grid then
// shows what the walk leaves.
TEST_F(BarGridTest, DeletingRowsWithTheGridShowingThemVisitsEveryRow)
{
    struct Case {
        const char* name;
        int pointer; // the view's row when the walk starts
        std::function<void(adodb::Recordset&)> empty;
        QStringList left;
        int resets; // of the view's model, -1: not counted
    };
    const auto walkDeletingOddRows = [](adodb::Recordset& rs) {
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            if (!rs.Fields(0).Value().toBool())
                rs.Delete();
    };
    const QStringList even = {"Entry 2 call", "Entry 4 call", "Entry 6 meeting", "Entry 8 call"};
    const Case cases[] = {
        {"odd rows, pointer on the first", 1, walkDeletingOddRows, even, -1},
        {"odd rows, pointer on the last", 8, walkDeletingOddRows, even, -1},
        {"every row, first and next", 1,
         [](adodb::Recordset& rs) {
             rs.MoveFirst();
             while (!rs.isEOF()) {
                 rs.MoveFirst();
                 rs.Delete();
                 rs.MoveNext();
             }
         },
         {}, -1},
        {"every row at once", 4, [](adodb::Recordset& rs) { rs.DeleteAll(); }, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adodb::Recordset rs; // outlives the grid bound to it
        Window w;
        fill(rs, 8);
        w.Grid1.setDataSource(&rs);
        w.Show();
        w.Grid1.setRow(c.pointer);
        forms::DoEvents();
        QTableView* v = w.Grid1.view();
        ASSERT_EQ(v->currentIndex().row(), c.pointer - 1);
        int removals = 0, resets = 0;
        QObject::connect(v->model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
        QObject::connect(v->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });

        c.empty(rs);
        QStringList left;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            left << rs.Fields(2).Value().toString();
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(w.Grid1.RowCount(), left.size());
        EXPECT_EQ(v->model()->rowCount(), left.size());
        for (int r = 0; r < int(left.size()); ++r)
            EXPECT_EQ(v->model()->index(r, 2).data().toString(), left[r]);
        if (c.resets >= 0) {
            // One reset, not one notification per row.
            EXPECT_EQ(resets, c.resets);
            EXPECT_EQ(removals, 0);
        }
        v->viewport()->repaint();
        forms::DoEvents();
        // The emptied table takes new rows: the grid counts them at once and
        // shows them when it draws.
        addEntry(rs, QStringLiteral("after"));
        EXPECT_EQ(w.Grid1.RowCount(), left.size() + 1);
        forms::DoEvents();
        EXPECT_EQ(v->model()->rowCount(), left.size() + 1);
        EXPECT_EQ(v->model()->index(int(left.size()), 2).data().toString(), QStringLiteral("after"));
    }
}

// A long run that fills a shown grid's table tells the view once, when it
// next draws: one insertion for the rows added at the end and one notice for
// the rows changed, whatever else happened to the table in between; the
// grid's own calls see every row at once.
TEST_F(BarGridTest, RowsAddedAndChangedInARunReachTheViewInOneNotice)
{
    struct Case {
        const char* name;
        std::function<void(adodb::Recordset&, Grid&)> between; // before the view draws
        QStringList texts;                                     // the rows the view then shows
    };
    const auto entries = [](int from, int to) {
        QStringList t;
        for (int i = from; i <= to; ++i)
            t << QStringLiteral("Entry %1 %2").arg(i).arg(i % 3 == 0 ? "meeting" : "call");
        return t;
    };
    const auto deleteRow = [](adodb::Recordset& rs, int position) {
        rs.setAbsolutePosition(position);
        rs.Delete();
    };
    const Case cases[] = {
        {"added only", [](adodb::Recordset&, Grid&) {}, entries(1, 500)},
        {"the first row changed",
         [](adodb::Recordset& rs, Grid&) {
             rs.MoveFirst();
             rs.Fields(2).setValue(vb::Variant(QStringLiteral("changed")));
             rs.Update();
         },
         QStringList{QStringLiteral("changed")} + entries(2, 500)},
        {"a row the view knows deleted", [&](adodb::Recordset& rs, Grid&) { deleteRow(rs, 2); },
         entries(1, 1) + entries(3, 500)},
        {"a new row deleted", [&](adodb::Recordset& rs, Grid&) { deleteRow(rs, 300); },
         entries(1, 299) + entries(301, 500)},
        {"the grid's pointer put on a new row",
         [](adodb::Recordset&, Grid& g) {
             g.setRow(400);
             EXPECT_EQ(g.view()->currentIndex().row(), 399);
         },
         entries(1, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adodb::Recordset rs;
        Window w;
        fill(rs, 1);
        w.Grid1.setDataSource(&rs);
        w.Show();
        forms::DoEvents();
        QTableView* v = w.Grid1.view();
        int insertions = 0, changes = 0;
        QObject::connect(v->model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
        QObject::connect(v->model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
        for (int i = 2; i <= 500; ++i)
            addEntry(rs, QStringLiteral("Entry %1 %2").arg(i).arg(i % 3 == 0 ? "meeting" : "call"), i % 2 == 0);
        EXPECT_EQ(w.Grid1.RowCount(), 500);
        c.between(rs, w.Grid1);
        forms::DoEvents();
        EXPECT_LE(insertions, 1);
        EXPECT_LE(changes, 1);
        ASSERT_EQ(v->model()->rowCount(), c.texts.size());
        for (int r = 0; r < int(c.texts.size()); ++r)
            ASSERT_EQ(v->model()->index(r, 2).data().toString(), c.texts[r]) << "row " << r;
    }
}

// Rows added through event passes to the table of a grid whose window is
// hidden are all in its view once it is shown, or looked at, or put on one
// of them: the table's row is current and in sight, the last row reachable.
TEST_F(BarGridTest, RowsAddedWhileTheWindowIsHiddenAreInTheViewWhenSeen)
{
    struct Case {
        const char* name;
        std::function<void(Grid&)> hidden; // after the rows came, before the window shows
        int row;                           // the table's row then
    };
    const Case cases[] = {
        {"first seen as the window shows", [](Grid&) {}, 1},
        {"the view looked at", [](Grid& g) { EXPECT_EQ(g.view()->model()->rowCount(), 500); }, 1},
        {"the grid put on a new row", [](Grid& g) { g.setRow(450); }, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adodb::Recordset rs;
        Window w;
        fill(rs, 1);
        w.Grid1.setDataSource(&rs);
        QTableView* v = w.Grid1.view();
        forms::DoEvents();
        for (int i = 2; i <= 500; ++i) {
            addEntry(rs, QStringLiteral("Entry %1").arg(i));
            if (i % 50 == 0)
                forms::DoEvents();
        }
        rs.MoveFirst();
        c.hidden(w.Grid1);
        w.Show();
        forms::DoEvents();
        ASSERT_EQ(v->model()->rowCount(), 500);
        EXPECT_EQ(v->model()->index(499, 2).data().toString(), QStringLiteral("Entry 500"));
        EXPECT_EQ(w.Grid1.Row(), c.row);
        EXPECT_EQ(v->currentIndex().row(), c.row - 1);
        EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->currentIndex())));
        v->scrollTo(v->model()->index(499, 2));
        EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->model()->index(499, 2))));
    }
}

TEST_F(BarGridTest, TableDestroyedWhileBoundLeavesAnEmptyGrid)
{
    Window w;
    auto rs = std::make_unique<adodb::Recordset>();
    fill(*rs, 20);
    w.Grid1.setDataSource(rs.get());
    w.Show();
    ASSERT_EQ(w.Grid1.view()->model()->rowCount(), 20);
    rs.reset();
    EXPECT_EQ(w.Grid1.DataSource(), nullptr);
    EXPECT_EQ(w.Grid1.view()->model()->rowCount(), 0);
    w.Grid1.view()->viewport()->repaint();
    forms::DoEvents();
}

TEST_F(BarGridTest, WindowWithBarStatusBarAndAThousandRows)
{
    adodb::Recordset rs; // outlives the grid bound to it
    Window w;
    fill(rs, 1000);
    w.Grid1.setDataSource(&rs);
    w.Grid1.Columns(3).setWidth(3000);
    w.Grid1.Columns(2).setWidth(1500);
    w.Status.Panels(QStringLiteral("EntryCounter")).setText(QStringLiteral("1000 entries"));
    w.setCaption(QStringLiteral("Pelmora"));
    w.Show();
    forms::DoEvents();
    EXPECT_EQ(w.Grid1.RowCount(), 1000);
    EXPECT_TRUE(w.Status.Visible());
    EXPECT_EQ(w.Status.Top() + w.Status.Height(), w.ScaleHeight());
    // Rows added later show up at once.
    addEntry(rs, QStringLiteral("late"));
    EXPECT_EQ(w.Grid1.RowCount(), 1001);
    const QString path = drive::grabWindow(w, QStringLiteral("BarGridTest_WindowWithBarStatusBarAndAThousandRows"));
    EXPECT_FALSE(QImage(path).isNull());
}

// A panel's picture comes and goes beside its text; the text stays.
TEST_F(BarGridTest, StatusPanelKeepsItsTextWithAndWithoutAPicture)
{
    Window w;
    w.Show();
    StatusBar::Panel& panel = w.Status.Panels(QStringLiteral("EntryCounter"));
    panel.setText(QStringLiteral("Orvanta M62"));
    QPixmap phone(16, 16);
    phone.fill(Qt::blue);
    for (const QPixmap& picture : {QPixmap(), phone, QPixmap()}) {
        panel.setPicture(picture);
        EXPECT_EQ(panel.Text(), QStringLiteral("Orvanta M62"));
        EXPECT_EQ(panel.Picture().isNull(), picture.isNull());
    }
}

} // namespace
