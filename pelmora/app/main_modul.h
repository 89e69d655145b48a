#pragma once
// Main_Modul: the program entry. The command line, the ordered
// initialisation, the single-instance rule, the PIM check and the two ways
// a run goes on: silent (a sync or the options dialog without the main
// window) or interactive (the main window, finished by its start timer).

#include <QString>

#include <cstdint>

namespace registry {
class StoreLock;
}

namespace Main_Modul {

// How a run ended, as the program's exit status. Interactive runs end with
// Ok; a silent run reports what kept it from its work.
enum ExitStatus : int {
    Ok = 0,
    InitFailed = 1,      // a step of the initialisation stopped the start
    PhoneInfoFailed = 2, // the phone did not answer (silent run)
    FolderFailed = 3,    // a PIM folder did not open (silent run)
    RunErrors = 4,       // the run went through but reported errors (silent run)
    AlreadyRunning = 5,  // a silent run found another instance running
};

// The program entry: the start flags, the initialisation, then the silent
// run or the interactive start. Returns the exit status once the run is
// decided; an interactive run lives on in the event loop afterwards.
int Main();

// Whether the state folder may be used: one that others could change is
// refused before anything is written there, with the reason in a box, or on
// the error output for a silent run.
bool StateFolderUsable();

// Whether the lock file of the one running program says who runs: taken,
// or held by another Pelmora. Something else in its place ends the start,
// with what it is and what to do, in a box or on the error output.
bool InstanceLockUsable(const registry::StoreLock& lock);

void PLMCommandLine();
// The end of the parse at a word too long to be cut off, reported once the
// run's log exists (so that it is in the log and counts as an error of the
// run); nothing when every word was read.
void ReportUnreadCommandLine();
// Whether the command line asks for a silent run (BOTH, VCAL, VCARD or
// OPTIONS), before it is parsed.
bool SilentCommandLine();
// Whether it asks for a silent sync (BOTH, VCAL or VCARD).
bool SilentSyncCommandLine();
bool PLMInitialize();
bool Check4PrevInstance();
bool Check4Outlook();
bool PLMRunSilent();
void SilentAutoSync();
void PLMRunDialog();

// The leading number of a version text read as a decimal ("10.0.0.1234" is
// 10.0; reading stops at a second point or any other character).
double VersionNumber(const QString& version);

// A DEBUG trace point: a box with `boxText`, then two lines in PLMDebug.txt
// (date and time, `fileText`). Does nothing unless DEBUG was given.
void DebugTrace(const QString& boxText, const QString& fileText);
inline void DebugTrace(const QString& text) { DebugTrace(text, text); }

} // namespace Main_Modul
