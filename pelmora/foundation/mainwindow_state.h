#pragma once
// Program-wide state of the main window and of the command-line values it
// reads that the start-up sets. ProgramState inherits these groups, so
// they are reached through prog() and cleared by prog().reset().

#include <QString>

#include <array>
#include <cstdint>

// The main window (Main_Form): a command is running; the entry tool is busy;
// the options dialog is loaded; the tool band's height in twips; resizes may
// lay the window out; the interval codes of date arithmetic by index.
struct MainWindowState {
    int16_t CommandBusy = 0;
    int16_t EntryToolBusy = 0;
    int16_t OptionsOpen = 0;
    int32_t ToolBandHeight = 0;
    int16_t LayoutReady = 0;
    std::array<QString, 4> PeriodUnits;
};

// Words of the command line (Main_Modul): KILL, DEBUG and the caller's name
// (the text after CALLER=, upper-cased).
struct CommandLineState {
    int16_t GlobalCommandKill = 0;
    int16_t GlobalCommandDebug = 0;
    QString GlobalCommandCaller;
};

