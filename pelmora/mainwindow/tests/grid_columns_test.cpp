// The columns of the two grids: which show, the width the text column gets,
// the sort orders, a repeated set-up, and the texts a language writes into
// the grids.

#include "main_window_fixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {

using GridColumnsTest = MainWindowTest;

TEST_F(GridColumnsTest, OutlookColumnShowsByOutlookAndContactFolder)
{
    const struct {
        const char* name;
        bool outlook;
        const char* folder;
        bool calendar, contacts;
    } cases[] = {
        {"without Outlook", false, "folder", false, false},
        {"Outlook without a contact folder", true, "", true, false},
        {"Outlook with a contact folder", true, "folder", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prog().OutlookAvailable = c.outlook ? -1 : 0;
        prog().FolderEntryID = QString::fromLatin1(c.folder);
        PLMADODB::SetAllColCaptions();
        EXPECT_EQ(w().GridEXCal.Columns(1).Visible(), c.calendar);
        EXPECT_EQ(w().GridEXCard.Columns(1).Visible(), c.contacts);
        for (int col : {2, 3, 4, 5, 6, 7, 8})
            EXPECT_TRUE(w().GridEXCal.Columns(col).Visible()) << col;
        for (int col = 9; col <= w().GridEXCal.ColumnCount(); ++col)
            EXPECT_FALSE(w().GridEXCal.Columns(col).Visible()) << col;
        for (int col = 11; col <= w().GridEXCard.ColumnCount(); ++col)
            EXPECT_FALSE(w().GridEXCard.Columns(col).Visible()) << col;
    }
}

// The text column takes what the other columns (hidden ones too) and the
// margin leave of the grid's width, never less than 800 twips. The grid's
// row selectors and scroll bar are part of its width and taken off first.
TEST_F(GridColumnsTest, TextColumnTakesTheRestAndAtLeast800)
{
    const struct {
        const char* name;
        bool calendar;
        int width; // the grid's width inside its row selectors and scroll bar
        int expected;
    } cases[] = {
        {"calendar below the minimum", true, 4995, 800},
        {"calendar above it", true, 6000, 1650},
        {"contacts below the minimum", false, 4995, 800},
        {"contacts above it", false, 6000, 1600},
    };
    prog().OutlookAvailable = 0; // the hidden Outlook column still counts
    PLMADODB::SetAllColCaptions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forms::Grid& grid = c.calendar ? w().GridEXCal : w().GridEXCard;
        // The other columns add up to 4200 twips.
        const std::vector<std::pair<int, int>> others =
            c.calendar ? std::vector<std::pair<int, int>>{{1, 320}, {2, 320}, {3, 320}, {4, 1200}, {5, 700}, {6, 1040}, {8, 300}}
                       : std::vector<std::pair<int, int>>{{1, 320}, {2, 320}, {4, 400}, {5, 400}, {6, 700},
                                                          {7, 700}, {8, 360}, {9, 480}, {10, 520}};
        for (const auto& [col, width] : others)
            grid.Columns(col).setWidth(width);
        QTableView* view = grid.view();
        const int chrome = (view->verticalHeader()->width() + view->verticalScrollBar()->sizeHint().width() +
                            2 * view->frameWidth()) * 15;
        grid.setWidth(c.width + chrome);
        if (c.calendar)
            PLMADODB::FitCalGridColumns();
        else
            PLMADODB::FitCardGridColumns();
        EXPECT_EQ(grid.Columns(c.calendar ? 7 : 3).Width(), c.expected);
    }
}

// The kind and series columns are wide enough for their sample texts
// ("Besprechung", "wöchentlich") beside the picture.
TEST_F(GridColumnsTest, KindAndSeriesColumnsShowTheirSampleTextsWhole)
{
    prog().LanguageTexts.set(812, QStringLiteral("Besprechung"));
    prog().LanguageTexts.set(759, QStringLiteral("wöchentlich"));
    addCalendarRow(4, QStringLiteral("Team"), "1", true, "W");
    rebind();
    PLMADODB::SetvCalColCaption();
    QTableView* view = w().GridEXCal.view();
    for (int col : {6, 8}) {
        const QModelIndex cell = view->model()->index(0, col - 1);
        ASSERT_TRUE(cell.data(Qt::DecorationRole).isValid()) << col;
        EXPECT_GE(view->columnWidth(col - 1), view->sizeHintForIndex(cell).width()) << col;
    }
}

TEST_F(GridColumnsTest, SetUpsKeepEachOthersSortAndRepeatTheSameResult)
{
    PLMADODB::SetAllColCaptions();
    EXPECT_EQ(w().GridEXCal.Columns(4).SortOrder(), 1);
    EXPECT_EQ(w().GridEXCal.Columns(5).SortOrder(), 1);
    EXPECT_EQ(w().GridEXCard.Columns(3).SortOrder(), 1);
    EXPECT_EQ(w().GridEXCard.Columns(4).SortOrder(), 1);
    w().GridEXCal.ClearSortKeys();
    w().GridEXCal.AddSortKey(7, -1);
    PLMADODB::vCardSetColCaption();
    EXPECT_EQ(w().GridEXCal.SortKeyCount(), 1);
    EXPECT_EQ(w().GridEXCal.Columns(7).SortOrder(), -1);

    auto look = [](forms::Grid& grid) {
        QStringList out{grid.NavigatorText(), grid.CardCaptionPrefix()};
        for (int i = 1; i <= grid.ColumnCount(); ++i) {
            forms::GridColumn& c = grid.Columns(i);
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(c.Caption(), c.HeaderToolTip())
                       .arg(c.Visible())
                       .arg(c.Width())
                       .arg(c.ValueList().size())
                       .arg(c.HeaderPicture().isNull())
                       .arg(c.CardCaption());
        }
        return out;
    };
    PLMADODB::SetvCalColCaption();
    const QStringList once = look(w().GridEXCal);
    PLMADODB::SetvCalColCaption();
    EXPECT_EQ(look(w().GridEXCal), once);
    EXPECT_EQ(w().GridEXCal.Columns(6).ValueList().size(), 6u);
    EXPECT_EQ(w().GridEXCal.Columns(8).ValueList().size(), 5u);
}

// The language's texts reach the column captions and tips, the card
// captions, the navigators and the banner of the view shown.
TEST_F(GridColumnsTest, LanguageTextsReachTheGridsAndTheBannerOfTheViewShown)
{
    addCalendarRow(4, QStringLiteral("Dentist"));
    addContactRow(QStringLiteral("Berger"), QStringLiteral("Anna"), QString(), QString());
    rebind();
    auto& T = prog().LanguageTexts;
    const std::pair<int, const char*> texts[] = {
        {492, "Betreff"}, {493, "Betreff eingeben"}, {494, "Name"}, {511, "VIP"}, {542, "Als VIP setzen"},
        {509, "Termin:|von"}, {510, "Kontakt:|von"}, {932, "Betreff:"}, {934, "Name:"},
        {515, "Pelmora Termine"}, {516, "Pelmora Kontakte"}};
    for (const auto& [id, text] : texts)
        T.set(id, QString::fromUtf8(text));
    w().vcardView_click();
    Allgemein::StringZuweisung();
    EXPECT_EQ(w().BannerLabel.Caption(), QStringLiteral("Pelmora Kontakte"));
    EXPECT_EQ(w().GridEXCal.Columns(7).Caption(), QStringLiteral("Betreff"));
    EXPECT_EQ(w().GridEXCal.Columns(7).HeaderToolTip(), QStringLiteral("Betreff eingeben"));
    EXPECT_EQ(w().GridEXCard.Columns(10).HeaderToolTip(), QStringLiteral("Als VIP setzen"));
    EXPECT_EQ(w().GridEXCal.NavigatorText(), QStringLiteral("Termin: 1 von 1"));
    EXPECT_EQ(w().GridEXCard.NavigatorText(), QStringLiteral("Kontakt: 1 von 1"));
    EXPECT_EQ(w().GridEXCal.CardCaptionText(1), QStringLiteral("Betreff: Dentist"));
    EXPECT_EQ(w().GridEXCard.CardCaptionText(1), QStringLiteral("Name: Berger"));
    w().vcalView_Click();
    Allgemein::StringZuweisung();
    EXPECT_EQ(w().BannerLabel.Caption(), QStringLiteral("Pelmora Termine"));
}

} // namespace
