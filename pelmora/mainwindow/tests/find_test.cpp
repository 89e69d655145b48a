// The grid search: the column search's order of rows, its questions and
// closing message, the dialog's lists and history, and the all-columns search.

#include "search_sort_fixture.h"
#include "pelmora/smallwindows/find.h"
#include "platform/forms/testing/driver.h"

#include <vector>

using searchsort_test::GridWindowsTest;

namespace {

// The calendar grid column that most of these searches look through; the closing message names it
// as Subject.
constexpr int Subject = 7;

// Answers the script's boxes and notes, at each question, which row was
// current and how its searched cell was styled.
class WatchingResponder : public msgbox::Presenter {
public:
    // Keeps references only, so the inner presenter and the grid have to outlive it. Whoever
    // installs it has to put the former presenter back before it goes out of scope.
    WatchingResponder(msgbox::Presenter& inner, forms::Grid& grid, int column)
        : m_inner(inner), m_grid(grid), m_column(column)
    {
    }
    // Row and style are noted before the question is passed on, because the search goes on as soon
    // as it has its answer and both may change then.
    int present(const msgbox::Request& r) override
    {
        if (r.prompt == QLatin1String("Continue search?")) {
            const int row = m_grid.Row();
            asked.push_back(row);
            styles << m_grid.CellStyle(row, m_column);
        } else {
            // Every other prompt is taken for a closing message, so an unexpected box ends up in
            // this list and fails the tests that compare it.
            closing << r.prompt;
        }
        return m_inner.present(r);
    }
    std::vector<int> asked;
    QStringList styles;
    QStringList closing;

private:
    msgbox::Presenter& m_inner;
    forms::Grid& m_grid;
    int m_column;
};

class FindTest : public GridWindowsTest {
protected:
    // Find is a single shared instance, so a dialog left open would reach the next test. It is
    // unloaded while the fixture's grids still exist, before the base class clears up.
    void TearDown() override
    {
        if (Find::instance().isLoaded())
            Find::instance().Unload();
        GridWindowsTest::TearDown();
    }
    static Find& w() { return Find::instance(); }
    // Builds the whole closing text. The column line is left out when column is empty, as in the
    // search through all columns, which gives three lines instead of four.
    static QString noHit(const QString& searchText, const QString& column, const char* last)
    {
        QString p = QStringLiteral("Search text:\"") + searchText + QStringLiteral("\"\r\n");
        if (!column.isEmpty())
            p += QStringLiteral("Search in column") + column + QStringLiteral("finished.\r\n");
        return p + QStringLiteral("All entries have been searched!\r\n") + QString::fromUtf8(last);
    }
};

// The ending when the search met no hit at all; the next one belongs to a search that had hits and
// was continued past the last of them.
const char* const NoEntry = "Pelmora could not find an entry!";
const char* const NoOther = "Pelmora could not find other entries!";

TEST_F(FindTest, ColumnSearchVisitsTheRowsInTheOrderOfDirectionAndStart)
{
    // Rows:           1        2       3            4        5
    addCalendarRows({"alpha", "beta", "alpha two", "gamma", "alpha three"});
    // One search with its script. Direction is 1 for forwards and -1 for backwards, and start is
    // the row to begin with. Compare 8 finds the text anywhere in the cell, while 0 wants the
    // whole cell: "alpha" hits rows 1, 3 and 5 with 8, but only row 1 with 0.
    struct Case {
        const char* name;
        const char* text;
        int direction;
        int start;
        int compare;
        std::vector<int> answers; // to each "Continue search?"
        std::vector<int> asked;   // the rows asked about
        int rowAfter;
        const char* closing;      // nullptr: no closing message
    };
    const int Y = msgbox::vbYes, N = msgbox::vbNo;
    // Backwards from row 4 the search examines 4, 3, 2 and 1 and asks at 3 and 1. Backwards from
    // row 1 is the exception: it starts at the last row, so all five are examined. rowAfter is the
    // last hit, or 2, the row set before the search, when there was none.
    const Case cases[] = {
        {"forward from the first row", "alpha", 1, 1, 8, {Y, Y, Y}, {1, 3, 5}, 5, NoOther},
        {"No stops at the hit", "alpha", 1, 1, 8, {Y, N}, {1, 3}, 3, nullptr},
        {"forward from row 4 never looks back", "alpha", 1, 4, 8, {Y}, {5}, 5, NoOther},
        {"forward examines the start row itself", "beta", 1, 2, 8, {N}, {2}, 2, nullptr},
        {"forward from row 3 without a hit", "beta", 1, 3, 8, {}, {}, 2, NoEntry},
        {"backward from the first row starts at the last", "alpha", -1, 1, 8, {Y, Y, Y}, {5, 3, 1}, 1, NoOther},
        {"backward from the last row examines it first", "alpha", -1, 5, 8, {Y, Y, Y}, {5, 3, 1}, 1, NoOther},
        {"backward from a middle row", "alpha", -1, 4, 8, {Y, Y}, {3, 1}, 1, NoOther},
        {"backward from row 2 without a hit", "gamma", -1, 2, 8, {}, {}, 2, NoEntry},
        {"whole field", "alpha", 1, 1, 0, {Y}, {1}, 1, NoOther},
        {"letter case is not asked for", "ALPHA THREE", 1, 1, 0, {N}, {5}, 5, nullptr},
        {"nothing anywhere", "zeta", 1, 1, 8, {}, {}, 2, NoEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cal().setRow(2); // current before the search
        // Made anew for each case, so its lists start empty.
        WatchingResponder watch(boxes, cal(), Subject);
        msgbox::setPresenter(&watch);
        // The answers are queued in the order the questions are expected, and the closing message
        // comes after them.
        for (int a : c.answers)
            expectBox(QStringLiteral("Continue search?"), a);
        if (c.closing)
            expectBox(QString::fromUtf8(c.closing));
        Find::GridexFindInCol(*prog().CalendarGridRecordset, QString::fromUtf8(c.text), Subject, c.compare,
                              c.direction, c.start);
        // Put back before watch ends with this pass; otherwise the next box would go to a
        // destroyed object.
        msgbox::setPresenter(&boxes);
        EXPECT_EQ(watch.asked, c.asked);
        // The hit is marked while the question stands. The loop over all five rows further down
        // then shows that no mark is left behind.
        for (const QString& style : watch.styles)
            EXPECT_EQ(style, QStringLiteral("Found"));
        EXPECT_EQ(cal().Row(), c.rowAfter);
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(cal().CellStyle(r, Subject), QString()) << r;
        if (c.closing) {
            // Asserted because the next line reads the first element.
            ASSERT_EQ(watch.closing.size(), 1);
            EXPECT_EQ(watch.closing[0], noHit(QString::fromUtf8(c.text), QStringLiteral("Subject"), c.closing));
        } else {
            EXPECT_TRUE(watch.closing.isEmpty());
        }
        // No scripted box may be left over, which would mean that the search asked fewer questions
        // than expected.
        EXPECT_EQ(boxes.pending(), 0u);
    }
}

TEST_F(FindTest, NoHitMessageHasFourLinesAndItsTitleAndIcon)
{
    addCalendarRows({"one", "two"});
    // A part of the prompt is enough for the script; the full text is compared line by line below.
    expectBox(QStringLiteral("abc"));
    Find::GridexFindInCol(*prog().CalendarGridRecordset, QStringLiteral("abc"), Subject, 8, 1, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const msgbox::Request& box = boxes.shown()[0];
    EXPECT_EQ(box.prompt.split(QStringLiteral("\r\n")),
              QStringList({"Search text:\"abc\"", "Search in columnSubjectfinished.",
                           "All entries have been searched!", "Pelmora could not find an entry!"}));
    EXPECT_EQ(box.title, QStringLiteral("Pelmora search"));
    EXPECT_EQ(box.icon(), msgbox::vbInformation);
    EXPECT_EQ(box.buttons(), msgbox::vbOKOnly);
}

// With a single row the first row is also the last, so the backward search that starts at the end
// has to find it just like the forward one. The answer No ends each search at the hit.
TEST_F(FindTest, OneRowGridIsFoundBackwardsAndForwards)
{
    addCalendarRows({"solo"});
    for (int direction : {1, -1}) {
        expectBox(QStringLiteral("Continue search?"), msgbox::vbNo);
        Find::GridexFindInCol(*prog().CalendarGridRecordset, QStringLiteral("solo"), Subject, 8, direction, 1);
        EXPECT_EQ(cal().Row(), 1);
    }
}

TEST_F(FindTest, EmptyTextDoesNothingAndATableWithoutCurrentRowIsReported)
{
    addCalendarRows({"one"});
    // An empty text ends the search silently. The later count of exactly one report shows that
    // this call added none.
    Find::GridexFindInCol(*prog().CalendarGridRecordset, QString(), Subject, 8, 1, 1);
    EXPECT_TRUE(boxes.shown().empty());

    prog().CalendarGridRecordset->MoveLast();
    // Without a current row the search raises an error, which it reports itself under its own name
    // and does not pass on to the caller.
    prog().CalendarGridRecordset->MoveNext(); // past the end
    Find::GridexFindInCol(*prog().CalendarGridRecordset, QStringLiteral("one"), Subject, 8, 1, 1);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, QStringLiteral("Find"));
    EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("GridexFindInCol"));
    ErrorsCode::clearReports();
}

// The view decides the list of columns. In the calendar, column 8 preselects "series", and columns
// 7 and 6 both give "Subject". The direction is backwards when the current row is the last, as in
// row 3 of 3 or row 2 of 2, and forwards otherwise.
TEST_F(FindTest, DialogListsTheViewsColumnsAndPreselects)
{
    addCalendarRows({"a", "b", "c"});
    addContactRows({{"Brandt", "Eva", "0301"}, {"Acker", "Tom", "0302"}});
    struct Case {
        int view;
        int currentRow;
        int currentCol;
        QStringList items;
        int preselected;
        int direction;
    };
    const QStringList calItems{"Subject", "series"};
    const QStringList cardItems{"Name", "First name", "Company", "Phone number", "Street", "Postal code", "Location"};
    const Case cases[] = {
        {0, 1, 8, calItems, 1, 0}, {0, 2, 6, calItems, 0, 0}, {0, 3, 7, calItems, 0, 1},
        {1, 1, 5, cardItems, 2, 0}, {1, 1, 1, cardItems, 3, 0}, {1, 2, 10, cardItems, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " row " << c.currentRow << " col " << c.currentCol);
        // Set before Load(), which fills the dialog for the current view, row and column.
        prog().ContactsViewFlag = int16_t(c.view);
        forms::Grid& grid = c.view == 0 ? cal() : card();
        grid.setRow(c.currentRow);
        grid.setCol(c.currentCol);
        w().Load();
        QStringList items;
        for (int i = 0; i < w().SearchCombo.ListCount(); ++i)
            items << w().SearchCombo.List(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(w().SearchCombo.ListIndex(), c.preselected);
        EXPECT_EQ(w().ComboDirection.ListIndex(), c.direction);
        EXPECT_EQ(w().ComboDirection.List(0), QStringLiteral("Search forwards"));
        EXPECT_EQ(w().ComboDirection.List(1), QStringLiteral("Search backwards"));
        EXPECT_FALSE(w().SearchOK.Enabled());
        EXPECT_EQ(w().CheckFromStartRow.Value(), 0);
        EXPECT_EQ(w().CheckWholeWord.Value(), 0);
        // The dialog is unloaded so that the next case fills it afresh.
        w().Unload();
    }
}

// The first search starts at row 2 and wants the whole field, so "Dentist" in row 1 is out of its
// range and the row stays. The second starts at the first row and looks for the text anywhere: Yes
// at row 1 goes on, No at row 3 stops there.
TEST_F(FindTest, DialogShowsItsTextsAndSearchesWithItsChoices)
{
    addCalendarRows({"Dentist", "Team meeting", "Dentist follow-up", "Lunch"});
    cal().setRow(2);
    Find::GridexFindInColStart();
    EXPECT_TRUE(w().Visible());
    EXPECT_EQ(w().Caption(), QStringLiteral("Search Pelmora"));
    EXPECT_EQ(w().SearchLabelText.Caption(), QStringLiteral("Enter search text"));
    EXPECT_EQ(w().SearchLabelColumn.Caption(), QStringLiteral("Define column"));
    EXPECT_EQ(w().SearchLabelDirection.Caption(), QStringLiteral("Search direction"));
    EXPECT_EQ(w().Label1.Caption(), QStringLiteral("Start in current line"));
    EXPECT_EQ(w().Label2.Caption(), QStringLiteral("Search whole field"));
    EXPECT_EQ(w().SearchOK.Caption(), QStringLiteral("OK"));
    EXPECT_EQ(w().SearchCancel.Caption(), QStringLiteral("Cancel"));

    w().ComboSearchText.setText(QStringLiteral("dentist"));
    EXPECT_TRUE(w().SearchOK.Enabled());
    forms::drive::grabWindow(w(), QStringLiteral("FindTest_SearchDialog"));

    // Whole field from the current row (2): only row 3 is "Dentist follow-up", not equal.
    w().CheckWholeWord.setValue(1);
    w().CheckFromStartRow.setValue(1);
    expectBox(NoEntry);
    forms::drive::mouseClick(w().SearchOK);
    EXPECT_EQ(cal().Row(), 2);

    // Contains, from the first row: rows 1 and 3.
    w().CheckWholeWord.setValue(0);
    w().CheckFromStartRow.setValue(0);
    expectBox(QStringLiteral("Continue search?"), msgbox::vbYes);
    expectBox(QStringLiteral("Continue search?"), msgbox::vbNo);
    forms::drive::mouseClick(w().SearchOK);
    EXPECT_EQ(cal().Row(), 3);
    EXPECT_TRUE(w().Visible()); // stays open for further searches
    // Both searches used the same text, which the history keeps once.
    EXPECT_EQ(w().ComboSearchText.ListCount(), 1);
}

TEST_F(FindTest, HistoryKeepsTenTextsNewestFirstWithoutDuplicates)
{
    // One row is needed, because OK in an empty grid neither searches nor adds to the history.
    // None of the texts occurs in it, so each search ends with one closing message.
    addCalendarRows({"x"});
    w().Load();
    auto search = [&](const QString& t) {
        w().ComboSearchText.setText(t);
        expectBox(NoEntry);
        forms::drive::mouseClick(w().SearchOK);
    };
    // Texts that differ only in letter case are separate entries. The repeated "abc" moves to the
    // front and is not added again, which leaves "abc" before "ABC".
    for (const char* t : {"abc", "ABC", "abc"})
        search(QString::fromUtf8(t));
    auto list = [&] {
        QStringList items;
        for (int i = 0; i < w().ComboSearchText.ListCount(); ++i)
            items << w().ComboSearchText.List(i);
        return items;
    };
    EXPECT_EQ(list(), QStringList({"abc", "ABC"}));
    EXPECT_EQ(w().ComboSearchText.Text(), QStringLiteral("abc"));

    // Nine new texts and the two already there make eleven, one more than the list keeps.
    for (int i = 1; i <= 9; ++i)
        search(QStringLiteral("t%1").arg(i));
    const QStringList ten{"t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2", "t1", "abc"};
    EXPECT_EQ(list(), ten); // "ABC", the oldest, dropped

    // Closing stores the list for the view; reopening shows it.
    w().Unload();
    // The history is kept for each view on its own: index 0 belongs to the calendar, and the
    // contacts' list at 1 stays empty.
    EXPECT_EQ(prog().SearchHistory[0], ten);
    EXPECT_TRUE(prog().SearchHistory[1].isEmpty());
    w().Load();
    EXPECT_EQ(list(), ten);
    EXPECT_EQ(w().ComboSearchText.Text(), QString());

    // Choosing an item copies it into the text.
    w().ComboSearchText.setListIndex(3);
    EXPECT_EQ(w().ComboSearchText.Text(), QStringLiteral("t6"));
    EXPECT_TRUE(w().SearchOK.Enabled());

    // A closing with an empty list keeps the stored history.
    w().ComboSearchText.Clear();
    w().Unload();
    EXPECT_EQ(prog().SearchHistory[0], ten);
}

// Enter in the text box acts like OK and, like OK, needs a text. Without one it shows no box.
// Escape takes the text away and thereby disables OK again.
TEST_F(FindTest, EnterSearchesOnlyWithATextAndEscapeEmptiesIt)
{
    addCalendarRows({"alpha"});
    w().Show();
    forms::drive::pressKey(w().ComboSearchText, 13);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(w().SearchOK.Enabled());

    w().ComboSearchText.setText(QStringLiteral("alpha"));
    expectBox(QStringLiteral("Continue search?"), msgbox::vbNo);
    forms::drive::pressKey(w().ComboSearchText, 13);
    EXPECT_EQ(boxes.shown().size(), 1u);

    forms::drive::pressKey(w().ComboSearchText, 27);
    EXPECT_EQ(w().ComboSearchText.Text(), QString());
    EXPECT_FALSE(w().SearchOK.Enabled());
}

// Esc in the text box empties it first; with the box empty, or from any
// other control, Esc closes the window as Cancel does.
TEST_F(FindTest, EscapeEmptiesTheTextThenClosesTheWindow)
{
    addCalendarRows({"alpha"});
    Find::GridexFindInColStart();
    w().ComboSearchText.SetFocus();
    // Typed through the window, so the keys go to the control that has the focus, as they do for a
    // user.
    forms::drive::typeText(w(), QStringLiteral("alp"));
    EXPECT_EQ(w().ComboSearchText.Text(), QStringLiteral("alp"));
    forms::drive::typeKey(w(), Qt::Key_Escape);
    EXPECT_TRUE(w().isLoaded());
    EXPECT_EQ(w().ComboSearchText.Text(), QString());
    forms::drive::typeKey(w(), Qt::Key_Escape);
    EXPECT_FALSE(w().isLoaded());

    Find::GridexFindInColStart();
    w().ComboSearchText.setText(QStringLiteral("alpha"));
    // With the focus outside the text box, a single Escape closes the window even though the text
    // is still filled.
    w().SearchCombo.SetFocus();
    forms::drive::typeKey(w(), Qt::Key_Escape);
    EXPECT_FALSE(w().isLoaded());
    EXPECT_TRUE(boxes.shown().empty());
}

// The text alone enables OK, but without rows the click shows no message and does not enter the
// text in the history.
TEST_F(FindTest, OKInAnEmptyGridDoesNothing)
{
    w().Load();
    w().ComboSearchText.setText(QStringLiteral("abc"));
    forms::drive::mouseClick(w().SearchOK);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w().ComboSearchText.ListCount(), 0);
}

TEST_F(FindTest, AllColumnsSearchGoesThroughTheViewsColumnsInOrder)
{
    prog().ContactsViewFlag = 1;
    // Rows:           1                              2                          3
    addContactRows({{"Berg", "Anna", "0301"}, {"Adler", "Bergit", "0302"}, {"Kurz", "Otto", "Bergstr"}});
    card().setRow(3);
    // The column serves only to note styles, which this test does not look at; it compares the
    // rows asked about and the closing messages.
    WatchingResponder watch(boxes, card(), 3);
    msgbox::setPresenter(&watch);

    // "berg": last name row 1, first name row 2, phone row 3; Yes each time.
    for (int i = 0; i < 3; ++i)
        expectBox(QStringLiteral("Continue search?"), msgbox::vbYes);
    expectBox(NoOther);
    Find::GridexFind(*prog().ContactGridRecordset, QStringLiteral("berg"));
    // The current row was 3, yet row 1 is asked about first: the search does not begin at the
    // current row.
    EXPECT_EQ(watch.asked, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(watch.closing.size(), 1);
    EXPECT_EQ(watch.closing[0], noHit(QStringLiteral("berg"), {}, NoOther));
    EXPECT_EQ(card().Row(), 3);

    // No stops at once, on the hit.
    watch.asked.clear();
    watch.closing.clear();
    // Moved away from row 2, so that ending there shows that the search set the row.
    card().setRow(3);
    expectBox(QStringLiteral("Continue search?"), msgbox::vbYes);
    expectBox(QStringLiteral("Continue search?"), msgbox::vbNo);
    Find::GridexFind(*prog().ContactGridRecordset, QStringLiteral("berg"));
    EXPECT_EQ(watch.asked, (std::vector<int>{1, 2}));
    EXPECT_TRUE(watch.closing.isEmpty());
    EXPECT_EQ(card().Row(), 2);

    // Nothing: the row stays and the message says so.
    card().setRow(2);
    expectBox(NoEntry);
    Find::GridexFind(*prog().ContactGridRecordset, QStringLiteral("zeta"));
    EXPECT_EQ(card().Row(), 2);
    EXPECT_EQ(watch.closing.last(), noHit(QStringLiteral("zeta"), {}, NoEntry));
    // watch ends with this test, so the fixture's own presenter has to be back before the clearing
    // up.
    msgbox::setPresenter(&boxes);
}

TEST_F(FindTest, AllColumnsSearchOfTheCalendarLooksAtDateToSeries)
{
    addCalendarRows({"Dentist", "Lunch"});
    // Subject (7) holds the hit; the time column (5) matches "09" in both rows first.
    expectBox(QStringLiteral("Continue search?"), msgbox::vbNo);
    // Row 2 holds the only hit, so a single No is scripted; a match in another column or row would
    // ask for more answers.
    Find::GridexFind(*prog().CalendarGridRecordset, QStringLiteral("lunch"));
    EXPECT_EQ(cal().Row(), 2);
    // The time stands in both rows. Yes passes row 1 and No stops at row 2, although row 2 was
    // already current from the search before.
    expectBox(QStringLiteral("Continue search?"), msgbox::vbYes);
    expectBox(QStringLiteral("Continue search?"), msgbox::vbNo);
    Find::GridexFind(*prog().CalendarGridRecordset, QStringLiteral("09:30"));
    EXPECT_EQ(cal().Row(), 2);
}

} // namespace
