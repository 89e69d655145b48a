// The editor's Help menu: the program's help file and its about box, and the
// editor open with the edits afterwards.
#include "caleditor_fixture.h"

#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/smallwindows/frmabout.h"
#include "platform/forms/testing/driver.h"
#include "platform/forms/testing/url_catcher.h"
#include "platform/resources/resources.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace caleditor_test {
namespace {

// Both tests change the text before using the menu, so a reload or a lost edit afterwards would
// show.
class HelpMenu : public EditorTest {
protected:
    MobileEntry& editedEntry()
    {
        existingEntry(3);
        MobileEntry& e = load();
        e.EntryDescriptionText.setText(QStringLiteral("Dentist at noon"));
        return e;
    }

    // EntryToolBusy must be back at 0, since the tool click has ended. The empty call list shows
    // that the menu caused no delete, rebind or refresh in the main window.
    void expectStillEditing(MobileEntry& e)
    {
        EXPECT_TRUE(e.isLoaded());
        EXPECT_EQ(prog().EntryEditorLoaded, -1);
        EXPECT_EQ(prog().EntryToolBusy, 0);
        EXPECT_EQ(e.EntryDescriptionText.Text(), QStringLiteral("Dentist at noon"));
        EXPECT_TRUE(e.EntryDescriptionText.Enabled());
        EXPECT_TRUE(main.calls.isEmpty()) << main.calls.join(u',').toStdString();
    }
};

TEST_F(HelpMenu, HelpOpensTheProgramsHelpFile)
{
    // The home folder is set before SetHelp and AppHelpFile is read after it. The path is in
    // Windows form, so mapPath turns it into the one the file is really created under.
    prog().HomeDir = QStringLiteral("c:\\Pelmora");
    Allgemein::SetHelp(QStringLiteral("0409"));
    const QString path = platform::mapPath(prog().AppHelpFile);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("help");
    file.close();

    MobileEntry& e = editedEntry();
    // Has to exist before the click, so the address is caught in the test instead of being handed
    // to the desktop.
    forms::drive::UrlCatcher catcher;
    EXPECT_TRUE(forms::drive::clickTool(e.ActiveBar21, QStringLiteral("Help"), QStringLiteral("EntryHelp")));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QFileInfo(path).absoluteFilePath());
    expectStillEditing(e);
}

TEST_F(HelpMenu, AboutShowsTheAboutBoxOverTheEditor)
{
    // The about box takes the web address from the language library.
    prog().HomeDir = QStringLiteral("c:\\Pelmora");
    // The library is written to the mapped form of the same path the program state names, filled
    // with the English texts.
    prog().LanguageLibraryPath = SprachenStrings::libraryPath(QStringLiteral("0809"));
    ASSERT_TRUE(platform::writeFileAtomically(platform::mapPath(prog().LanguageLibraryPath),
                                              resources::writeStringTable(LanguageTexts::english())));
    MobileEntry& e = editedEntry();
    // The editor has to be on screen so that its window can own the about box.
    e.Show();
    frmAbout& about = frmAbout::instance();
    bool modal = false, owned = false;
    // The click below does not return while the modal box is open, so the checks are queued first
    // and run from the box's own event loop. Unload at the end closes the box and lets the click
    // return; without it the test would hang. Both flags start as false, so a box that never
    // appears fails the test.
    QTimer::singleShot(0, [&] {
        modal = about.isShownModally() && about.Visible();
        owned = about.window()->parentWidget() == e.window();
        forms::drive::grabWindow(about, QStringLiteral("caleditor_about"));
        about.Unload();
    });
    EXPECT_TRUE(forms::drive::clickTool(e.ActiveBar21, QStringLiteral("Help"), QStringLiteral("EntryAbout")));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(owned);
    EXPECT_FALSE(about.isLoaded());
    expectStillEditing(e);
}

} // namespace
} // namespace caleditor_test
