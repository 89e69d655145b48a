#pragma once
// The heap in large pages. A sync of tens of thousands of entries fills tens
// of megabytes of fresh memory in a process that lives a second; in 4 KB
// pages the faults alone cost about a third of a no-op re-run. glibc's
// allocator backs its heap with transparent large pages when asked through
// GLIBC_TUNABLES, which it reads only when a program starts: the launcher
// users start (`pelmora`) adds the setting before it starts the program, and
// the program started without it starts itself once more with it. The
// program hands the caller's setting back to the programs it starts.
// Nothing here uses Qt: the launcher is a small program of its own.

#include <optional>
#include <string>

namespace Main_Modul {

// The allocator settings asked for, added to `current` (GLIBC_TUNABLES as
// the program found it, null when unset); nothing when they are there already.
std::optional<std::string> largePageTunables(const char* current);

// Whether the program's allocator is glibc's (the sanitizers bring their own,
// which takes no such settings).
bool allocatorIsGlibcs();

// Whether the kernel gives large pages to a program that asks (`mode`: the
// text of /sys/kernel/mm/transparent_hugepage/enabled).
bool largePagesOffered(const std::string& mode);

// Adds the settings to this process's environment for the program it is
// about to start, where they help and are missing; true when it did.
bool askForLargePages();

// In the program, first thing: gives GLIBC_TUNABLES back its caller's value
// when the launcher (or the program itself) added the settings; otherwise
// starts the program again with them (does not return), where they help.
// Carries on unchanged where it cannot.
void useLargePages(char* argv[]);

} // namespace Main_Modul
