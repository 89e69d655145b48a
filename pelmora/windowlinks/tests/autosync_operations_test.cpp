// The main window's auto-sync command runs the automatic sync; every other
// command still reaches the operations installed before.

#include "window_links_fixture.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/windowlinks/autosync_operations.h"

namespace {

// Records the commands it is asked for; what the sync itself calls goes on
// to the window's own commands.
struct Before : ForwardingOperations {
    QStringList calls;
    void SyncMain() override { calls << QStringLiteral("SyncMain"); }
    void ReadOrganizer() override { calls << QStringLiteral("ReadOrganizer"); }
    bool TransfervCal(adodb::Recordset&) override
    {
        calls << QStringLiteral("TransfervCal");
        return false;
    }
    bool EntryDelete(adodb::Recordset&, int16_t kind, int16_t, int16_t) override
    {
        calls << QStringLiteral("EntryDelete %1").arg(kind);
        return false;
    }
    void StartDeleteEntry(adodb::Recordset&) override { calls << QStringLiteral("StartDeleteEntry"); }
    bool vCardEntryDelete(adodb::Recordset&, bool) override
    {
        calls << QStringLiteral("vCardEntryDelete");
        return false;
    }
};

// The operations before live as long as the window, whose unload at the
// end of the test still reaches them.
class AutoSyncOperations : public WindowLinksTest {
protected:
    void SetUp() override
    {
        WindowLinksTest::SetUp();
        before.setNext(mainOperations());
    }
    Before before;
};

TEST_F(AutoSyncOperations, TheAutoSyncKeyRunsTheSyncAndTheRestGoesOn)
{
    setMainOperations(&before);
    AutoSync::installOperations();
    prog().UseRLX = 0; // phone access not allowed: the run only opens and closes its window
    prog().SyncZeitraum = 3;
    mainOperations().SyncMain();
    mainOperations().ReadOrganizer();
    EXPECT_FALSE(mainOperations().TransfervCal(*prog().CalendarPendingRecordset));
    EXPECT_EQ(before.calls, (QStringList{QStringLiteral("ReadOrganizer"), QStringLiteral("TransfervCal")}));
    EXPECT_EQ(prog().AutoSyncRunning, 0);
}

// The grid editing's deletions, which the automatic sync does not carry out
// itself, reach the operations installed before with their answers.
TEST_F(AutoSyncOperations, TheEntryDeletionsGoOnToTheOperationsBefore)
{
    setMainOperations(&before);
    AutoSync::installOperations();
    MainOperations& ops = mainOperations();
    ASSERT_NE(&ops, &before);
    adodb::Recordset& table = *prog().CalendarGridRecordset;
    EXPECT_FALSE(ops.EntryDelete(table, 1, 0, 1));
    ops.StartDeleteEntry(table);
    EXPECT_FALSE(ops.vCardEntryDelete(*prog().ContactGridRecordset, false));
    EXPECT_EQ(before.calls, (QStringList{QStringLiteral("EntryDelete 1"), QStringLiteral("StartDeleteEntry"),
                                         QStringLiteral("vCardEntryDelete")}));
}

} // namespace
