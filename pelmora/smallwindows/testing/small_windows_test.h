#pragma once
// A small stand-in of the main window for the tests of the small windows
// (its place, icon and two grids, as the main window link asks them), and
// their fixture: a fresh program in English, the window linked, and the
// shell's openings noted instead of made.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/foundation/testing/reports.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "platform/forms/pictures.h"
#include "platform/shell/shell.h"
#include "platform/testsupport/testenv.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace smallwindowstesting {

class MainWindow : public forms::Form, public SmallWindows::MainWindowLink {
public:
    MainWindow() : Form(QStringLiteral("Main_Form")) {}
    void design() override { Move(1500, 1200, 10500, 4500); }
    void Form_Resize() override
    {
        for (forms::Grid& g : grids)
            g.Move(0, 0, ScaleWidth(), ScaleHeight());
    }
    forms::Form& mainForm() override { return *this; }
    QPixmap mainIcon() override { return icon; }
    forms::Grid& GridEXCal() override { return grids[0]; }
    forms::Grid& GridEXCard() override { return grids[1]; }

    forms::Grid grids[2] = {{this, QStringLiteral("GridEXCal")}, {this, QStringLiteral("GridEXCard")}};
    QPixmap icon;
};

// A picture of `size` pixels in one colour with a frame, as a resource.
inline QImage swatch(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::darkBlue);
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
        SmallWindows::setMainWindowLink(&main);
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
        main.Unload();
        FreshProgram::TearDown();
    }

    static QString reportText() { return testsupport::reportText(); }

    MainWindow main;
    // Addresses opened and programs started through the shell.
    QStringList opened;
    QStringList started;
};

} // namespace smallwindowstesting
