// The sync window in the main window's date controls through an automatic
// sync: a run that puts the user's window back puts it back to the second,
// the end at 23:59:59 of its day, in the controls and in the window.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/autosync/autosync_window.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/oledate/conversions.h"

namespace {

using adodb::Recordset;

TEST_F(WindowLinksTest, AnAutoSyncGivesTheWindowBackToTheSecond)
{
    auto& p = prog();
    const oledate::Date start = oledate::DateSerial(2026, 12, 1);
    const oledate::Date end = oledate::DateSerial(2026, 12, 20) + oledate::TimeSerial(23, 59, 59);
    AutoSync::runWindow()->setPickers(start, end);
    p.SyncWindowStart = start;
    p.SyncWindowEnd = end;
    EXPECT_EQ(AutoSync::runWindow()->endPicker(), end);
    EXPECT_EQ(w().EndDatePicker.Text(), QStringLiteral("20.12.2026"));

    p.SaveTyp = 1;
    p.SyncTyp = 2;
    p.SyncZeitraum = 2; // from a date: the user's window comes back after the run
    p.SyncEintraegeab = oledate::DateSerial(2026, 12, 10);
    p.SyncTermine = 64;
    phoneWith({});
    storeWith(20); // the window's last day
    ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
    EXPECT_FALSE(AutoSync::SyncMain());

    EXPECT_EQ(p.SyncWindowStart, start);
    EXPECT_EQ(p.SyncWindowEnd, end);
    EXPECT_EQ(AutoSync::runWindow()->startPicker(), start);
    EXPECT_EQ(AutoSync::runWindow()->endPicker(), end);
    // The appointment of the window's last day is read again into the grid.
    Recordset& table = *p.CalendarGridRecordset;
    bool shown = false;
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
        shown = shown || rowaccess::text(table, "Text") == u"O20";
    EXPECT_TRUE(shown);
}

} // namespace
