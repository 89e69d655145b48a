#pragma once
// What the start-up's files share: the exit status the run has earned so far.

#include "pelmora/app/main_modul.h"

namespace Main_Modul {

// Set by the step that decides it; Main answers it.
ExitStatus& runStatus();

// Set when the run ended by handing over to another instance (or had no
// instance to close): the start stops, but nothing failed.
bool& handedOver();

// The start-up's test of the calendar folder: whether it ran, whether the
// folder opened, and how many errors it logged (its failure is reported
// there, once).
struct CalendarFolderTest {
    bool tested = false;
    bool open = false;
    int errorsLogged = 0;
};
CalendarFolderTest& calendarFolderTest();

// Silent runs: from here on every box goes to the run's log instead of
// a person, answered with its default.
void enterSilentMode();

// Whether a silent run shows its sync summary: only where a person can see
// and close it; headless, the log file carries it and the run ends.
bool summaryWanted();

// The loaded sync summary at the end of a silent run: shown modally where a
// person can close it, else its rows written to the error output.
void presentSummary();

// Unloads every loaded window: the main window when it is loaded (its unload
// takes the others), else each in turn.
void unloadAllWindows();

} // namespace Main_Modul
