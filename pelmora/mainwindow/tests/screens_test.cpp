// The main window as a user sees it: both views in table and card layout,
// in English and in a second language, saved as pictures.

#include "main_window_fixture.h"

#include "pelmora/foundation/sprachenstrings.h"
#include "platform/resources/resources.h"
#include "platform/system/paths.h"

#include "platform/forms/pictures.h"
#include "platform/forms/testing/layout_check.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QPainter>

namespace {

// Gives the window a fixed set of rows, a German text library and a way to take pictures. fill
// comes first in the tests that use it; german then changes the language of the window while it is
// loaded and filled.
class ScreensTest : public MainWindowTest {
protected:
    // The order at the end matters: the grids are rebound to the new rows, then get their
    // captions, and the progress text and menus follow last.
    void fill()
    {
        // Ten rows with rising days, so the row number in the grid follows the order here: row 1
        // is Dentist and row 3 Call the garage, which the navigator and card tests count on.
        // Between them the rows cover the kinds 1 to 5 and the series D, W, M and Y, along with
        // empty values.
        addCalendarRow(2, QStringLiteral("Dentist"), "1");
        addCalendarRow(5, QStringLiteral("Anna's birthday"), "2", true, "Y");
        addCalendarRow(9, QStringLiteral("Call the garage"), "3");
        addCalendarRow(14, QStringLiteral("Team meeting"), "1", false, "W");
        addCalendarRow(16, QStringLiteral("Stand-up"), "1", true, "D");
        addCalendarRow(18, QStringLiteral("Wedding day"), "4", true, "Y");
        addCalendarRow(19, QStringLiteral("Tax return due"), "5");
        addCalendarRow(20, QStringLiteral("Pay the rent"), "", true, "M");
        addCalendarRow(21, QStringLiteral("Shopping list"), "");
        // A row whose kind and series were never set.
        addCalendarRow(22, QStringLiteral("Holiday note"), "");
        // addCalendarRow leaves its row as the current one, so these lines change the Holiday
        // note. Null is a different value from the empty string in Shopping list, and both have to
        // be shown alike.
        auto& t = *prog().CalendarGridRecordset;
        t.Fields(QStringLiteral("Typ")).setValue(vb::Variant::null());
        t.Fields(QStringLiteral("Serie")).setValue(vb::Variant::null());
        t.Update();
        addContactRow(QStringLiteral("Berger"), QStringLiteral("Anna"), QStringLiteral("+49 30 1234567"),
                      QStringLiteral("Berlin"));
        addContactRow(QStringLiteral("Keller"), QStringLiteral("Tom"), QStringLiteral("+41 44 7654321"),
                      QStringLiteral("Zürich"));
        addContactRow(QStringLiteral("Novak"), QStringLiteral("Jana"), QStringLiteral("+420 2 2233445"),
                      QStringLiteral("Praha"));
        rebind();
        PLMADODB::SetAllColCaptions();
        // Set by hand because no read has run. The numbers feed the progress text and are not
        // counted from the rows above.
        prog().PIMCalendarCount = 5;
        prog().PIMContactCount = 3;
        w().SetProgressStatus(prog().OutlookName, false);
        w().SetMenus_Click();
    }
    // A second language: a library whose texts of the window are German
    // (the rest stays English), loaded as the options dialog would.
    void german()
    {
        // Starts from a full copy of the English texts, so an id that is not replaced below still
        // has a text in the library.
        QHash<uint32_t, QString> T = LanguageTexts::english();
        const std::pair<int, const char*> texts[] = {
            {848, "&Organizer"}, {849, "&Eintrag"}, {817, "E&xtras"}, {454, "&Hilfe"},
            {614, "Termine"}, {840, "Kontakte"}, {515, "Pelmora Termine"}, {516, "Pelmora Kontakte"},
            {876, "Pelmora Termine"}, {596, "Pelmora Kontakte"}, {484, "Datum"}, {486, "Zeit"},
            {488, "Typ"}, {490, "Serie"}, {492, "Betreff"}, {494, "Name"}, {496, "Vorname"},
            {513, "Firma"}, {498, "Telefonnummer"}, {500, "Straße"}, {502, "PLZ"}, {504, "Ort"},
            {761, "Notiz"}, {812, "Besprechung"}, {525, "Geburtstag"}, {526, "Anruf"}, {527, "Einmalig"},
            {509, "Termin:|von"}, {510, "Kontakt:|von"}, {932, "Betreff:"}, {934, "Name:"},
            {837, "Termine gelesen"}, {838, "Kontakte gelesen"}, {830, "Einträge als Karten zeigen"},
            {831, "Einträge als Tabelle zeigen"}, {449, "Pelmora"}, {453, "Abbrechen"}, {522, "bis:"},
            {523, "von:"}};
        for (const auto& [id, text] : texts)
            T.insert(uint32_t(id), QString::fromUtf8(text));
        prog().HomeDir = QStringLiteral("c:");
        // A failure leaves only this helper, not the test that called it; that test then fails at
        // its first German caption.
        ASSERT_TRUE(platform::writeFileAtomically(platform::mapPath(SprachenStrings::libraryPath(QStringLiteral("0407"))),
                                                  resources::writeStringTable(T)));
        // The hexadecimal Windows language id of German, which also picks the library written just
        // above. Language and path must both be set before SetLanguage loads the texts into the
        // open window.
        prog().Sprache = QStringLiteral("0407");
        prog().LanguageLibraryPath = SprachenStrings::libraryPath(QStringLiteral("0407"));
        Allgemein::SetLanguage();
    }
    void shoot(const char* name)
    {
        // The window must be visible and laid out before it is grabbed, and processEvents lets the
        // waiting layout and paint events run, or the picture could show an older state.
        w().Show();
        w().PLMResize();
        QCoreApplication::processEvents();
        forms::drive::grabWindow(w(), QString::fromLatin1(name));
    }
};

// The table or card layout belongs to each grid and not to the window, so the test switches the
// calendar to cards, finds the contacts still in table layout, and switches them on their own.
TEST_F(ScreensTest, CalendarAndContactViewsInTableAndCardLayout)
{
    fill();
    w().vcalView_Click();
    shoot("MainWindow_Calendar_Table_English");
    EXPECT_EQ(w().BannerLabel.Caption(), QStringLiteral("Pelmora calendar entries"));
    EXPECT_EQ(w().ActiveBar21.TitleText(), QStringLiteral("Pelmora calendar entries"));
    // The tip names the layout that a click would bring, not the one shown, so it changes with
    // every switch.
    EXPECT_EQ(tool("PLMTools", "PLMSwitchView").ToolTipText(), QStringLiteral("Show entries as cards"));

    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMSwitchView")));
    // View is 0 for the table and 1 for cards.
    EXPECT_EQ(w().GridEXCal.View(), 1);
    EXPECT_EQ(tool("PLMTools", "PLMSwitchView").ToolTipText(), QStringLiteral("Show entries in a grid"));
    shoot("MainWindow_Calendar_Cards_English");
    w().GridEXCal.setRow(3);
    // The two halves of the navigator text stand around the row number and are followed by the
    // number of rows, here the third of the ten from fill.
    EXPECT_EQ(w().GridEXCal.NavigatorText(), QStringLiteral("Calendar entry: 3 from 10"));
    EXPECT_EQ(w().GridEXCal.CardCaptionText(3), QStringLiteral("Subject: Call the garage"));

    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("vCardView")));
    EXPECT_EQ(prog().ContactsViewFlag, 1);
    EXPECT_EQ(w().ActiveBar21.TitleText(), QStringLiteral("Pelmora contacts"));
    // The date range concerns the calendar alone, so its tool is hidden while the contacts are
    // shown.
    EXPECT_FALSE(tool("PLMTools", "PLMCalendar").Visible());
    EXPECT_EQ(w().GridEXCard.View(), 0);
    // The calendar is in cards by now, but the tip follows the contact grid, which is still a
    // table.
    EXPECT_EQ(tool("PLMTools", "PLMSwitchView").ToolTipText(), QStringLiteral("Show entries as cards"));
    shoot("MainWindow_Contacts_Table_English");
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMSwitchView")));
    shoot("MainWindow_Contacts_Cards_English");
    EXPECT_EQ(w().GridEXCard.CardCaptionText(2), QStringLiteral("Name: Keller"));
    w().GridEXCard.setRow(1);
    EXPECT_EQ(w().GridEXCard.NavigatorText(), QStringLiteral("Contacts: 1 from 3"));
    // Each grid keeps its own layout.
    EXPECT_EQ(w().GridEXCal.View(), 1);
    EXPECT_EQ(w().GridEXCard.View(), 1);
}

// The language changes after the window has been filled, so the captions of menus, columns, banner
// and title must all be replaced without loading the window again.
TEST_F(ScreensTest, SecondLanguage)
{
    fill();
    german();
    EXPECT_EQ(tool("MainMenu", "mnuEntry").Caption(), QStringLiteral("&Eintrag"));
    EXPECT_EQ(w().GridEXCal.Columns(7).Caption(), QStringLiteral("Betreff"));
    EXPECT_EQ(w().ActiveBar21.TitleText(), QStringLiteral("Pelmora Termine"));
    shoot("MainWindow_Calendar_Table_German");
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("vCardView")));
    EXPECT_EQ(w().BannerLabel.Caption(), QStringLiteral("Pelmora Kontakte"));
    EXPECT_EQ(w().ActiveBar21.TitleText(), QStringLiteral("Pelmora Kontakte"));
    shoot("MainWindow_Contacts_Table_German");
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMSwitchView")));
    shoot("MainWindow_Contacts_Cards_German");
    w().GridEXCard.setRow(2);
    // The text "Kontakt:|von" is split at the bar, and the row number goes between the halves:
    // "Kontakt: 2 von 3".
    EXPECT_EQ(w().GridEXCard.NavigatorText(), QStringLiteral("Kontakt: 2 von 3"));
    EXPECT_EQ(w().GridEXCard.CardCaptionText(2), QStringLiteral("Name: Keller"));
    // The contacts are in front here and the calendar is still in table layout, yet its navigator
    // and card texts can be asked for. They do not depend on the grid being shown or on cards
    // being switched on.
    w().GridEXCal.setRow(1);
    EXPECT_EQ(w().GridEXCal.NavigatorText(), QStringLiteral("Termin: 1 von 10"));
    EXPECT_EQ(w().GridEXCal.CardCaptionText(1), QStringLiteral("Betreff: Dentist"));
    // Brings the calendar back first, because PLMSwitchView acts on the grid that is shown.
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("vCalView")));
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMSwitchView")));
    shoot("MainWindow_Calendar_Cards_German");
}

// The kind and series cells show the text and the icon of their value; an
// empty cell is a memo that happens once.
TEST_F(ScreensTest, KindAndSeriesCellsShowTheirIcons)
{
    fill();
    w().vcalView_Click();
    shoot("MainWindow_Calendar_Table_English");
    // The columns count from 1 as in the grid: 6 is the kind and 8 the series. The icon names do
    // not follow the texts: a birthday carries the icon Anniversary, while an anniversary carries
    // Celebrate. Shopping list has empty strings and Holiday note has Null, and both must give
    // Memo and Single.
    const struct {
        const char* subject;
        int column;
        const char* text;
        const char* icon;
    } cases[] = {
        {"Wedding day", 6, "anniversary", "Celebrate"},   {"Tax return due", 6, "important day", "Valentine"},
        {"Shopping list", 6, "Memo", "Memo"},             {"Anna's birthday", 6, "Birthday", "Anniversary"},
        {"Call the garage", 6, "Call", "Phonecall"},      {"Dentist", 6, "Meeting", "Meeting"},
        {"Shopping list", 8, "Single", "Once"},           {"Stand-up", 8, "Daily", "Daily"},
        {"Team meeting", 8, "Weekly", "Weekly"},          {"Pay the rent", 8, "Monthly", "Monthly"},
        {"Wedding day", 8, "Yearly", "yearly"},
        {"Holiday note", 6, "Memo", "Memo"},              {"Holiday note", 8, "Single", "Once"},
    };
    QAbstractItemModel* model = w().GridEXCal.view()->model();
    for (const auto& c : cases) {
        // Rows are found by their subject, so the test does not depend on the order of the grid.
        // The loop stops at the first match, and -1 remains if there is none.
        int row = -1;
        for (int r = 0; r < model->rowCount() && row < 0; ++r)
            if (model->data(model->index(r, 6)).toString() == QString::fromUtf8(c.subject))
                row = r;
        // Fatal, since -1 would give an invalid index and the checks below would fail with
        // misleading messages.
        ASSERT_GE(row, 0) << c.subject;
        // The model counts columns from 0, so grid column 6 becomes 5 and 8 becomes 7. The subject
        // in grid column 7 is therefore the 6 used in the search above.
        const QModelIndex index = model->index(row, c.column - 1);
        EXPECT_EQ(model->data(index, Qt::DisplayRole).toString(), QString::fromUtf8(c.text)) << c.subject;
        const QPixmap shown = model->data(index, Qt::DecorationRole).value<QPixmap>();
        const QPixmap icon = forms::pictures::LoadResPicture(QString::fromLatin1(c.icon), forms::pictures::Kind::Icon);
        // Checked apart from the comparison, because two empty pictures would be equal and an icon
        // missing from the resources would go unnoticed.
        EXPECT_FALSE(shown.isNull()) << c.subject;
        EXPECT_EQ(shown.toImage(), icon.toImage()) << c.subject << " " << c.icon;
    }
}

// The flag columns show a picture in their header and no caption: the
// Outlook column the picture of the tool that reads Outlook, the phone and
// alarm columns their icons. The other columns show only their caption.
TEST_F(ScreensTest, FlagColumnsShowTheirHeaderPictures)
{
    prog().FolderEntryID = QStringLiteral("contacts");
    fill();
    // Taken from the tool itself, so the column is compared with whatever picture the tool has and
    // not with a name repeated here.
    const QImage outlook = tool("PLMTools", "PLMReadOrganizer").Picture().toImage();
    // An empty picture means "no picture" in the table below, so a tool without one would turn the
    // Outlook cases into their opposite.
    ASSERT_FALSE(outlook.isNull());
    auto icon = [](const char* name) {
        return forms::pictures::LoadResPicture(QString::fromLatin1(name), forms::pictures::Kind::Icon).toImage();
    };
    // An empty picture marks a column that shows only its caption. Columns count from 1, so the
    // Outlook, phone and alarm flags of the calendar are 1 to 3, while the contacts have only the
    // first two.
    const struct {
        forms::Grid& grid;
        int column;
        QImage picture;
    } cases[] = {
        {w().GridEXCal, 1, outlook},  {w().GridEXCal, 2, icon("Mobile")},  {w().GridEXCal, 3, icon("Alarm")},
        {w().GridEXCal, 4, {}},       {w().GridEXCal, 8, {}},              {w().GridEXCard, 1, outlook},
        {w().GridEXCard, 2, icon("Mobile")}, {w().GridEXCard, 3, {}},      {w().GridEXCard, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.grid.Name() + QStringLiteral(" column %1").arg(c.column)).toStdString());
        const QVariant shown = c.grid.view()->model()->headerData(c.column - 1, Qt::Horizontal, Qt::DecorationRole);
        // A column without a picture must give no decoration at all, not an empty pixmap.
        ASSERT_EQ(shown.isValid(), !c.picture.isNull());
        if (!c.picture.isNull()) {
            EXPECT_EQ(shown.value<QPixmap>().toImage(), c.picture);
            // Checked only for the picture columns, where a caption would stand beside the
            // picture.
            EXPECT_TRUE(c.grid.Columns(c.column).Caption().isEmpty());
        }
    }
    // A second set-up shows the same.
    PLMADODB::SetvCalColCaption();
    // Setting the captions again must neither lose the picture nor replace it with a text.
    EXPECT_EQ(w().GridEXCal.view()->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().toImage(),
              outlook);
}

TEST_F(ScreensTest, DateRangeFrameOpen)
{
    fill();
    w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QStringLiteral("PLMCalendar")));
    // The frame stays open for the picture; TearDown unloads the window with it.
    EXPECT_TRUE(w().StartCalendarFrame.Visible());
    shoot("MainWindow_DateRangeFrame");
}

// Every picture of the set, four times enlarged, on one sheet to look at.
TEST_F(ScreensTest, PictureSheet)
{
    // These 27 names fill the first three rows of nine exactly. One more would land in the fourth
    // row, where the icons of the second list are drawn.
    const char* names[] = {"PC", "KV62", "CALENDAR", "CLEARGRID", "KARTEN", "TABELLE", "OPEN", "NEW",
                           "LOESCHEN", "LOG", "SAVE", "KV62TRANSFER", "KV62TEST", "KV62SYNC", "SEARCH", "SORT",
                           "CLEARMOBILE", "OPTION", "HELP", "UEBER", "VCARDVCAL", "KV62ICO", "KV62VCARD",
                           "ImageKV62", "ImageKV62grau", "Alarm", "VIP"};
    const int cell = 80;
    // Nine cells across and five down at 80 pixels each, which makes 720 by 400.
    QImage sheet(cell * 9, cell * 5, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int i = 0;
    for (const char* name : names) {
        const QPixmap pic = forms::pictures::LoadResPicture(QString::fromLatin1(name));
        // Only the pictures of this list must be 16 by 16; the second list is drawn without a
        // check of its sizes.
        EXPECT_EQ(pic.size(), QSize(16, 16)) << name;
        // Each picture is drawn at 64 pixels with a margin of 8 in its cell. Number 10 goes to
        // column 1 of row 1, with its corner at 88, 88.
        painter.drawPixmap(QRect((i % 9) * cell + 8, (i / 9) * cell + 8, 64, 64), pic);
        ++i;
    }
    i = 0;
    // Sixteen icons, placed from the fourth row on by the 3 added to the row below; they take 16
    // of the 18 cells left.
    for (const char* name : {"KV62ICO32", "KV62VCARD32", "CVN62_16", "Memo", "Meeting", "Anniversary", "Phonecall",
                             "Celebrate", "Valentine", "Once", "Daily", "Weekly", "Monthly", "yearly", "Mobile", "Alarm"}) {
        const QPixmap pic = forms::pictures::LoadResPicture(QString::fromLatin1(name), forms::pictures::Kind::Icon);
        painter.drawPixmap(QRect((i % 9) * cell + 8, (3 + i / 9) * cell + 8, 64, 64), pic);
        ++i;
    }
    // Ends the painting before the image is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(testsupport::screenshotPath(QStringLiteral("MainWindow_PictureSheet"))));
}

TEST_F(ScreensTest, ToolBandAfterStartUp)
{
    const forms::Band& band = w().ActiveBar21.Bands(QStringLiteral("PLMTools"));
    QStringList keys;
    // Tools is not available on a const band, hence the cast; the loop only reads the keys.
    for (int i = 0; i < band.ToolCount(); ++i)
        keys << const_cast<forms::Band&>(band).Tools(i).Key();
    // Exactly one tool stands between the two. A missing key gives -1, and even if both were
    // missing the sums would differ here (-1 against 1) and in the next check (0 against -1).
    EXPECT_EQ(keys.indexOf(QStringLiteral("PLMClearMobileCal")), keys.indexOf(QStringLiteral("PLMDeleteEntry")) + 2);
    EXPECT_EQ(keys.indexOf(QStringLiteral("PLMComSettings")) + 1, keys.indexOf(QStringLiteral("PLMLog")));
    // The last three keys in their order, so a tool added at the end of the band shows up here.
    EXPECT_EQ(keys.mid(keys.size() - 3),
              (QStringList{QStringLiteral("Separator1"), QStringLiteral("PLMAbout"), QStringLiteral("PLMHelp")}));
    EXPECT_FALSE(tool("PLMTools", "PLMSearch").Visible());
    EXPECT_EQ(tool("PLMTools", "PLMClearMobileCal").ToolTipText(), QStringLiteral("Clear mobile"));
}

} // namespace

namespace {

// What the status bar shows of each panel and panel picture: the part
// inside the bar (a bar too short cuts off the panels at its right edge).
std::vector<forms::drive::Placed> panelsShown(forms::StatusBar& bar)
{
    const forms::drive::Placed whole = forms::drive::placed(bar);
    std::vector<forms::drive::Placed> shown;
    // The panels and their pictures are found as labels at any depth below the bar, each placed
    // under its object name so that a fault can name it.
    for (QLabel* label : bar.widget()->findChildren<QLabel*>()) {
        forms::drive::Placed part = forms::drive::placed(label, label->objectName());
        // Cuts the panel to the bar. In a bar 600 wide, a panel from 560 to 700 counts only up to
        // 600, and one that starts beyond the edge becomes empty and is left out.
        part.rect &= whole.rect;
        if (label->isVisible() && !part.rect.isEmpty())
            shown.push_back(part);
    }
    return shown;
}

// The grids, the banner and the status bar each keep their own room at
// every size of the window: neither grid's scroll bar nor its record
// navigator runs under the status texts, and no status panel is drawn over
// another.
TEST_F(ScreensTest, GridsEndAboveTheStatusBarAtEverySize)
{
    fill();
    struct Size {
        const char* name;
        int width, height; // twips; 0 maximised
    } const sizes[] = {
        {"small", 6000, 4500}, {"opening", 9210, 5760}, {"wide", 15000, 7000}, {"tall", 9000, 12000},
        {"maximised", 0, 0},
    };
    // Runs all five sizes for each view, since the two grids have columns and navigators of their
    // own and only the one shown is measured.
    for (const bool contacts : {false, true}) {
        contacts ? w().vcardView_click() : w().vcalView_Click();
        forms::Grid& grid = contacts ? w().GridEXCard : w().GridEXCal;
        for (const Size& s : sizes) {
            SCOPED_TRACE(std::string(s.name) + (contacts ? " contacts" : " calendar"));
            w().Show();
            // A width of 0 stands for the maximised window, which takes its size from the screen
            // and not from Move.
            if (s.width == 0) {
                w().setWindowState(2);
            } else {
                w().setWindowState(0);
                w().Move(0, 0, s.width, s.height);
            }
            // Layout and waiting events are finished before anything is measured, so the
            // rectangles belong to the size just set.
            w().PLMResize();
            QCoreApplication::processEvents();
            // The three areas are checked against one another first; the panels of the status bar
            // are checked separately, as they lie inside one of these areas.
            const QStringList faults = forms::drive::layoutFaults(
                w(), {forms::drive::placed(grid), forms::drive::placed(w().MOSStatusBar),
                      forms::drive::placed(w().Banner)});
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            const QStringList panelFaults = forms::drive::layoutFaults(w(), panelsShown(w().MOSStatusBar));
            EXPECT_TRUE(panelFaults.isEmpty()) << panelFaults.join(u'\n').toStdString();
            forms::drive::grabWindow(w(), QStringLiteral("MainWindow_%1_%2")
                                              .arg(QLatin1String(contacts ? "Contacts" : "Calendar"),
                                                   QLatin1String(s.name)));
        }
        // The last size leaves the window maximised, so it goes back to normal for the next view
        // and for TearDown.
        w().setWindowState(0);
    }
}

// The phone column shows the home number; a contact without one (as the
// phone's contacts mostly are) shows its work or mobile number instead,
// greyed, while the cell's value stays the home number.
TEST_F(ScreensTest, PhoneColumnShowsTheNumberTheContactHas)
{
    // The first number present is shown, in the order home, work, mobile. The second contact has
    // both work and mobile and shows the work number; the third has only the mobile one. The last
    // has none, so its cell is empty and must not be grey.
    struct Case {
        const char* last;
        const char* home;
        const char* work;
        const char* mobile;
        const char* shown;
        bool greyed;
    } const cases[] = {
        {"Ávila", "+34 91 1112233", "+34 91 9998877", "+34 600 111222", "+34 91 1112233", false},
        {"Łukasiewicz", "", "+48 22 5556677", "+48 501 222333", "+48 22 5556677", true},
        {"Øster", "", "", "+45 20 334455", "+45 20 334455", true},
        {"Zeller", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        addContactRow(QString::fromUtf8(c.last), QStringLiteral("Kim"), QString::fromUtf8(c.home),
                      QStringLiteral("Town"));
        // The contact just added is still the current row, so its other two numbers can be filled
        // in here.
        auto& t = *prog().ContactGridRecordset;
        t.Fields(QStringLiteral("PhoneWork")).setValue(vb::Variant(QString::fromUtf8(c.work)));
        t.Fields(QStringLiteral("PhoneMobile")).setValue(vb::Variant(QString::fromUtf8(c.mobile)));
        t.Update();
    }
    rebind();
    PLMADODB::SetAllColCaptions();
    w().vcardView_click();
    w().Show();
    w().Move(0, 0, 15000, 7000);
    w().PLMResize();
    QCoreApplication::processEvents();
    QAbstractItemModel* model = w().GridEXCard.view()->model();
    // This test does not call fill, so the grid holds exactly the four contacts above.
    ASSERT_EQ(model->rowCount(), int(std::size(cases)));
    for (int r = 0; r < model->rowCount(); ++r) {
        // Model columns count from 0: 2 is the last name and 5 the phone number. The case is
        // looked up by name, so a sorted grid does no harm.
        const QString last = model->index(r, 2).data().toString();
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const Case& k) { return QString::fromUtf8(k.last) == last; });
        ASSERT_NE(c, std::end(cases)) << last.toStdString();
        SCOPED_TRACE(c->last);
        EXPECT_EQ(model->index(r, 5).data().toString(), QString::fromUtf8(c->shown));
        // The edit role gives the stored value, which stays empty for a contact without a home
        // number, so the borrowed number never passes for one.
        EXPECT_EQ(model->index(r, 5).data(Qt::EditRole).toString(), QString::fromUtf8(c->home));
        // A cell without a colour of its own gives an invalid QColor, which is not equal to grey,
        // so the ordinary cells count as not greyed.
        EXPECT_EQ(model->index(r, 5).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::gray), c->greyed);
    }
    // Names with accents and strokes stand among their letters.
    QStringList order;
    for (int r = 0; r < model->rowCount(); ++r)
        order << model->index(r, 2).data().toString();
    // By plain character code Zeller would come first, because Á, Ø and Ł all lie behind Z; the
    // expected order treats them like A, O and L.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Ávila"), QStringLiteral("Łukasiewicz"), QStringLiteral("Øster"),
                                  QStringLiteral("Zeller")}));
    forms::drive::grabWindow(w(), QStringLiteral("MainWindow_Contacts_PhoneNumbers"));
}

} // namespace
