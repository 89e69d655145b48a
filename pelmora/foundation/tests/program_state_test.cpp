// The program-wide state: a group resets alone or with all the others, and a
// reset clears every hook and window link of the foundation.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/foundation/testing/log_tables.h"

#include <array>
#include <memory>

namespace {

// Changes the shared program state or drives calls that reach installed hooks, then checks what is
// left. The first test gives fields of several groups values unlike their defaults and resets in
// two stages. The hook test registers counting objects, runs one fixed sequence of calls before
// and after a full reset, and compares the counts. The last test fills the report record through
// the error handler alone.
class ProgramStateTest : public testsupport::FreshProgram {
protected:
    void TearDown() override
    {
        // Runs for every test here, also those that never installed the routine, and before the
        // base teardown, so a routine installed by runSteps does not outlive its test.
        ErrorsCode::installErrorRoutine(false);
        FreshProgram::TearDown();
    }
};

TEST_F(ProgramStateTest, AGroupResetsAloneOrWithTheOthers)
{
    ProgramState& p = prog();
    p.MobileCapacity = 7;
    p.MobilePaths.RootFolder = QStringLiteral("telecom");
    // 0 is a real change here, because this field's default is -1; a reset that merely zeroed the
    // group would fail below.
    p.UseRLX = 0;
    p.SyncTyp = 3;
    p.ShortDateFormat = QStringLiteral("yyyy-mm-dd");

    p.reset<PhoneState>();
    EXPECT_EQ(p.MobileCapacity, 0);
    EXPECT_TRUE(p.MobilePaths.RootFolder.isEmpty());
    EXPECT_EQ(p.UseRLX, -1);
    // SyncTyp and ShortDateFormat belong to other groups, so they must still hold the test's
    // values until the full reset.
    EXPECT_EQ(p.SyncTyp, 3);
    EXPECT_EQ(p.ShortDateFormat, QStringLiteral("yyyy-mm-dd"));

    p.reset();
    EXPECT_EQ(p.SyncTyp, 0);
    EXPECT_EQ(p.ShortDateFormat, QStringLiteral("dd.mm.yy"));
}

struct CountingMainWindow : ErrorsCode::MainWindowLink {
    int clearToolDisabled = 0;
    bool isVisibleAndEnabled() const override { return false; }
    void setFocus() override {}
    void disableClearTool() override { ++clearToolDisabled; }
};

struct CountingLogViews : logModul::LogViews {
    int errorRebinds = 0;
    void rebindTransferLogs(adodb::Recordset&, adodb::Recordset&) override {}
    void rebindErrorLog(adodb::Recordset&) override { ++errorRebinds; }
};

struct CountingSettingsWindow : Registry_funktions::SettingsWindow {
    mutable int screenAsked = 0;
    // The comma operator counts the call first and then returns the width; the counter is mutable
    // because the method is const.
    double screenWidth() const override { return ++screenAsked, 1024 * 15; }
    double screenHeight() const override { return 768 * 15; }
    int16_t windowState() const override { return 0; }
    double width() const override { return 9000; }
    double height() const override { return 6000; }
    double top() const override { return 0; }
    double left() const override { return 0; }
};

TEST_F(ProgramStateTest, AResetClearsEveryHookOfTheFoundation)
{
    CountingMainWindow mainWindow;
    CountingLogViews logViews;
    CountingSettingsWindow settingsWindow;
    int sunk = 0;
    int helpSet = 0;
    // Hooks refer to locals of this test, so the reset further down also has to drop them before
    // those locals go out of scope.
    const auto install = [&] {
        ErrorsCode::setMainWindowLink(&mainWindow);
        ErrorsCode::setSink([&](const ErrorsCode::Report&) { ++sunk; });
        logModul::setLogViews(&logViews);
        Registry_funktions::setSettingsWindow(&settingsWindow);
        SprachenStrings::setHelpSetter([&](const QString&) { ++helpSet; });
    };
    // Each step reaches its hook: the error routine the main window and the
    // sink, the error log its window, the settings load the screen size, and
    // the default texts the help file.
    const auto runSteps = [&] {
        ProgramState& p = prog();
        // Set on each run, because the full reset between the two runs also covers the program's
        // own fields.
        p.GlobalCommandSilent = -1;
        testsupport::useNewLogTables();
        ErrorsCode::installErrorRoutine(true);
        ErrorsCode::ErrorHandler(vb::Error(vb::err::RemoteServerGone, QStringLiteral("gone")),
                                 QStringLiteral("M"), QStringLiteral("P"));
        Registry_funktions::RegValGet();
        SprachenStrings::SetDefaultTexts();
    };

    const auto counts = [&] {
        // The screen count is reduced to 0 or 1, so the test does not depend on how often a
        // settings load asks; the other four are exact.
        const std::array<int, 5> seen{mainWindow.clearToolDisabled, sunk, logViews.errorRebinds,
                                      settingsWindow.screenAsked > 0 ? 1 : 0, helpSet};
        // Zeroed on reading, so the second call reports the second run alone.
        mainWindow.clearToolDisabled = sunk = logViews.errorRebinds = helpSet = 0;
        settingsWindow.screenAsked = 0;
        return seen;
    };

    install();
    runSteps();
    EXPECT_EQ(counts(), (std::array<int, 5>{1, 1, 1, 1, 1}));
    prog().reset();
    // install is not called again. The ones from the first run prove that these steps do reach the
    // hooks, so zeros now can only mean the links are gone.
    runSteps();
    EXPECT_EQ(counts(), (std::array<int, 5>{0, 0, 0, 0, 0}));
}

// A long run keeps only the newest reports.
TEST_F(ProgramStateTest, TheReportRecordStaysBounded)
{
    for (int i = 1; i <= 2500; ++i)
        ErrorsCode::ErrorHandler(vb::Error(i, QString()), QStringLiteral("M"), QStringLiteral("P"));
    const auto& reports = ErrorsCode::reports();
    // Of 2500 reports the oldest 1500 are dropped, leaving 1501 to 2500. The size is asserted
    // first because front and back need a record that is not empty.
    ASSERT_EQ(reports.size(), 1000u);
    EXPECT_EQ(reports.front().error.Number, 1501);
    EXPECT_EQ(reports.back().error.Number, 2500);
}

} // namespace
