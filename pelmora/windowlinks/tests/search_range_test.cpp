// The search box of the bar and the grey background of the calendar rows
// inside the date range, on the grid tables as the phone reads fill them.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "pelmora/foundation/rowaccess.h"

#include <QTableView>

namespace {

using adodb::Recordset;

// Five calendar entries on December 1 to 5 ("M1".."M5") and two contacts.
class SearchRangeTest : public WindowLinksTest {
protected:
    void SetUp() override
    {
        WindowLinksTest::SetUp();
        phoneWith({1, 2, 3, 4, 5}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
        run("PLMReadMobileCal");
        run("PLMReadMobileCard");
        ASSERT_EQ(prog().CalendarGridRecordset->RecordCount(), 5);
        ASSERT_EQ(prog().ContactGridRecordset->RecordCount(), 2);
    }

    // The texts of the calendar rows drawn grey, in row order.
    static QStringList greyRows()
    {
        QStringList grey;
        forms::Grid& grid = w().GridEXCal;
        const QAbstractItemModel* model = grid.view()->model();
        for (int row = 0; row < grid.RowCount(); ++row) {
            const QVariant back = model->index(row, 3).data(Qt::BackgroundRole);
            if (back.isValid() && back.value<QColor>() == QColor(225, 225, 225))
                grey << model->index(row, 6).data().toString();
        }
        grey.sort();
        return grey;
    }
};

struct SearchCase {
    const char* name;
    int16_t view;
    const char* text;
    const char* box; // the search's closing question or notice
    const char* hitInCalendar; // the calendar row the search stopped on, or empty
    const char* hitInContacts; // the contact's last name, or empty
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

const SearchCase kSearchCases[] = {
    {"CalendarViewFindsCalendarEntry", 0, "M4", "Continue search?", "M4", ""},
    {"CalendarViewDoesNotSearchContacts", 0, "Birch", "could not find an entry", "", ""},
    {"ContactViewFindsContact", 1, "Birch", "Continue search?", "", "Birch"},
    {"ContactViewDoesNotSearchCalendar", 1, "M4", "could not find an entry", "", ""},
};

class SearchStartTest : public SearchRangeTest, public ::testing::WithParamInterface<SearchCase> {};

// Enter in the search box searches the table of the view shown; the hit is
// the grid's current row.
TEST_P(SearchStartTest, SearchesTheTableOfTheViewShown)
{
    const SearchCase& c = GetParam();
    if (c.view == 1)
        w().vcardView_click();
    else
        w().vcalView_Click();
    forms::Tool& box = w().ActiveBar21.Bands(QStringLiteral("PLMTools")).Tools(QStringLiteral("PLMSearch"));
    box.setText(QString::fromLatin1(c.text));
    // No at a hit stops the search there.
    expectBox(QString::fromLatin1(c.box), msgbox::vbNo);
    w().ActiveBar21_SearchKey(box, 13, 0);
    if (*c.hitInCalendar) {
        Recordset& cal = *prog().CalendarGridRecordset;
        cal.setAbsolutePosition(w().GridEXCal.Row());
        EXPECT_EQ(rowaccess::text(cal, "Text"), QString::fromLatin1(c.hitInCalendar));
    }
    if (*c.hitInContacts) {
        Recordset& cards = *prog().ContactGridRecordset;
        cards.setAbsolutePosition(w().GridEXCard.Row());
        EXPECT_EQ(rowaccess::text(cards, "LastName"), QString::fromLatin1(c.hitInContacts));
    }
}

INSTANTIATE_TEST_SUITE_P(Views, SearchStartTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
    const char* name;
    oledate::Date start;
    oledate::Date end;
    QStringList grey;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

const RangeCase kRangeCases[] = {
    {"MiddleDays", oledate::DateSerial(2026, 12, 2), oledate::DateSerial(2026, 12, 3), {"M2", "M3"}},
    {"OneDay", oledate::DateSerial(2026, 12, 5), oledate::DateSerial(2026, 12, 5), {"M5"}},
    {"StartsInside", oledate::DateSerial(2026, 12, 4), oledate::DateSerial(2027, 1, 20), {"M4", "M5"}},
    {"BeforeEveryEntry", oledate::DateSerial(2026, 11, 1), oledate::DateSerial(2026, 11, 30), {}},
};

class DateRangeHighlightTest : public SearchRangeTest, public ::testing::WithParamInterface<RangeCase> {};

// A range confirmed in the date-range frame greys exactly the rows that
// start inside it; another highlight replaces the condition.
TEST_P(DateRangeHighlightTest, GreysTheRowsStartingInsideTheRange)
{
    const RangeCase& c = GetParam();
    ASSERT_EQ(prog().PIMCalendarRead, 0);
    w().PLMCalendar_Click();
    w().StartDatePicker.setValue(c.start);
    w().EndDatePicker.setValue(c.end);
    w().CalCommandOK_Click();
    EXPECT_EQ(greyRows(), c.grey);
    EXPECT_EQ(w().GridEXCal.FmtConditionCount(), 1);
    mainOperations().EntryBackround();
    EXPECT_EQ(w().GridEXCal.FmtConditionCount(), 1);
    EXPECT_EQ(greyRows(), c.grey);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DateRangeHighlightTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
