// The grid sort dialog: its lists per view, the keys OK gives the grid, and
// what OK and Cancel leave for the next opening.

#include "search_sort_fixture.h"
#include "pelmora/smallwindows/sort.h"
#include "platform/forms/testing/driver.h"

#include <QGroupBox>
#include <QTimer>

#include <functional>
#include <vector>

using searchsort_test::GridWindowsTest;

namespace {

class SortTest : public GridWindowsTest {
protected:
    // The dialog is one shared instance, so a test that leaves it loaded would hand its choices to
    // the next test. It is unloaded before the base class unbinds the table views its grids rest
    // on.
    void TearDown() override
    {
        if (w().isLoaded())
            w().Unload();
        GridWindowsTest::TearDown();
    }
    static Sort& w() { return Sort::instance(); }

    // Opens the dialog modally and runs `inside` while it is shown.
    void whileShown(const std::function<void()>& inside)
    {
        // The timer is queued before SortGridEX blocks and fires inside the dialog's modal loop,
        // so `inside` has to close the window or the call does not return. `ran` stays false if
        // the callback finds the window not shown modally.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = w().isShownModally();
            inside();
        });
        Sort::SortGridEX();
        EXPECT_TRUE(ran);
    }

    // Levels count from 1 but SortCombo counts from 0, so level 1 reads SortCombo(0). Options
    // takes the level unchanged.
    static QStringList items(int level)
    {
        QStringList all;
        for (int i = 0; i < w().SortCombo(level - 1).ListCount(); ++i)
            all << w().SortCombo(level - 1).List(i);
        return all;
    }

    // The Subject column from the first row to the last.
    QStringList subjects()
    {
        // The order is read back through the recordset, with rows counted from 1, so the check
        // depends on valueAt following the order the sort produced.
        QStringList all;
        for (int r = 1; r <= cal().RowCount(); ++r)
            all << prog().CalendarGridRecordset->valueAt(r, 6).toString();
        return all;
    }
};

TEST_F(SortTest, ListsOfferTheFixedItemsAndTheViewsColumns)
{
    w().Load();
    // The positions matter to the other tests, which choose by index: 4 is Time and 6 is Subject.
    // The eight items match the eight calendar columns the fixture shows, three fixed and five
    // captioned.
    const QStringList calendar{"PIM", "Mobile", "Alarm", "Date", "Time", "Type", "Subject", "series"};
    for (int level = 1; level <= 4; ++level) {
        EXPECT_EQ(items(level), calendar);
        // An index of -1 means nothing is chosen at this level. With no level chosen, OK is
        // disabled further down.
        EXPECT_EQ(w().SortCombo(level - 1).ListIndex(), -1);
        EXPECT_TRUE(w().Options(level)(0).Value());
        EXPECT_EQ(w().Options(level)(0).Caption(), QStringLiteral("get on"));
        EXPECT_EQ(w().Options(level)(1).Caption(), QStringLiteral("get off"));
    }
    EXPECT_EQ(w().Caption(), QStringLiteral("Pelmora sort"));
    EXPECT_FALSE(w().SortOK.Enabled());
    // The lists are checked again after a fresh Load, so the window has to go before the view flag
    // changes.
    w().Unload();

    prog().ContactsViewFlag = 1;
    w().Load();
    // Ten items for ten shown contact columns: the first two, the seven captioned 3 to 9, and VIP
    // as column 10.
    EXPECT_EQ(items(1), QStringList({"PIM", "Mobile", "Name", "First name", "Company", "Phone number", "Street",
                                     "Postal code", "Location", "VIP"}));
}

TEST_F(SortTest, OKGivesTheGridTheChosenKeysInLevelOrder)
{
    // Subjects and times: c and d at 10:00, b and a at 09:30.
    addCalendarRows({"c", "b", "a", "d"});
    adodb::Recordset& t = *prog().CalendarGridRecordset;
    // Rows 1 and 4 are c and d. Moving them to 10:00 leaves two pairs with equal times, which
    // gives a second key something to decide.
    for (int r : {1, 4}) {
        t.setAbsolutePosition(r);
        t.Fields(QStringLiteral("StartTime")).setValue(vb::Variant(QStringLiteral("10:00")));
        t.Update();
    }
    struct Choice {
        int level;
        int position;
        int option;
    };
    struct Case {
        const char* name;
        std::vector<Choice> choices;
        // The number of sort keys expected on the grid, which counts the levels in use and not the
        // highest level: a choice at level 3 alone gives 1.
        int keys;
        QStringList order;
    };
    // In the third case 10:00 comes first with c, d, then 09:30 with a, b. In the last, levels 1
    // and 3 are empty and add no key: 09:30 gives b, a and 10:00 gives d, c. A column chosen twice
    // counts as two keys, but the first already settles the order.
    const Case cases[] = {
        {"Subject ascending", {{1, 6, 0}}, 1, {"a", "b", "c", "d"}},
        {"Subject descending", {{1, 6, 1}}, 1, {"d", "c", "b", "a"}},
        {"Time descending, then Subject", {{1, 4, 1}, {2, 6, 0}}, 2, {"c", "d", "a", "b"}},
        {"only level 3", {{3, 6, 1}}, 1, {"d", "c", "b", "a"}},
        {"the same column twice", {{1, 6, 0}, {2, 6, 1}}, 2, {"a", "b", "c", "d"}},
        {"levels 2 and 4 with a gap", {{2, 4, 0}, {4, 6, 1}}, 2, {"b", "a", "d", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current row starts away from 1, so the later check shows that sorting moved it to
        // the first row.
        cal().setRow(3);
        whileShown([&] {
            for (const Choice& ch : c.choices) {
                w().SortCombo(ch.level - 1).setListIndex(ch.position);
                w().Options(ch.level)(ch.option).setValue(true);
            }
            EXPECT_TRUE(w().SortOK.Enabled());
            forms::drive::mouseClick(w().SortOK);
        });
        EXPECT_EQ(cal().SortKeyCount(), c.keys);
        EXPECT_EQ(subjects(), c.order);
        EXPECT_EQ(cal().Row(), 1);
        // OK hides the window and keeps it loaded; Cancel forgets the choices.
        EXPECT_TRUE(w().isLoaded());
        EXPECT_FALSE(w().Visible());
        // Unloading drops the choices. Without it the case with level 3 alone would still carry
        // the two keys of the case before.
        w().Unload();
    }
}

// Each level's list and its two options stand inside the level's own
// frame, clear of its edges, and the four frames one under the other.
TEST_F(SortTest, EachLevelStandsInItsOwnFrame)
{
    whileShown([&] {
        forms::drive::grabWindow(w(), QStringLiteral("SortTest_Levels"));
        // An empty rectangle intersects nothing, so the first frame passes; from then on it holds
        // the frame just checked.
        QRect above;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            auto* frame = qobject_cast<QGroupBox*>(w().Frame1(k).widget());
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->isVisible());
            EXPECT_FALSE(frame->geometry().intersects(above));
            above = frame->geometry();
            // Inside the frame's line, with room to spare.
            const QRect inside = frame->contentsRect().adjusted(2, 2, -2, -2);
            for (QWidget* c : {w().SortCombo(k).widget(), w().Options(k + 1)(0).widget(), w().Options(k + 1)(1).widget()}) {
                // A widget's geometry is relative to its parent, so it can be compared with
                // `inside` only if the frame is that parent.
                EXPECT_EQ(c->parentWidget(), frame) << c->objectName().toStdString();
                EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
                const QRect g = c->geometry();
                EXPECT_TRUE(inside.contains(g)) << c->objectName().toStdString() << " at " << g.x() << ',' << g.y()
                                                << ' ' << g.width() << 'x' << g.height() << " in " << inside.x() << ','
                                                << inside.y() << ' ' << inside.width() << 'x' << inside.height();
            }
        }
        forms::drive::mouseClick(w().SortCancel);
    });
}

// Esc closes the window as Cancel does, wherever the focus is.
TEST_F(SortTest, EscapeClosesTheWindowAndLeavesTheGrid)
{
    addCalendarRows({"b", "a"});
    // The key count before the dialog opens is the reference: the pending Subject choice must not
    // reach the grid.
    const int keys = cal().SortKeyCount();
    // A key that closed nothing leaves the window to this guard.
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        w().Unload();
    });
    whileShown([&] {
        w().SortCombo(0).setListIndex(6);
        w().SortCombo(0).SetFocus();
        // Started just before the key, the guard can fire only while the modal loop still runs. It
        // then unloads the window, so a key without effect ends in a failed check and not in a
        // hanging test.
        guard.start(testsupport::kLongWaitMs);
        forms::drive::typeKey(w(), Qt::Key_Escape);
    });
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(w().isLoaded());
    EXPECT_EQ(cal().SortKeyCount(), keys);
}

TEST_F(SortTest, ReopeningAfterOKShowsTheChoicesAndAfterCancelStartsAfresh)
{
    addCalendarRows({"b", "a"});
    whileShown([&] {
        // The choice is made at level 2 with level 1 left empty, so the reopened window must bring
        // back the level as well as the column and direction.
        w().SortCombo(1).setListIndex(4);
        w().Options(2)(1).setValue(true);
        forms::drive::grabWindow(w(), QStringLiteral("SortTest_SortDialog"));
        forms::drive::mouseClick(w().SortOK);
    });
    whileShown([&] {
        EXPECT_EQ(w().SortCombo(1).ListIndex(), 4);
        EXPECT_TRUE(w().Options(2)(1).Value());
        EXPECT_TRUE(w().SortOK.Enabled());
        // Cancel leaves the grid as it is.
        w().SortCombo(0).setListIndex(6);
        forms::drive::mouseClick(w().SortCancel);
    });
    EXPECT_FALSE(w().isLoaded());
    // The one key comes from the first opening. The Subject choice made at level 1 before Cancel
    // added none.
    EXPECT_EQ(cal().SortKeyCount(), 1);
    whileShown([&] {
        for (int level = 1; level <= 4; ++level) {
            EXPECT_EQ(w().SortCombo(level - 1).ListIndex(), -1);
            EXPECT_TRUE(w().Options(level)(0).Value());
        }
        EXPECT_FALSE(w().SortOK.Enabled());
        // Unloading with the control menu's close code ends this modal run without OK or Cancel.
        w().Unload(forms::vbFormControlMenu);
    });
}

} // namespace
