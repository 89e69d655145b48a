#pragma once
// Where a run's windows go, decided from its command line and environment
// before the application exists: a silent sync from a terminal without a
// display (cron, ssh) runs without windows instead of failing to start.

#include <QProcessEnvironment>
#include <QStringList>

namespace Main_Modul {

enum class DisplayChoice {
    AsGiven,   // a display, or a platform the caller chose: Qt's own choice
    Offscreen, // a silent sync without a display: no windows, no one to wait for
    None,      // windows are needed and there is nowhere to show them
};

// `words` are the program's arguments after its name.
DisplayChoice chooseDisplay(const QStringList& words, const QProcessEnvironment& env);

// Whether the words ask for a silent sync (BOTH, VCAL or VCARD).
bool isSilentSync(const QStringList& words);

// Applies the choice for this process (sets the platform for Qt); false,
// with the reason on the error output, when the run cannot start.
bool applyDisplayChoice(int argc, char* argv[]);

} // namespace Main_Modul
