// Silent runs: OPTIONS, BOTH, VCAL and VCARD against folder failures, with
// their exit statuses; no box, and the log file left behind.

#include "app_fixture.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/options/einstellungen.h"
#include "platform/outlook/store.h"
#include "platform/forms/testing/driver.h"
#include "platform/rlx/phoneimage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Main_Modul;

class SilentRun : public AppTest {
protected:
    void TearDown() override
    {
        msgbox::setSilent(false);
        AppTest::TearDown();
    }
    void faults(const QStringList& rules)
    {
        outlook::PimStore(QDir(home()).filePath(QStringLiteral("pim.sqlite"))).setFaultPlan(rules);
    }
    static int reported(int number)
    {
        int count = 0;
        for (const auto& r : ErrorsCode::reports())
            count += r.error.Number == number ? 1 : 0;
        return count;
    }
};

TEST_F(SilentRun, WordsAgainstFolderFailures)
{
    enum Setting { Fine, CalendarFolderFails, CalendarFolderFailsLater, ContactFolderFails, NoPim };
    struct Case {
        const char* word;
        Setting setting;
        int status;
        bool optionsShown;
        int calendarErrors = 0; // -1987 reports of a calendar folder setting
    };
    const Case cases[] = {
        {"OPTIONS", Fine, Ok, true},
        {"BOTH", Fine, Ok, false},
        {"VCAL", Fine, Ok, false},
        {"VCARD", Fine, Ok, false},
        // The calendar folder fails from the start: its error is logged
        // once, and only a run that uses the calendar fails for it.
        {"OPTIONS", CalendarFolderFails, Ok, true, 1},
        {"BOTH", CalendarFolderFails, FolderFailed, false, 1},
        {"VCAL", CalendarFolderFails, FolderFailed, false, 1},
        {"VCARD", CalendarFolderFails, Ok, false, 1},
        // It fails after the start-up's test: a run that uses the calendar
        // finds it, the others do not look.
        {"OPTIONS", CalendarFolderFailsLater, Ok, true, 0},
        {"BOTH", CalendarFolderFailsLater, FolderFailed, false, 1},
        {"VCAL", CalendarFolderFailsLater, FolderFailed, false, 1},
        {"VCARD", CalendarFolderFailsLater, Ok, false, 0},
        {"OPTIONS", ContactFolderFails, FolderFailed, false},
        {"BOTH", ContactFolderFails, FolderFailed, false},
        {"VCAL", ContactFolderFails, FolderFailed, false},
        {"VCARD", ContactFolderFails, FolderFailed, false},
        {"OPTIONS", NoPim, FolderFailed, false},
        {"BOTH", NoPim, FolderFailed, false},
        {"VCAL", NoPim, FolderFailed, false},
        {"VCARD", NoPim, FolderFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " setting " + std::to_string(c.setting));
        TearDown();
        SetUp();
        QString line = QString::fromLatin1(c.word);
        if (c.setting == CalendarFolderFails)
            faults({QStringLiteral("GetDefaultFolder after=1 hr=E_FAIL")});
        if (c.setting == CalendarFolderFailsLater)
            faults({QStringLiteral("GetDefaultFolder after=2 hr=E_FAIL")});
        if (c.setting == ContactFolderFails)
            faults({QStringLiteral("GetFolderFromID hr=E_FAIL")});
        if (c.setting == NoPim)
            line += QStringLiteral(" NOORG");
        commandLine(line);
        // The person at the options dialog closes it once it shows.
        bool optionsShown = false;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (Einstellungen::instance().isLoaded() && Einstellungen::instance().Visible()) {
                optionsShown = true;
                Einstellungen::instance().Unload();
            }
        });
        closer.start();
        const int status = Main();
        closer.stop();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(optionsShown, c.optionsShown);
        if (c.setting == CalendarFolderFails || c.setting == CalendarFolderFailsLater)
            EXPECT_EQ(reported(-1987), c.calendarErrors);
        else
            EXPECT_EQ(reported(-1987) > 0, c.status != Ok);
        EXPECT_TRUE(logWritten());
        EXPECT_FALSE(mainLoaded());
        EXPECT_TRUE(boxes.unexpected().empty());
    }
}

// The options run shows its dialog alone: the progress window of the start
// stays open out of sight, not as a strip at the screen's edge.
TEST_F(SilentRun, TheOptionsRunShowsItsDialogAlone)
{
    commandLine(QStringLiteral("OPTIONS"));
    QStringList shown;
    QString picture;
    const auto closer = forms::drive::whenShownModally([]() -> forms::Form& { return Einstellungen::instance(); }, [&] {
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && w->windowType() != Qt::ToolTip)
                shown << w->objectName();
        picture = forms::drive::grabWindow(Einstellungen::instance(), QStringLiteral("options_run_dialog_alone"));
        Einstellungen::instance().Unload();
    });
    EXPECT_EQ(Main(), Ok);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Einstellungen")});
    EXPECT_FALSE(picture.isEmpty());
    EXPECT_FALSE(mainLoaded());
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(SilentRun, APhoneThatDoesNotAnswerEndsTheRun)
{
    rlx::PhoneImage(QDir(home()).filePath(QStringLiteral("phone"))).setFaultPlan({QStringLiteral("gone")});
    commandLine(QStringLiteral("BOTH"));
    EXPECT_EQ(Main(), PhoneInfoFailed);
    EXPECT_TRUE(logWritten());
    EXPECT_TRUE(boxes.unexpected().empty());
}

TEST_F(SilentRun, ASecondSilentRunEndsWithoutABox)
{
    forms::App().PrevInstance = true;
    commandLine(QStringLiteral("VCAL"));
    EXPECT_EQ(Main(), AlreadyRunning);
    EXPECT_NE(prog().AppTitle, QStringLiteral("PLM2INST"));
    // The log it leaves says why it did nothing.
    ASSERT_TRUE(logWritten());
    QFile log(logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Pelmora is already running"));
    EXPECT_FALSE(mainLoaded());
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
