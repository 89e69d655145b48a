// The options dialog's layout: the places and sizes the formulas give, the
// silent and the Spanish variants, tool tips, and pictures of every tab.

#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/options/tests/options_fixture.h"
#include "platform/forms/app_style.h"
#include "platform/forms/testing/driver.h"

#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class OptionsLayoutTest : public OptionsFixture {
protected:
    static void expectRect(const Einstellungen& d, const char* name, float left, float top, float width, float height)
    {
        SCOPED_TRACE(name);
        const TwipsRect r = d.layoutTwips().at(QString::fromUtf8(name));
        EXPECT_FLOAT_EQ(r.Left, left);
        EXPECT_FLOAT_EQ(r.Top, top);
        if (width >= 0) { // else sized to its text, checked on its own
            EXPECT_FLOAT_EQ(r.Width, width);
        }
        EXPECT_FLOAT_EQ(r.Height, height);
    }
};

TEST_F(OptionsLayoutTest, SpotValues)
{
    struct Spot {
        const char* name;
        float left, top, width, height;
    };
    const Spot spots[] = {
        {"Einstellungen", 0, 0, 7200, 6700},
        {"SSTab1", 50, 50, 7000, 5800},
        {"cmdok", 3195, 5900, 1335, 375},
        {"cmdcancel", 5197.5f, 5900, 1335, 375},
        {"Allgemein_Frame", 50, 600, 6600, 4900},
        {"autodel_check", 2185, 150, 2830, 400},
        {"sync_check", 2185, 870, 2830, 400},
        {"ReadOnStart", 2185, 1570, 2830, 520},
        {"ReadonStartvCard", 350, 820, 2830, 500},
        {"saveFrame", 250, 2970, 6350, 1470},
        {"saveNow", 50, 335, 2800, 400},
        {"saveLater", 50, 785, 2800, 400},
        {"comport_Frame", 3350, 2970, 2920, 685},
        {"port_label", 100, 312.5f, 735, 230},
        {"cboPort", 935, 312.5f, 1215, 315},
        {"Puffer_Frame", 3350, 2970, 2920, 1470},
        {"Puffer_Label", 100, 735, 1800, 230},
        {"Folder_Frame", 250, 2030, 6300, 800},
        {"FolderComboBox", 100, 300, 6100, 315},
        {"Font_Frame", 250, 1370, 6300, 650},
        {"Font_auswahl", 1435, 250, 2000, 315},
        {"FontSize_Label", 3835, 250, 735, 230},
        {"FontSize_Auswahl", 4670, 250, 735, 315},
        {"autodelete_zeit_frame", 350, 0, 5800, 1995},
        {"loeschen_vor_option", 350, 370, 3055, 230},
        {"DTPicker1", 3705, 370, -1, 315},
        {"loeschen_letzten_option", 350, 900, 3055, 230},
        {"loeschen_letzten_anzahl", 3705, 900, 490, 285},
        {"termin_loeschen_label", 4245, 900, 1095, 500},
        {"vergangene_option", 350, 1430, 3055, 400},
        {"serie_delete_check", 3695, 1345, 2055, 450},
        {"delete_terminrypen_frame", 350, 2195, 5800, 2650},
        {"delete_all_option", 300, 360, 3855, 230},
        {"delete_important_option", 300, 2340, 3855, 230},
        {"dan_image", 250, 200, 480, 480},
        {"kat_image", 250, 3680, 480, 480},
        {"dänisch_option", 830, 320, 1800, 230},
        {"katalanisch_option", 830, 3800, 1800, 230},
        {"hol_image", 3630, 450, 480, 480},
        {"tur_image", 3630, 3350, 480, 480},
        {"niederländisch_option", 4210, 570, 1800, 230},
        {"tuerkisch_option", 4210, 3470, 1800, 230},
        {"typ_frame", 250, 100, -1, 1855},
        {"ueberschreibt_Option", 300, 150, 2500, 400},
        {"fuellt_Option", 300, 650, 2500, 230},
        {"uebernimmt_Option", 300, 980, 2500, 400},
        {"abgleich_Option", 300, 1480, 2500, 230},
        {"termintypen_frame", 250, 2105, 2400, 2800},
        {"all_check", 250, 320, 2010, 230},
        {"treffen_check", 250, 980, 2010, 255},
        {"geburtstage_check", 250, 1335, 2010, 230},
        {"important_check", 250, 2325, 2010, 230},
        {"zeitraum_frame", 2750, 2105, -1, 2800},
        {"Alarm_Option", 200, 190, 1320, 400},
        {"Alarm_Anzahl", 1660, 230, 490, 285},
        {"Alarm_Label", 2250, 290, 615, 230},
        {"ab_heute_Option", 200, 690, 1810, 400},
        {"ab_kalender_auswahl", 2250, 690, -1, 315},
        {"Einträge_von_bis_Option", 200, 1190, 1810, 400},
        {"von_date", 2250, 1190, -1, 315},
        {"bis_label", 200, 1690, 1810, 230},
        {"bis_date", 2250, 1690, -1, 315},
        {"nächsten_Option", 200, 2070, 1320, 230},
        {"nächsten_anzahl", 1660, 2070, 490, 285},
        {"auswahl", 2250, 2070, 1215, 315},
    };
    Einstellungen& d = dialog();
    for (const Spot& s : spots)
        expectRect(d, s.name, s.left, s.top, s.width, s.height);
    // The date fields are as wide as their dates need, at least 1215; the
    // range frame grows with them.
    const float dateWidth = float(std::max(1215, d.von_date.widthForDates(Allgemein::toFormsFont(prog().UserFont))));
    for (const char* name : {"DTPicker1", "ab_kalender_auswahl", "von_date", "bis_date"})
        EXPECT_FLOAT_EQ(d.layoutTwips().at(QString::fromLatin1(name)).Width, dateWidth) << name;
    EXPECT_FLOAT_EQ(d.layoutTwips().at(QStringLiteral("zeitraum_frame")).Width,
                    std::max(3500.0f, 2250 + dateWidth + 35 + forms::toTwips(forms::kFrameLinePixels)));
    // The sync type frame ends where the range frame below it ends.
    EXPECT_NEAR(d.layoutTwips().at(QStringLiteral("typ_frame")).Width,
                2750 + d.layoutTwips().at(QStringLiteral("zeitraum_frame")).Width - 250, 15);
    EXPECT_FLOAT_EQ(d.layoutTwips().at(QStringLiteral("chinsimp_option")).Width, 2000);
    EXPECT_FLOAT_EQ(d.layoutTwips().at(QStringLiteral("chintra_option")).Height, 330);
    // The spare-places box measures "9999" in the user font.
    EXPECT_GT(d.layoutTwips().at(QStringLiteral("Puffer_Anzahl")).Width, 0);
    EXPECT_FLOAT_EQ(d.layoutTwips().at(QStringLiteral("Puffer_Anzahl")).Left, 2200);

    // The window shows the places on its pixel grid.
    EXPECT_NEAR(d.cmdcancel.Left(), 5197.5, 15);
    EXPECT_EQ(d.cmdok.Left(), 3195);
    EXPECT_NEAR(d.autodel_check.Left(), 2185, 15);
}

TEST_F(OptionsLayoutTest, VisibleAfterTheLayout)
{
    Einstellungen& d = dialog();
    EXPECT_EQ(d.SSTab1.Tab(), 0);
    EXPECT_TRUE(d.SSTab1.TabVisible(1));
    EXPECT_FALSE(d.SSTab1.TabVisible(2));
    EXPECT_FALSE(d.SSTab1.TabVisible(3));
    for (forms::Control* hidden : std::initializer_list<forms::Control*>{
             &d.ReadonStartvCard, &d.Folder_Frame, &d.comport_Frame, &d.Font_Frame, &d.Puffer_Frame, &d.Puffer_Label,
             &d.Puffer_Anzahl, &d.RLX_Check, &d.FontSize_Auswahl, &d.FontSize_Label})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name().toStdString();
    for (forms::Control* shown : std::initializer_list<forms::Control*>{&d.autodel_check, &d.sync_check, &d.ReadOnStart, &d.saveFrame})
        EXPECT_TRUE(shown->Visible()) << shown->Name().toStdString();
    EXPECT_TRUE(d.Puffer_Anzahl.Enabled());
    EXPECT_EQ(d.ReadOnStart.ToolTipText(), "Read calendar entries from mobile at start");
    EXPECT_EQ(d.delete_important_option.ToolTipText(), "All anniversaries will be deleted");
    EXPECT_EQ(d.delete_anniversy_option.ToolTipText(), "");
    EXPECT_EQ(d.languageImage(QStringLiteral("tur_image")).ToolTipText(), "Set language toTurkish");
    EXPECT_EQ(d.cmdcancel.Caption(), "Cancel");
    EXPECT_EQ(d.von_date.Format(), prog().ShortDateFormat.toLower());
}

TEST_F(OptionsLayoutTest, SpanishMeetingsBoxIsTaller)
{
    prog().Sprache = QStringLiteral("0C0A");
    Einstellungen& d = dialog();
    expectRect(d, "treffen_check", 250, 980, 2010, 500);
    expectRect(d, "geburtstage_check", 250, 1580, 2010, 230);
    expectRect(d, "important_check", 250, 2570, 2010, 230);
}

TEST_F(OptionsLayoutTest, SilentRun)
{
    prog().GlobalCommandSilent = -1;
    prog().MobileEntriesKnown = 0;
    Einstellungen& d = dialog();
    for (int tab : {1, 2, 3})
        EXPECT_FALSE(d.SSTab1.TabVisible(tab));
    EXPECT_EQ(d.SSTab1.Tab(), 0);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&d.ReadOnStart, &d.ReadonStartvCard, &d.autodel_check,
                                                                    &d.sync_check, &d.saveNow, &d.saveLater,
                                                                    &d.Font_auswahl, &d.FontSize_Auswahl})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    EXPECT_FALSE(d.Puffer_Anzahl.Enabled());
    expectRect(d, "cmdcancel", 5197.5f, 5900, 1335, 375);
}

// Every date field shows its whole date in the user's format, and stays
// inside its frame; the picture shows the widest format.
TEST_F(OptionsLayoutTest, DateFieldsHoldTheirDates)
{
    struct Case {
        const char* profile;
        const char* picture; // the user's own short date, or the profile's
    };
    const Case cases[] = {
        {"de-DE", nullptr}, {"en-US", nullptr},       {"ko-KR", nullptr},
        {"system", nullptr}, {"en-GB", "dd MMM yyyy"}, {"de-DE", "dd. MMM yyyy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + (c.picture ? c.picture : ""));
        // The user's formats from the profile, the other settings kept.
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(c.profile)));
        Registry_funktions::RegDateTimeFormatGet();
        if (c.picture)
            prog().ShortDateFormat = QString::fromLatin1(c.picture);
        Einstellungen& d = dialog();
        d.Show();
        // Each field on its page, shown as the user sees it.
        const std::pair<int, forms::DateControl*> fields[] = {
            {1, &d.DTPicker1}, {4, &d.ab_kalender_auswahl}, {4, &d.von_date}, {4, &d.bis_date}};
        for (const auto& [tab, date] : fields) {
            SCOPED_TRACE(date->Name().toStdString());
            d.SSTab1.setTab(tab);
            QWidget* field = date->widget();
            const auto* edit = field->findChild<QLineEdit*>(QStringLiteral("edit"));
            ASSERT_NE(edit, nullptr);
            for (int month = 1; month <= 12; ++month) {
                date->setValue(oledate::DateSerial(2026, month, 28));
                const QString text = edit->text();
                EXPECT_GE(edit->width() - 2 * 2 - 1, edit->fontMetrics().horizontalAdvance(text)) << text.toStdString();
            }
            EXPECT_TRUE(field->parentWidget()->rect().contains(field->geometry()));
        }
        const QWidget* range = d.zeitraum_frame.widget();
        EXPECT_TRUE(range->parentWidget()->rect().contains(range->geometry()));
        if (c.picture && QByteArray(c.picture) == "dd. MMM yyyy")
            forms::drive::grabWindow(d, QStringLiteral("options_sync_month_names"));
        d.Unload();
    }
}

// A frame's line runs through its caption's middle, above its first
// controls: none stands on the line (the sync type's first option did).
TEST_F(OptionsLayoutTest, NoControlStandsOnItsFramesLine)
{
    Einstellungen& d = dialog();
    d.Show();
    int frames = 0;
    for (int tab : {0, 1, 4}) {
        d.SSTab1.setTab(tab);
        forms::DoEvents();
        for (QGroupBox* box : d.window()->findChildren<QGroupBox*>()) {
            if (!box->isVisible() || box->title().isEmpty())
                continue;
            SCOPED_TRACE(box->title().toStdString());
            ++frames;
            // Down the frame's right part, clear of the caption: the first
            // pixel unlike the one above it is the line.
            const QImage picture = box->grab().toImage();
            const int x = picture.width() - 8;
            int line = -1;
            for (int y = 1; y < picture.height() && line < 0; ++y)
                if (picture.pixel(x, y) != picture.pixel(x, 0))
                    line = y;
            ASSERT_GE(line, 0);
            EXPECT_LE(line, box->fontMetrics().height());
            for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible()) {
                    EXPECT_GT(child->y(), line) << child->objectName().toStdString();
                }
            }
        }
    }
    EXPECT_GE(frames, 5);
    d.Unload();
}

// The tab control draws each page's frame: a page frame draws no line of
// its own for its groups to stand on. Along every edge of a page, where no
// control stands, the page looks as it does a few pixels inside. The dialog
// is a dialog to the window manager: of fixed size, with neither a
// minimise nor a maximise button.
TEST_F(OptionsLayoutTest, APageIsOneFrameAndTheDialogNeitherMinimisesNorMaximises)
{
    Einstellungen& d = dialog();
    d.autodel_check.setValue(1);
    d.sync_check.setValue(1);
    d.Show();
    const struct {
        int tab;
        forms::Frame* page;
    } pages[] = {{0, &d.Allgemein_Frame}, {1, &d.Autodelete_Frame}, {4, &d.Sync_Frame}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page->Name().toStdString());
        d.SSTab1.setTab(p.tab);
        forms::DoEvents();
        QWidget* page = p.page->widget();
        ASSERT_TRUE(page->isVisible());
        const QImage picture = page->grab().toImage();
        const QRect all = picture.rect();
        const auto free = [&](QPoint at) {
            QWidget* child = page->childAt(at);
            return !child || child == page;
        };
        int looked = 0;
        QStringList lines; // edge points unlike the page inside them
        const auto look = [&](QPoint edge, QPoint inward) {
            const QPoint inside = edge + inward * 4;
            if (!free(edge) || !free(inside) || !all.contains(inside))
                return;
            ++looked;
            if (picture.pixel(edge) != picture.pixel(inside))
                lines << QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y());
        };
        for (int x = 0; x < all.width(); x += 7) {
            look({x, 0}, {0, 1});
            look({x, all.height() - 1}, {0, -1});
        }
        for (int y = 0; y < all.height(); y += 7) {
            look({0, y}, {1, 0});
            look({all.width() - 1, y}, {-1, 0});
        }
        EXPECT_GT(looked, 20);
        EXPECT_TRUE(lines.isEmpty()) << lines.size() << " points of a line, at " << lines.mid(0, 5).join(u' ').toStdString();
    }
    const Qt::WindowFlags flags = d.window()->windowFlags();
    EXPECT_EQ(d.window()->windowType(), Qt::Dialog);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d.window()->minimumSize(), d.window()->maximumSize());
    d.Unload();
}

// Pictures of the dialog as a person sees it.
TEST_F(OptionsLayoutTest, Pictures)
{
    Einstellungen& d = dialog();
    d.Show();
    forms::drive::grabWindow(d, QStringLiteral("options_general"));
    d.SSTab1.setTab(1);
    forms::drive::grabWindow(d, QStringLiteral("options_autodelete"));
    d.SSTab1.setTab(4);
    forms::drive::grabWindow(d, QStringLiteral("options_sync"));
    d.fuellt_Option.setValue(true);
    d.Einträge_von_bis_Option.setValue(true);
    forms::drive::grabWindow(d, QStringLiteral("options_sync_fromto"));
    // The language tab is hidden by the layout; shown here to see the list.
    d.SSTab1.setTabVisible(3, true);
    d.SSTab1.setTab(3);
    forms::drive::grabWindow(d, QStringLiteral("options_language"));
    d.Unload();

    prog().GlobalCommandSilent = -1;
    Einstellungen& silent = dialog();
    silent.Show();
    forms::drive::grabWindow(silent, QStringLiteral("options_silent"));
}

// The range frame's etched line stands clear of its fields: the date
// pickers' drop-down buttons and the unit list end a pixel or more before
// it, in the user's formats and fonts of every width; the sync type frame
// above it ends where it ends.
TEST_F(OptionsLayoutTest, TheRangeFramesLineStandsClearOfItsFields)
{
    for (const char* profile : {"de-DE", "en-US", "ko-KR"}) {
        SCOPED_TRACE(profile);
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(profile)));
        Registry_funktions::RegDateTimeFormatGet();
        Einstellungen& d = dialog();
        d.Show();
        d.SSTab1.setTab(4);
        d.Einträge_von_bis_Option.setValue(true);
        forms::DoEvents();
        QWidget* range = d.zeitraum_frame.widget();
        const QImage picture = range->grab().toImage();
        for (forms::Control* field : std::initializer_list<forms::Control*>{
                 &d.ab_kalender_auswahl, &d.von_date, &d.bis_date, &d.auswahl}) {
            SCOPED_TRACE(field->Name().toStdString());
            const QRect place = field->widget()->geometry();
            ASSERT_EQ(field->widget()->parentWidget(), range);
            // Just above the field, clear of every control: the line is the
            // run of pixels at the right unlike the frame's ground there.
            const int y = place.top() - 2;
            const QRgb ground = picture.pixel(place.left(), y);
            int line = picture.width();
            while (line > 0 && picture.pixel(line - 1, y) != ground)
                --line;
            ASSERT_LT(line, picture.width());
            EXPECT_LT(place.right() + 1, line) << "the field reaches the frame's line at " << line;
        }
        EXPECT_EQ(d.typ_frame.widget()->geometry().right(), range->geometry().right());
        if (QByteArray(profile) == "de-DE")
            forms::drive::grabWindow(d, QStringLiteral("options_sync_range_frame"));
        d.Unload();
    }
}

} // namespace
