/*
 * Turns the key of a clicked tool into the ToolCommand to run. toolCommand walks a constant table
 * from the front and returns the command of the first equal key, so the outcome depends on the key
 * alone. A key that is not in the table gives ToolCommand::None, which callers have to expect.
 */
#include "pelmora/mainwindow/tool_command_table.h"

// The size is written here and in the header's declaration, and both must grow with a new row. Too
// many rows do not compile; too few compile and leave entries with a null key and the command
// None.
const std::array<ToolCommandEntry, 38> ToolCommandTable = {{
    {"PLMReadOrganizer", ToolCommand::ReadOrganizer},
    {"PLMReadOrganizerBoth", ToolCommand::ReadOrganizerBoth},
    {"PLMReadOrganizerCal", ToolCommand::ReadOrganizerCal},
    {"PLMReadOrganizerCard", ToolCommand::ReadOrganizerCard},
    {"PLMReadMobile", ToolCommand::ReadMobile},
    {"PLMReadMobileBoth", ToolCommand::ReadMobileBoth},
    {"PLMReadMobileCal", ToolCommand::ReadMobileCal},
    {"PLMReadMobileCard", ToolCommand::ReadMobileCard},
    {"PLMTransferBoth", ToolCommand::TransferBoth},
    {"PLMTransferCal", ToolCommand::TransferCal},
    {"PLMTransferCard", ToolCommand::TransferCard},
    {"PLMClear", ToolCommand::ClearGrid},
    {"PLMClearWindowBoth", ToolCommand::ClearGridBoth},
    {"PLMClearWindowCal", ToolCommand::ClearGridCal},
    {"PLMClearWindowCard", ToolCommand::ClearGridCard},
    {"PLMSwitchView", ToolCommand::SwitchGridView},
    {"PLMClearOrgCol", ToolCommand::ClearOrgCol},
    {"PLMClearMobile", ToolCommand::ClearMobile},
    {"PLMClearMobileBoth", ToolCommand::ClearMobileBoth},
    {"PLMClearMobileCal", ToolCommand::ClearMobileCal},
    {"PLMClearMobileCard", ToolCommand::ClearMobileCard},
    {"PLMFindEntry", ToolCommand::FindEntry},
    {"PLMSearch", ToolCommand::Search},
    {"PLMSort", ToolCommand::Sort},
    {"PLMCalendar", ToolCommand::Calendar},
    {"PLMHelp", ToolCommand::Help},
    {"PLMAbout", ToolCommand::About},
    {"PLMComSettings", ToolCommand::ComSettings},
    {"PLMTestMobile", ToolCommand::TestMobile},
    {"PLMNewEntry", ToolCommand::NewEntry},
    {"PLMOpenEntry", ToolCommand::OpenEntry},
    {"PLMDeleteEntry", ToolCommand::DeleteEntry},
    {"PLMEnd", ToolCommand::End},
    {"PLMLog", ToolCommand::Log},
    {"PLMSave", ToolCommand::Save},
    {"PLMAutoSync", ToolCommand::AutoSync},
    {"vCalView", ToolCommand::CalendarView},
    {"vCardView", ToolCommand::ContactView},
}};

ToolCommand toolCommand(const QString& key)
{
    // Whole strings are compared, so "PLMClear" does not catch "PLMClearMobile", and the longer
    // keys may stand after the shorter ones.
    for (const ToolCommandEntry& e : ToolCommandTable)
        if (key == QLatin1String(e.key))
            return e.command;
    return ToolCommand::None;
}
