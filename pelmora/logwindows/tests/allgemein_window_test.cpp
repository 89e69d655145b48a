// The window, font and help helpers.

#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/testing/url_catcher.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

namespace {

// Checks the Allgemein helpers that measure text, choose and apply fonts, open the help file,
// unload windows and switch the mouse pointer. A small sample window stands in for the program's
// real ones, and its name is a parameter because SetFont and UnloadOtherForms treat some windows
// differently by name. Its controls start with fonts unlike the ones the tests apply, so a font
// that was kept can be told from one that was set. State shared through prog(), CheckForm and
// log_Form comes from the fixture.
class SampleForm : public forms::Form {
public:
    explicit SampleForm(const QString& name) : Form(name) {}
    forms::Label BannerLabel{this, QStringLiteral("BannerLabel")};
    forms::Label Caption{this, QStringLiteral("Caption")};
    forms::Grid Rows{this, QStringLiteral("Rows")};
    forms::ProgressBar Progress{this, QStringLiteral("Progress")};

protected:
    void design() override
    {
        // Bold at 10 points: SetFont has to change the size to 14 and leave the bold, and both
        // show only from this start.
        forms::Font bold;
        bold.Bold = true;
        bold.Size = 10;
        BannerLabel.setFont(bold);
        forms::Font design;
        design.Name = QStringLiteral("DejaVu Sans");
        Caption.setFont(design);
        Progress.setFont(design);
    }
};

// Receives what the desktop would open.
class WindowHelpers : public LogRunFixture {};

// The text is measured in CheckForm's label, which keeps the last measurement, so each result is
// compared before the next call. At 8 points the result is the label's width + 5 x 8 = 40, at 12
// points the width + 60.
TEST_F(WindowHelpers, GetStringSizeAddsFiveTwipsAPoint)
{
    const QString text = QStringLiteral("Date of transfers:");
    const int16_t at8 = Allgemein::GetStringSize(text, QStringLiteral("DejaVu Sans"), 8);
    forms::Label& label = CheckForm::instance().CheckLabel;
    EXPECT_EQ(at8, label.Width() + 40);
    EXPECT_FALSE(label.Font().Bold);
    const int16_t at12 = Allgemein::GetStringSize(text, QStringLiteral("DejaVu Sans"), 12);
    EXPECT_GT(at12, at8);
    EXPECT_EQ(at12, label.Width() + 60);
    // An empty text measures the empty label and 5 x size.
    const int16_t empty = Allgemein::GetStringSize(QString(), QStringLiteral("DejaVu Sans"), 8);
    EXPECT_EQ(empty, label.Width() + 40);
}

// Default-Font is a placeholder: an interactive run turns it into an empty face name, a silent run
// passes it on literally. A real font name goes through unchanged.
TEST_F(WindowHelpers, GetFontByRunAndFontSetting)
{
    struct Case {
        const char* name;
        const char* formFont;
        int16_t silent;
        const char* face;
        const char* formFontAfter;
    };
    const Case cases[] = {
        {"default font, interactive", "Default-Font", 0, "", "Default-Font"},
        {"default font, silent", "Default-Font", -1, "Default-Font", "Default-Font"},
        {"named font", "DejaVu Serif", 0, "DejaVu Serif", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().GlobalCommandSilent = c.silent;
        FontObject sizeFont, userFont;
        // Both fonts go in bold, so that the checks below prove getFont clears it.
        userFont.Bold = sizeFont.Bold = true;
        QString formFont = QString::fromLatin1(c.formFont);
        Allgemein::getFont(formFont, 11.5, sizeFont, userFont);
        EXPECT_EQ(userFont.Name, c.face);
        EXPECT_EQ(sizeFont.Name, c.face);
        EXPECT_EQ(userFont.Size, 11.5);
        EXPECT_EQ(sizeFont.Size, 11.5);
        EXPECT_FALSE(userFont.Bold);
        EXPECT_FALSE(sizeFont.Bold);
        EXPECT_EQ(formFont, c.formFontAfter);
        EXPECT_EQ(prog().UserLocaleID, "1031");
    }
}

TEST_F(WindowHelpers, SetFontOnAWindow)
{
    SampleForm form(QStringLiteral("Sample"));
    // The size font goes in named and bold and must come back with both reset; the user font is
    // the one applied.
    FontObject sizeFont{QStringLiteral("DejaVu Sans"), 9, true, 0};
    FontObject userFont{QStringLiteral("DejaVu Serif"), 11, false, 0};
    Allgemein::SetFont(form, sizeFont, userFont);
    EXPECT_TRUE(sizeFont.Name.isEmpty());
    EXPECT_FALSE(sizeFont.Bold);
    EXPECT_EQ(form.Font().Name, "DejaVu Serif");
    EXPECT_EQ(form.Caption.Font().Name, "DejaVu Serif");
    EXPECT_EQ(form.Caption.Font().Size, 11);
    // The banner keeps its bold and gets 14 points whatever the user's size.
    EXPECT_EQ(form.BannerLabel.Font().Name, "DejaVu Serif");
    EXPECT_EQ(form.BannerLabel.Font().Size, 14);
    EXPECT_TRUE(form.BannerLabel.Font().Bold);
    EXPECT_EQ(form.Rows.Font().Name, "DejaVu Serif");
    // 285 twips are 19 pixels at 15 twips a pixel, the least height the heading row may have.
    EXPECT_GE(form.Rows.view()->horizontalHeader()->minimumHeight(), forms::toPixels(285));
    // The progress bar is left out and keeps the face from design().
    EXPECT_EQ(form.Progress.Font().Name, "DejaVu Sans");
    form.Unload();

    // The notice box, the start picture and the about box keep their controls' fonts.
    SampleForm about(QStringLiteral("frmAbout"));
    Allgemein::SetFont(about, sizeFont, userFont);
    EXPECT_EQ(about.Font().Name, "DejaVu Serif");
    EXPECT_EQ(about.Caption.Font().Name, "DejaVu Sans");
    about.Unload();
}

TEST_F(WindowHelpers, HelpOpensTheFileWhenPresentAndTheViewerReportsItsAbsence)
{
    Allgemein::SetHelp(QStringLiteral("0407"));
    EXPECT_EQ(prog().AppHelpFile, "c:\\Pelmora\\HELPFILE_CVN50.hlp");

    // The box is announced before CallHelp, as the call itself brings it up.
    expectBox(QStringLiteral("No help file is installed (c:\\Pelmora\\HELPFILE_CVN50.hlp was not found)."));
    Allgemein::CallHelp();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].answers(), std::vector<int>{msgbox::vbOK});

    // The Windows path is mapped to a local one, and its folder has to be made first because
    // QFile::open creates no folders.
    const QString path = platform::mapPath(prog().AppHelpFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("help");
    file.close();
    // The catcher has to exist before the second call, so that the URL lands in it and not on the
    // desktop.
    forms::drive::UrlCatcher catcher;
    Allgemein::CallHelp();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QFileInfo(path).absoluteFilePath());
}

// Windows are kept by name: Main_Form and Status_Anzeige stay loaded, while the search window and
// the detail log go.
TEST_F(WindowHelpers, UnloadOtherFormsKeepsTheMainAndTheProgressWindow)
{
    SampleForm main(QStringLiteral("Main_Form"));
    SampleForm progress(QStringLiteral("Status_Anzeige"));
    SampleForm other(QStringLiteral("frmSearch"));
    main.Load();
    progress.Load();
    other.Load();
    log_Form::instance().Load();
    Allgemein::UnloadOtherForms();
    EXPECT_TRUE(main.isLoaded());
    EXPECT_TRUE(progress.isLoaded());
    EXPECT_FALSE(other.isLoaded());
    EXPECT_FALSE(log_Form::instance().isLoaded());
    // UnloadOtherForms left these two loaded, so the test unloads them itself.
    main.Unload();
    progress.Unload();
}

TEST_F(WindowHelpers, BusyCursor)
{
    SampleForm form(QStringLiteral("Sample"));
    Allgemein::SwitchMousCursor(form);
    EXPECT_EQ(form.MousePointer(), 11);
    Allgemein::ResetMousCursor(form);
    EXPECT_EQ(form.MousePointer(), 0);
    form.Unload();
}

} // namespace
