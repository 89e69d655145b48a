#pragma once
// The tool keys of the main window's commands, in the order in which a
// clicked tool's key is compared with them; the first equal key selects
// its operation.

#include <QString>

#include <array>

enum class ToolCommand {
    None,
    ReadOrganizer,
    ReadOrganizerBoth,
    ReadOrganizerCal,
    ReadOrganizerCard,
    ReadMobile,
    ReadMobileBoth,
    ReadMobileCal,
    ReadMobileCard,
    TransferBoth,
    TransferCal,
    TransferCard,
    ClearGrid,
    ClearGridBoth,
    ClearGridCal,
    ClearGridCard,
    SwitchGridView,
    ClearOrgCol,
    ClearMobile,
    ClearMobileBoth,
    ClearMobileCal,
    ClearMobileCard,
    FindEntry,
    Search,
    Sort,
    Calendar,
    Help,
    About,
    ComSettings,
    TestMobile,
    NewEntry,
    OpenEntry,
    DeleteEntry,
    End,
    Log,
    Save,
    AutoSync,
    CalendarView,
    ContactView,
};

struct ToolCommandEntry {
    const char* key;
    ToolCommand command;
};

extern const std::array<ToolCommandEntry, 38> ToolCommandTable;

// The command of a tool key (compared exactly, letter case included).
ToolCommand toolCommand(const QString& key);
