/*
 * Checks that both series entry points of the calendar table carry a monthly row starting before
 * the sync window to an occurrence inside it, rewriting its date and its combined start, with no
 * error reported.
 */
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/tables/plmadodb.h"

namespace {

using oledate::DateSerial;
using vb::Variant;

using NextOccurrence = testsupport::FreshProgram;

// The series entry points of the tables move a row with the foundation's step.
TEST_F(NextOccurrence, SeriesEntryPointsMoveTheRowIntoTheWindow)
{
    // A monthly row from 31 January has no 31st in April, so the expected occurrence is that
    // month's last day, 30 April, which lies between 15 April and 1 June.
    prog().SyncWindowStart = DateSerial(2002, 4, 15);
    prog().SyncWindowEnd = DateSerial(2002, 6, 1);
    for (auto entry : {&PLMADODB::vCalCreateMobileSerieRecords, &PLMADODB::vCalCreatePIMSerieRecords}) {
        adodb::Recordset table;
        PLMADODB::InitCalendarRS(table);
        PLMADODB::vCalCreateNewRecord(table);
        table.Fields("ISRecurring").setValue(true);
        table.Fields("RecurrenceType").setValue("M");
        table.Fields("StartDate").setValue(Variant::fromDate(DateSerial(2002, 1, 31)));
        table.Fields("StartTime").setValue("08:00");
        table.Update();
        entry(table);
        EXPECT_EQ(table.Fields("StartDate").Value().toDate(), DateSerial(2002, 4, 30));
        EXPECT_EQ(table.Fields("Start").Value().toDate(),
                  DateSerial(2002, 4, 30) + oledate::TimeSerial(8, 0, 0));
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

} // namespace
