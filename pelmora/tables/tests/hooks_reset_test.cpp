// prog().reset() clears the windows' and tests' hooks of the entry tables
// and the calendar reader: afterwards each step runs as without them.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"

#include <array>

namespace {

using adodb::Recordset;

struct CountingViews : PLMADODB::TableViews {
    int calls = 0;
    void clearCellChangeLog() override { ++calls; }
    void bindEntryGrids(Recordset&, Recordset&) override { ++calls; }
    void bindLogGrids(Recordset&, Recordset&, Recordset&) override { ++calls; }
};

using TableHooksReset = testsupport::FreshProgram;

TEST_F(TableHooksReset, AResetClearsEveryHookOfTheTables)
{
    CountingViews views;
    int steps = 0;
    int formatErrors = 0;
    const auto install = [&] {
        PLMADODB::setTableViews(&views);
        PLMADODB::setNextOccurrenceStep([&](Recordset&) { ++steps; });
        vCal::setFormatErrorLog([&](Recordset&, const vb::Error&) { ++formatErrors; });
        vCal::setEditorWeekdayMask([] { return int16_t(42); });
    };
    // The start-up reaches the views, the series entry point its step, an
    // unknown key the format log (by default the transfer log) and a weekly
    // series of the open editor the editor's weekday boxes.
    const auto runSteps = [&] {
        prog().EntryEditorLoaded = -1;
        prog().GlobalCommandSilent = -1;
        EXPECT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        Recordset table;
        PLMADODB::InitCalendarRS(table);
        PLMADODB::vCalCreateNewRecord(table);
        PLMADODB::vCalCreateMobileSerieRecords(table);
        table.Fields("RecurrenceType").setValue(QStringLiteral("W"));
        table.Fields("WeekDayMask").setValue(int64_t(1));
        vCal::vCalSetSerieFields(table);
        const int64_t mask = table.Fields("WeekDayMask").Value().toInt64();
        table.CancelUpdate();
        PLMADODB::vCalCreateNewRecord(table);
        vCal::ParsEntryFromMobile(table, QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
                                                        "XUNKNOWN:1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        // What each hook, or the step in its place, did.
        const std::array<int64_t, 5> seen{views.calls, steps, formatErrors, mask,
                                          prog().CalendarLogRecordset->RecordCount()};
        views.calls = steps = formatErrors = 0;
        return seen;
    };

    install();
    EXPECT_EQ(runSteps(), (std::array<int64_t, 5>{3, 1, 1, 42, 0}));
    prog().reset();
    EXPECT_EQ(runSteps(), (std::array<int64_t, 5>{0, 0, 0, 1, 1}));
}

} // namespace
