#include "pelmora/mainwindow/grid_columns.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/phone/mobile_status.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screen.h"
#include "platform/oledate/format.h"
#include "platform/oledate/oledate.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

int measure(forms::Grid& grid, const QString& text)
{
    forms::Font f = grid.Font();
    f.Size = double(qRound(f.Size));
    return forms::toTwips(QFontMetrics(f.toQFont()).horizontalAdvance(text));
}

// A column whose cells show a picture beside their text: the text's width
// and the margin, but at least what this grid's cells need to show the
// sample text with a picture whole.
int pictureColumnWidth(forms::Grid& grid, const QString& sample, int margin)
{
    const int width = measure(grid, sample) + margin;
    QTableView* view = grid.view();
    if (!view)
        return width;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.text = sample;
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = QSize(16, 16);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QSize needed = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
    // One pixel more for the grid line.
    return std::max(width, forms::toTwips(needed.width() + 1));
}

// The fixed widths were chosen for a font whose characters average five
// pixels; a wider font widens them alike, so that the texts still fit.
int scaled(const QFont& font, int twips)
{
    const int average = QFontMetrics(font).averageCharWidth();
    return average > 5 ? twips * average / 5 : twips;
}

int scaled(forms::Grid& grid, int twips)
{
    return scaled(grid.Font().toQFont(), twips);
}

// The contact columns 4 to 9 (first name to location) before scaling.
constexpr int kContactWidths[] = {1000, 1000, 1600, 1600, 800, 1000};
// The side and VIP columns.
constexpr int kFlagWidth = 320;
constexpr int kVipWidth = 400;

void setColumn(forms::Grid& grid, int index, const QString& caption, const QString& tip, int width)
{
    forms::GridColumn& c = grid.Columns(index);
    c.setCaption(caption);
    c.setHeaderToolTip(tip);
    c.setWidth(width);
    c.setVisible(true);
}

// The header pictures: the Outlook column shows the picture of the tool that
// reads Outlook, the phone and alarm columns their icons.
QPixmap outlookPicture()
{
    return Main_Form::instance().ActiveBar21.Bands(QStringLiteral("PLMTools")).Tools(QStringLiteral("PLMReadOrganizer")).Picture();
}

QPixmap icon(const char* name)
{
    return forms::pictures::LoadResPicture(QString::fromLatin1(name), forms::pictures::Kind::Icon);
}

// The grid-wide texts: the column heading each card, the words before its
// value, and the record navigator's words.
void gridTexts(forms::Grid& grid, int cardColumn, int prefix, int navigator)
{
    const auto& T = prog().LanguageTexts;
    if (cardColumn > 0)
        grid.Columns(cardColumn).setCardCaption(true);
    grid.setCardCaptionPrefix(T[prefix]);
    grid.setRecordNavigatorString(T[navigator]);
}

void hideAll(forms::Grid& grid)
{
    for (int i = 1; i <= grid.ColumnCount(); ++i)
        grid.Columns(i).setVisible(false);
}

// The flag columns show a picture for a set flag and nothing for a clear one.
void flagColumn(forms::Grid& grid, int col, const char* picture)
{
    forms::GridColumn& c = grid.Columns(col);
    c.ClearValueList();
    c.AddValueListItem(vb::Variant(true), QString(), forms::pictures::LoadResPicture(QString::fromLatin1(picture)));
    c.AddValueListItem(vb::Variant(false), QString());
}

// The value lists of the kind and series columns.
void calendarValueLists(forms::Grid& grid)
{
    const auto& T = prog().LanguageTexts;
    struct Item {
        const char* value;
        int text;
        const char* icon;
    };
    auto fill = [&T](forms::GridColumn& column, std::initializer_list<Item> items) {
        column.ClearValueList();
        for (const Item& item : items)
            column.AddValueListItem(vb::Variant(QString::fromLatin1(item.value)), T[item.text],
                                    forms::pictures::LoadResPicture(QString::fromLatin1(item.icon),
                                                                    forms::pictures::Kind::Icon));
    };
    fill(grid.Columns(6), {{"", 761, "Memo"},
                           {"1", 812, "Meeting"},
                           {"2", 525, "Anniversary"},
                           {"3", 526, "Phonecall"},
                           {"4", 961, "Celebrate"},
                           {"5", 960, "Valentine"}});
    fill(grid.Columns(8), {{"", 527, "Once"},
                           {"D", 528, "Daily"},
                           {"W", 759, "Weekly"},
                           {"M", 841, "Monthly"},
                           {"Y", 842, "yearly"}});
}

void fit(forms::Grid& grid, std::initializer_list<int> others, int margin, int textColumn)
{
    if (grid.ColumnCount() < textColumn)
        return;
    int sum = margin;
    for (int i : others)
        if (i <= grid.ColumnCount())
            sum += grid.Columns(i).Width();
    // The row selectors and the scroll bar of the grid take room too.
    int chrome = 0;
    if (QTableView* view = grid.view())
        chrome = forms::toTwips(view->verticalHeader()->width() + view->verticalScrollBar()->sizeHint().width()
                                + 2 * view->frameWidth());
    const int rest = grid.Width() - chrome - sum;
    grid.Columns(textColumn).setWidth(rest > 800 ? rest : 800);
}

} // namespace

namespace PLMADODB {

void SetvCalColCaption()
{
    trappedVoid("PLMADODB", "SetvCalColCaption", [&] {
        Main_Form& w = Main_Form::instance();
        forms::Grid& g = w.GridEXCal;
        const auto& T = prog().LanguageTexts;
        g.setBackColorHeader(int32_t(0x808000));
        hideAll(g);
        if (g.ColumnCount() < 8)
            return;
        setColumn(g, 1, QString(), T[540], 320);
        g.Columns(1).setVisible(prog().OutlookAvailable != 0);
        setColumn(g, 2, QString(), T[931], 320);
        setColumn(g, 3, QString(), T[508], 320);
        setColumn(g, 4, T[484], T[485],
                  measure(g, vb::Variant::fromDate(oledate::DateSerial(2000, 12, 12)).toString()) + 200);
        setColumn(g, 5, T[486], T[487],
                  measure(g, oledate::Format(QStringLiteral("00:30"), prog().TimeFormatName)) + 100);
        setColumn(g, 6, T[488], T[489], pictureColumnWidth(g, QStringLiteral("Besprechung"), 400));
        setColumn(g, 7, T[492], T[493], 800);
        setColumn(g, 8, T[490], T[491], pictureColumnWidth(g, QStringLiteral("wöchentlich"), 150));
        calendarValueLists(g);
        flagColumn(g, 1, "PC");
        flagColumn(g, 2, "KV62");
        flagColumn(g, 3, "Alarm");
        g.Columns(1).setHeaderPicture(outlookPicture());
        g.Columns(2).setHeaderPicture(icon("Mobile"));
        g.Columns(3).setHeaderPicture(icon("Alarm"));
        FitCalGridColumns();
        g.ClearSortKeys();
        g.AddSortKey(4, 1);
        g.AddSortKey(5, 1);
        gridTexts(g, 7, 932, 509);
    });
}

void vCardSetColCaption()
{
    trappedVoid("PLMADODB", "vCardSetColCaption", [&] {
        Main_Form& w = Main_Form::instance();
        forms::Grid& g = w.GridEXCard;
        const auto& T = prog().LanguageTexts;
        g.setBackColorHeader(int32_t(0xFF0000));
        hideAll(g);
        if (g.ColumnCount() < 10)
            return;
        setColumn(g, 1, QString(), T[506], kFlagWidth);
        g.Columns(1).setVisible(prog().OutlookAvailable != 0 && !prog().FolderEntryID.isEmpty());
        setColumn(g, 2, QString(), T[933], kFlagWidth);
        setColumn(g, 3, T[494], T[495], 800);
        const std::pair<int, int> texts[] = {{496, 497}, {513, 514}, {498, 499}, {500, 501}, {502, 503}, {504, 505}};
        for (int i = 0; i < 6; ++i)
            setColumn(g, 4 + i, T[texts[i].first], T[texts[i].second], scaled(g, kContactWidths[i]));
        setColumn(g, 10, QStringLiteral("VIP"), T[935], kVipWidth);
        // Without a home number the phone column shows the work or the
        // mobile number, greyed: most contacts that came from a phone
        // carry no other.
        g.Columns(6).setStandInFields({10, 11});
        flagColumn(g, 1, "PC");
        flagColumn(g, 2, "KV62");
        flagColumn(g, 10, "VIP");
        g.Columns(1).setHeaderPicture(outlookPicture());
        g.Columns(2).setHeaderPicture(icon("Mobile"));
        FitCardGridColumns();
        g.ClearSortKeys();
        g.AddSortKey(3, 1);
        g.AddSortKey(4, 1);
        gridTexts(g, 3, 934, 510);
    });
}

void SetAllColCaptions()
{
    SetvCalColCaption();
    vCardSetColCaption();
}

int OpeningGridWidth(const QFont& font)
{
    // The contacts' columns with room for a name of twenty characters.
    int contacts = 2 * kFlagWidth + kVipWidth + 200 + forms::toTwips(20 * QFontMetrics(font).averageCharWidth());
    for (int width : kContactWidths)
        contacts += scaled(font, width);
    // The calendar's columns with a subject of forty characters.
    const QFontMetrics metrics(font);
    const auto text = [&](const QString& sample) { return forms::toTwips(metrics.horizontalAdvance(sample)); };
    const int picture = forms::toTwips(20);
    const int calendar = 3 * kFlagWidth + text(QStringLiteral("12.12.2000")) + 200 + text(QStringLiteral("00:30")) +
                         100 + text(QStringLiteral("Besprechung")) + 400 + picture +
                         text(QStringLiteral("wöchentlich")) + 150 + picture + 150 +
                         forms::toTwips(40 * metrics.averageCharWidth());
    return std::max(contacts, calendar);
}

void FitCalGridColumns()
{
    try {
        fit(Main_Form::instance().GridEXCal, {1, 2, 3, 4, 5, 6, 8}, 150, 7);
    } catch (...) {
    }
}

void FitCardGridColumns()
{
    try {
        fit(Main_Form::instance().GridEXCard, {1, 2, 4, 5, 6, 7, 8, 9, 10}, 200, 3);
    } catch (...) {
    }
}

} // namespace PLMADODB

namespace Allgemein {

void SetLanguage()
{
    trappedVoid("Allgemein", "SetLanguage", [&] {
        auto& p = prog();
        SprachenStrings::LoadLanguageTexts();
        Main_Form& w = Main_Form::instance();
        w.InitActiveBar();
        StringZuweisung();
        Mobile::SetStatusBarMobile(0);
        Mobile::SetStatusBarMobile(1);
        if (p.OutlookAvailable != 0)
            w.SetProgressStatus(p.OutlookName, false);
        w.CalCommandCancel.setCaption(p.LanguageTexts[453]);
        if (w.GridEXCal.ColumnCount() >= 8)
            calendarValueLists(w.GridEXCal);
        w.setCaption(p.LanguageTexts[449]);
        w.PLMResize();
    });
}

void StringZuweisung()
{
    trappedVoid("Allgemein", "StringZuweisung", [&] {
        auto& p = prog();
        const auto& T = p.LanguageTexts;
        Main_Form& w = Main_Form::instance();
        forms::Grid& cal = w.GridEXCal;
        if (cal.ColumnCount() >= 8) {
            cal.Columns(1).setHeaderToolTip(T[540]);
            cal.Columns(2).setHeaderToolTip(T[541]);
            cal.Columns(3).setHeaderToolTip(T[508]);
            const std::tuple<int, int, int> rows[] = {{4, 484, 485}, {5, 486, 487}, {6, 488, 489},
                                                      {8, 490, 491}, {7, 492, 493}};
            for (const auto& [col, caption, tip] : rows) {
                cal.Columns(col).setCaption(T[caption]);
                cal.Columns(col).setHeaderToolTip(T[tip]);
            }
            gridTexts(cal, 7, 932, 509);
        }
        forms::Grid& card = w.GridEXCard;
        if (card.ColumnCount() >= 10) {
            card.Columns(1).setHeaderToolTip(T[506]);
            card.Columns(2).setHeaderToolTip(T[507]);
            const std::tuple<int, int, int> rows[] = {{3, 494, 495}, {4, 496, 497}, {5, 513, 514}, {6, 498, 499},
                                                      {7, 500, 501}, {8, 502, 503}, {9, 504, 505}, {10, 511, 542}};
            for (const auto& [col, caption, tip] : rows) {
                card.Columns(col).setCaption(T[caption]);
                card.Columns(col).setHeaderToolTip(T[tip]);
            }
            gridTexts(card, 0, 934, 510);
        }
        if (cal.DataSource())
            cal.Refetch();
        if (card.DataSource())
            card.Refetch();
        w.BannerLabel.setCaption(p.ContactsViewFlag != 0 ? T[516] : T[515]);
        w.EndDateText.setToolTipText(T[518]);
        w.PeriodeCombo.setToolTipText(T[519]);
        w.PeriodeText.setToolTipText(T[520]);
        w.StartDatePicker.setToolTipText(T[521]);
        w.EndDatePicker.setToolTipText(T[518]);
        w.EndDateLabel.setCaption(T[522]);
        w.StartDateLabel.setCaption(T[523]);
        w.PeriodLabel.setCaption(T[524]);
    });
}

} // namespace Allgemein
