// The PIM check: found, missing, too old, unreadable, skipped by NOORG.

#include "app_fixture.h"

#include "pelmora/foundation/errorscode.h"
#include "platform/outlook/store.h"

#include "unopened_stores.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Drives the program's PIM check against a store in the test's home folder and compares its return
// value with the state it leaves in prog(). Faults are planned in the store and message box
// answers are queued before the check runs, since it reads both while running. Two tests loop over
// cases and rebuild the fixture for each, so no state carries over. One test goes through the
// whole Main() start instead of the check alone, and the last covers the version parser without a
// fixture.
class OutlookCheck : public AppTest {
protected:
    void faults(const QStringList& rules)
    {
        // The store object is gone after this statement, so the rules have to take effect through
        // the file at this path.
        outlook::PimStore(QDir(home()).filePath(QStringLiteral("pim.sqlite"))).setFaultPlan(rules);
    }
};

TEST_F(OutlookCheck, TheMatrixOfFoundMissingOldAndUnreadable)
{
    const QString question = QStringLiteral("Do you want to start without PIM?");
    struct Case {
        const char* name;
        QStringList faults;
        bool registered;
        const char* command;
        int answer; // 0: no question expected
        // Tells whether the start goes on, not whether the PIM is usable: version 7.9 answered
        // with vbYes gives true here and 0 in available.
        bool result;
        int16_t available;
    };
    const Case cases[] = {
        {"found, version 10", {}, true, "", 0, true, -1},
        {"version 10.0.0.1234 counts as 10.0", {QStringLiteral("version=10.0.0.1234")}, true, "", 0, true, -1},
        {"version 8.0 is accepted", {QStringLiteral("version=8.0")}, true, "", 0, true, -1},
        {"not installed: on without a question", {}, false, "", 0, true, 0},
        {"NOORG: no look at all", {}, true, "NOORG", 0, true, 0},
        {"version 7.9, go on without", {QStringLiteral("version=7.9")}, true, "", msgbox::vbYes, true, 0},
        {"version 7.9, stop", {QStringLiteral("version=7.9")}, true, "", msgbox::vbNo, false, 0},
        {"name unreadable, go on without", {QStringLiteral("Name times=1 hr=E_FAIL")}, true, "", msgbox::vbYes, true, 0},
        {"name unreadable, stop", {QStringLiteral("Name times=1 hr=E_FAIL")}, true, "", msgbox::vbNo, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so it is undone first; the last row's state is
        // left to the framework's own TearDown.
        TearDown();
        SetUp();
        faults(c.faults);
        if (!c.registered)
            outlook::unregisterOutlook();
        commandLine(QString::fromLatin1(c.command));
        Main_Modul::PLMCommandLine();
        // Rows with answer 0 queue nothing, so a question asked there shows up in
        // boxes.unexpected().
        if (c.answer != 0)
            expectBox(question, c.answer);
        EXPECT_EQ(Main_Modul::Check4Outlook(), c.result);
        EXPECT_EQ(prog().OutlookAvailable, c.available);
        EXPECT_EQ(prog().OutlookApp != nullptr, c.available != 0);
        if (!c.result) {
            EXPECT_EQ(prog().GlobalCanBeUnload, -1);
        }
        // A queued answer still pending means the question was never asked.
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_TRUE(boxes.unexpected().empty());
        EXPECT_TRUE(ErrorsCode::reports().empty());
    }
}

TEST_F(OutlookCheck, TheDefaultContactFolderBecomesTheStoredOne)
{
    ASSERT_TRUE(Main_Modul::Check4Outlook());
    const auto& p = prog();
    // The lines below dereference this pointer, so a null has to end the test here.
    ASSERT_NE(p.OLContactFolder, nullptr);
    EXPECT_EQ(p.FolderEntryID, p.OLContactFolder->EntryID());
    EXPECT_EQ(p.FolderStoreID, p.OLContactFolder->StoreID());
    EXPECT_EQ(p.FolderName, p.OLContactFolder->Name());
    EXPECT_EQ(p.ContactFolderCount, 1);
    EXPECT_EQ(p.OutlookName, QStringLiteral("Outlook"));
}

// A store that does not open at the start: another program holds it past
// the wait, it is no store at all, or it was cut short. The start goes on
// without the PIM, and its box says why under the calendar folder's text.
TEST_F(OutlookCheck, AStoreThatDoesNotOpenIsToldWithItsReason)
{
    for (const unopened::Store& c : unopened::kStores) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QString store = QDir(home()).filePath(QStringLiteral("pim.sqlite"));
        // Needs the path of the home just set up, and stays alive through the start and its checks
        // to the end of the iteration.
        const unopened::Spoiled spoiled(c, store);
        expectBox(QStringLiteral("Default Calendar Folder not available!\r\n%1 %2").arg(store, QLatin1String(c.reason)));
        setNow(QDateTime::currentDateTime());
        EXPECT_EQ(Main_Modul::Main(), Main_Modul::Ok);
        advance(1500);
        EXPECT_TRUE(Main_Form::instance().Visible());
        EXPECT_EQ(prog().OutlookAvailable, 0);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_TRUE(boxes.unexpected().empty());
    }
}

TEST(VersionNumber, ReadsTheLeadingDecimal)
{
    // Reading stops at the second dot or the first letter, and text without a leading number gives
    // 0.0.
    const std::pair<const char*, double> cases[] = {
        {"10.0.0.1234", 10.0}, {"7.9", 7.9}, {"8", 8.0}, {"12.5beta", 12.5}, {"", 0.0}, {"x9", 0.0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(Main_Modul::VersionNumber(QString::fromLatin1(text)), value) << text;
}

} // namespace
