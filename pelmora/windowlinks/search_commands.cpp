// The main window's searches, started from its bar, and the grey background
// of the calendar rows that start inside the date range.

#include "pelmora/windowlinks/main_commands.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/smallwindows/find.h"

namespace WindowLinks {

namespace {

// The calendar grid's start date column and the background of its rows
// inside the date range.
constexpr int kStartDateColumn = 4;
constexpr int32_t kInRangeBack = 0xE1E1E1;

} // namespace

void MainCommands::GridexFindInColStart()
{
    Find::GridexFindInColStart();
}

// The search box searches the table of the view shown.
void MainCommands::GridExFindStart(const QString& text)
{
    trappedVoid("Main_Form", "GridExFindStart", [&] {
        ProgramState& p = prog();
        const auto& table = p.ContactsViewFlag != 0 ? p.ContactGridRecordset : p.CalendarGridRecordset;
        if (table)
            Find::GridexFind(*table, text);
    });
}

// One condition, rebuilt from the current range each time; errors go to the
// caller.
void MainCommands::EntryBackround()
{
    const ProgramState& p = prog();
    forms::Grid& grid = m_main.GridEXCal;
    grid.ClearFmtConditions();
    forms::FmtCondition& inRange = grid.AddFmtCondition(kStartDateColumn, forms::FmtBetween,
                                                        vb::Variant::fromDate(p.SyncWindowStart),
                                                        vb::Variant::fromDate(p.SyncWindowEnd));
    inRange.FormatStyle.BackColor = kInRangeBack;
}

} // namespace WindowLinks
