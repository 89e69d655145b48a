// The start-up's installer: the calendar's new and open commands become the
// editor's, everything else keeps the operations installed before.
#include "caleditor_fixture.h"

#include "pelmora/caleditor/install.h"
#include "pelmora/mainwindow/main_operations.h"

namespace caleditor_test {
namespace {

struct Recording : MainOperations {
    QStringList calls;
    void NewEntry() override { calls << QStringLiteral("NewEntry"); }
    void OpenEntry() override { calls << QStringLiteral("OpenEntry"); }
    void ReadMobile() override { calls << QStringLiteral("ReadMobile"); }
    bool TransfervCal(adodb::Recordset&) override
    {
        calls << QStringLiteral("TransfervCal");
        return false;
    }
};

TEST_F(EditorTest, InstallerKeepsTheOtherCommandsAndTheContactView)
{
    Recording before;
    setMainOperations(&before);
    MobileEntry_Install::installCalendarEditor();
    MainOperations& ops = mainOperations();
    ASSERT_NE(&ops, &before);
    ops.ReadMobile();
    EXPECT_FALSE(ops.TransfervCal(*prog().CalendarPendingRecordset));
    prog().ContactsViewFlag = 1;
    ops.NewEntry();
    ops.OpenEntry();
    EXPECT_EQ(before.calls, QStringList({QStringLiteral("ReadMobile"), QStringLiteral("TransfervCal"),
                                         QStringLiteral("NewEntry"), QStringLiteral("OpenEntry")}));
    // The calendar view with no row to open: nothing opens.
    prog().ContactsViewFlag = 0;
    ops.OpenEntry();
    EXPECT_FALSE(MobileEntry::instance().isLoaded());
    EXPECT_EQ(before.calls.size(), 4);
}

} // namespace
} // namespace caleditor_test
