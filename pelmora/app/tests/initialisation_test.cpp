// The initialisation: each step failing in turn ends the program, and the
// log is written only when the tables exist; a whole start sets every hook
// the product needs and opens the main window on the demo data.

#include "app_fixture.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"
#include "platform/forms/testing/driver.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Main_Modul::ExitStatus;

// Table views whose grid binding fails: the tables' set-up then fails.
struct FailingViews : PLMADODB::TableViews {
    void clearCellChangeLog() override {}
    // Raises error 5, the number the table case below expects to find reported. The other two
    // overrides do nothing, so this binding is the only step that fails.
    void bindEntryGrids(adodb::Recordset&, adodb::Recordset&) override { vb::Raise(5, QStringLiteral("bind")); }
    void bindLogGrids(adodb::Recordset&, adodb::Recordset&, adodb::Recordset&) override {}
};

// The using lines make both members public here, so that the table's arrange functions can call
// them through an Initialisation reference.
class Initialisation : public AppTest {
public:
    using AppTest::expectBox;
    using AppTest::home;
};

TEST_F(Initialisation, EachFailingStepEndsTheProgram)
{
    struct Case {
        const char* name;
        std::function<void(Initialisation&)> arrange;
        bool logWritten;
        int errorNumber; // reported by the failing step; 0 none
        // The default fits a step that failed. The first two cases override it with Ok, because
        // KILL and a running instance are regular ways to end.
        int status = Main_Modul::InitFailed;
    };
    const Case cases[] = {
        {"KILL without another instance",
         [](Initialisation& t) { t.commandLine(QStringLiteral("KILL")); }, false, 0, Main_Modul::Ok},
        {"another instance runs",
         [](Initialisation&) { forms::App().PrevInstance = true; }, false, 0, Main_Modul::Ok},
        {"the tables cannot be bound",
         [](Initialisation&) {
             // Static, because setTableViews is given its address and the program uses it only
             // later, after this function has returned.
             static FailingViews failing;
             PLMADODB::setTableViews(&failing);
         },
         true, 5},
        {"no phone server",
         [](Initialisation&) { rlx::unregisterServer(); }, true, -1990},
        {"the user stops at the PIM question",
         [](Initialisation& t) {
             outlook::PimStore(QDir(t.home()).filePath(QStringLiteral("pim.sqlite")))
                 .setFaultPlan({QStringLiteral("version=7.0.0.1")});
             // The user's No ends the start without a reported error, so errorNumber stays 0 and
             // this is the only box the case expects.
             t.expectBox(QStringLiteral("Do you want to start without PIM?"), msgbox::vbNo);
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp once and will run TearDown after the body. Tearing down
        // first keeps the two paired: five cases make six of each. The case is arranged after
        // SetUp, on the fresh fixture.
        TearDown();
        SetUp();
        c.arrange(*this);
        // Announced before Main runs, since the box comes up during that call.
        if (c.errorNumber != 0)
            expectBox(QStringLiteral("Description:"));
        const int status = Main_Modul::Main();
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(mainLoaded());
        EXPECT_TRUE(forms::loaded::names().isEmpty()) << forms::loaded::names().join(u',').toStdString();
        EXPECT_EQ(prog().GlobalCanBeUnload, -1);
        EXPECT_EQ(logWritten(), c.logWritten);
        if (c.errorNumber != 0) {
            // Calling back() on an empty container is undefined, so this must be an ASSERT. It
            // leaves the whole test, not just the current case.
            ASSERT_FALSE(ErrorsCode::reports().empty());
            EXPECT_EQ(ErrorsCode::reports().back().error.Number, c.errorNumber);
        }
        EXPECT_TRUE(boxes.unexpected().empty());
    }
}

TEST_F(Initialisation, AnInteractiveStartSetsEveryHookAndShowsTheDemoData)
{
    setNow(QDateTime::currentDateTime());
    const int status = Main_Modul::Main();
    EXPECT_EQ(status, Main_Modul::Ok);
    Main_Form& main = Main_Form::instance();
    ASSERT_TRUE(mainLoaded());
    // Main returns with the start half done: the window is loaded but hidden, and
    // GlobalCanBeUnload stays 0 until the timer's tick at 1500 sets it to -1.
    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(main.AppTimer.Interval(), 1500);
    EXPECT_EQ(prog().GlobalCanBeUnload, 0);
    // The timer's tick finishes the start.
    advance(1500);
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(prog().GlobalCanBeUnload, -1);
    // Walks the program's own list, so a hook added there is checked here without a change to the
    // test.
    for (const Main_Modul::ProductHook& hook : Main_Modul::productHooks())
        EXPECT_TRUE(hook.isSet()) << hook.name;
    EXPECT_EQ(prog().OutlookName, QStringLiteral("Outlook"));
    EXPECT_FALSE(prog().FolderEntryID.isEmpty());
    EXPECT_EQ(prog().MobilePaths.CalendarFolder, QStringLiteral("\\telecom\\cal\\"));
    EXPECT_TRUE(ErrorsCode::reports().empty());
    // The phone's calendar and the PIM's appointments, read as the read commands do.
    Mobile::vCalReadMobile(-1);
    MOSOutlook::vCalReadOutlook(-1, prog().OutlookApp, *prog().CalendarGridRecordset, -1);
    // Bound again only after both reads, so that the grid takes up the rows they brought before
    // its picture is taken.
    main.GridEXCal.ReBind(true);
    EXPECT_GE(prog().CalendarGridRecordset->RecordCount(), 4);
    main.Move(0, 0, 15000, 9000);
    EXPECT_FALSE(forms::drive::grabWindow(main, QStringLiteral("pelmora_start")).isEmpty());
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace

namespace {

TEST_F(Initialisation, ADebugRunThatStopsEarlyKeepsEveryTraceWrittenBeforeTheStop)
{
    commandLine(QStringLiteral("DEBUG KILL"));
    expectBox(QStringLiteral("Debug: Aufrufstring = "));
    expectBox(QStringLiteral("Debug: NoPrevInstance"));
    EXPECT_EQ(Main_Modul::Main(), Main_Modul::Ok);
    // Nothing pending means both expected boxes came; nothing unexpected means no third one did.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(boxes.unexpected().empty());
    QFile file(platform::mapPath(prog().HomeDir + QStringLiteral("\\PLMDebug.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The split keeps empty pieces, so a line break at the file's end counts: four lines, each
    // closed by one, give five pieces. The check also guards the indexes used below.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" DEBUG KILL")));
    EXPECT_EQ(lines[3], QStringLiteral("Debug:  NoPrevInstance"));
}

} // namespace

namespace {

// A state folder that others may write into: the start says why in a box
// and goes no further; the folder made its owner's alone is used again.
TEST_F(Initialisation, AStateFolderOthersMayWriteIntoIsToldInABox)
{
    const QByteArray folder = QFile::encodeName(home());
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    // One arg call fills both places marked %1 with the same folder.
    expectBox(QStringLiteral("The state folder %1 is not safe to use: other users may write into %1 (its mode is "
                             "0777)")
                  .arg(home()));
    EXPECT_FALSE(Main_Modul::StateFolderUsable());
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    // The folder's mode is looked at afresh on each call, so the same process accepts it once only
    // the owner may write. No box is announced for this call, and one would show up as unexpected.
    EXPECT_TRUE(Main_Modul::StateFolderUsable());
    EXPECT_TRUE(boxes.unexpected().empty());
}

} // namespace
