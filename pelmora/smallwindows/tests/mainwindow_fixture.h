/*
 * Prepares a program with real grid tables behind the two grids, for tests that need columns and
 * rows. SetUp starts a fresh program, binds the tables to the grids, captions the columns and then
 * links the window; tests add their rows afterwards through the two row helpers. Openings through
 * the shell end up in two lists. TearDown fails a test that leaves an error report behind, so a
 * test expecting one must clear it.
 */
#pragma once
// A small stand-in of the main window for the tests of the small windows:
// its two grids bound to the grid tables by the start-up's own table set-up,
// the columns shown and captioned as the grid set-up does, and a few rows.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/foundation/testing/reports.h"
#include "pelmora/mainwindow/gridtableviews.h"
#include "pelmora/mainwindow/testing/log_window.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/forms/pictures.h"
#include "platform/shell/shell.h"
#include "platform/testsupport/testenv.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <utility>
#include <vector>

namespace smallwindows_test {

// Form and link in one object, so mainForm() can return the object itself.
class MainWindow : public forms::Form, public SmallWindows::MainWindowLink {
public:
    MainWindow() : Form(QStringLiteral("Main_Form")) {}
    void design() override { Move(1500, 1200, 10500, 4500); }
    void Form_Resize() override
    {
        // Both grids fill the whole inner area and lie over each other.
        for (forms::Grid& g : grids)
            g.Move(0, 0, ScaleWidth(), ScaleHeight());
    }
    forms::Form& mainForm() override { return *this; }
    QPixmap mainIcon() override { return icon; }
    forms::Grid& GridEXCal() override { return grids[0]; }
    forms::Grid& GridEXCard() override { return grids[1]; }

    // The order is fixed: 0 is the calendar and 1 the contacts, which captionColumns() relies on.
    forms::Grid grids[2] = {{this, QStringLiteral("GridEXCal")}, {this, QStringLiteral("GridEXCard")}};
    QPixmap icon;
};

using LogWindow = mainwindowtesting::LogWindow;

// A picture of `size` pixels in one colour with a frame, as a resource.
inline QImage swatch(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::darkBlue);
    // The far edges are drawn at size minus one, as a rectangle of the full size would put them
    // outside the image.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

class SmallWindowsTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        LanguageTexts::useEnglish(prog().LanguageTexts);
        forms::pictures::add(QStringLiteral("CVN62_16"), swatch({32, 32}, QColor(0, 128, 128)),
                             forms::pictures::Kind::Icon);
        main.icon = QPixmap::fromImage(swatch({16, 16}, QColor(0, 128, 128)));
        // The views go in before the tables are created, because that set-up binds the tables to
        // them. The captions come after it, since they need the grids' columns.
        PLMADODB::setTableViews(&views);
        // A failure here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        captionColumns();
        SmallWindows::setMainWindowLink(&main);
        // Both launchers answer true, so the calling code takes the opening as done although
        // nothing is started.
        shell::setLauncher({[this](const QUrl& u) {
                                opened << u.toString();
                                return true;
                            },
                            [this](const QString& p) {
                                started << p;
                                return true;
                            }});
    }
    void TearDown() override
    {
        EXPECT_TRUE(ErrorsCode::reports().empty()) << reportText().toStdString();
        shell::setLauncher({});
        // Withdrawn while the member it points to still exists.
        PLMADODB::setTableViews(nullptr);
        main.Unload();
        log.Unload();
        FreshProgram::TearDown();
    }

    static QString reportText() { return testsupport::reportText(); }

    // Columns shown and captioned as the grid set-up shows them.
    void captionColumns()
    {
        // Pairs of a column number and the id of its caption text; columns count from 1.
        const std::vector<std::pair<int, int>> cal = {{4, 484}, {5, 486}, {6, 488}, {7, 492}, {8, 490}};
        const std::vector<std::pair<int, int>> card = {{3, 494}, {4, 496}, {5, 513}, {6, 498},
                                                       {7, 500}, {8, 502}, {9, 504}};
        for (int g = 0; g < 2; ++g) {
            forms::Grid& grid = main.grids[g];
            // Shows the first three calendar columns or the first two contact columns and hides
            // the rest; the pairs below then bring back those with a caption. The calendar ends up
            // with 1 to 8 shown, the contacts with 1 to 9 and, from the lines after the loop, 10.
            for (int c = 1; c <= grid.ColumnCount(); ++c)
                grid.Columns(c).setVisible(c <= (g == 0 ? 3 : 2));
            for (const auto& [col, id] : g == 0 ? cal : card) {
                grid.Columns(col).setVisible(true);
                grid.Columns(col).setCaption(prog().LanguageTexts[id]);
            }
        }
        main.GridEXCard().Columns(10).setVisible(true);
        main.GridEXCard().Columns(10).setCaption(QStringLiteral("VIP"));
    }

    // Calendar rows: one per subject, on consecutive days of May 2024.
    void addCalendarRows(const QStringList& subjects)
    {
        adodb::Recordset& t = *prog().CalendarGridRecordset;
        // Goes on from the rows already there: with two rows present the next one gets 3 May, so a
        // second call does not repeat dates.
        int day = 1 + t.RecordCount();
        for (const QString& s : subjects) {
            PLMADODB::vCalCreateNewRecord(t);
            t.Fields(QStringLiteral("StartDate")).setValue(vb::Variant::fromDate(oledate::DateSerial(2024, 5, day++)));
            t.Fields(QStringLiteral("StartTime")).setValue(vb::Variant(QStringLiteral("09:30")));
            t.Fields(QStringLiteral("Text")).setValue(vb::Variant(s));
            t.Update();
        }
        // Leaves the first row current instead of the last one added.
        t.MoveFirst();
    }

    // Contact rows: last name, first name, phone.
    void addContactRows(const std::vector<std::vector<QString>>& rows)
    {
        adodb::Recordset& t = *prog().ContactGridRecordset;
        // Each row must hold at least three texts, since they are read by index without a check.
        for (const auto& r : rows) {
            PLMADODB::vCardCreateNewRecord(t);
            t.Fields(QStringLiteral("LastName")).setValue(vb::Variant(r[0]));
            t.Fields(QStringLiteral("FirstName")).setValue(vb::Variant(r[1]));
            t.Fields(QStringLiteral("Phone")).setValue(vb::Variant(r[2]));
            t.Update();
        }
        t.MoveFirst();
    }

    forms::Grid& cal() { return main.GridEXCal(); }
    forms::Grid& card() { return main.GridEXCard(); }

    MainWindow main;
    LogWindow log;
    // Addresses opened and programs started through the shell.
    QStringList opened;
    QStringList started;
    // Declared after the two windows, because members are built in this order and the views take
    // grids from both.
    PLMADODB::GridTableViews views{main.GridEXCal(), main.GridEXCard(), log.logAuflistung,
                                   log.logContact,   log.GridEXPLMFehler, [] {}};
};

} // namespace smallwindows_test
