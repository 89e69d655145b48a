#pragma once
// The heap in large pages. A sync of tens of thousands of entries fills tens
// of megabytes of fresh memory in a process that lives a second; in 4 KB
// pages the faults alone cost about a third of a no-op re-run. glibc's
// allocator backs its heap with transparent large pages when asked through
// GLIBC_TUNABLES, which it reads only when a program starts: the program
// therefore starts itself once more with the setting added, before anything
// else happens, and hands the caller's setting back to the programs it starts.

#include <optional>
#include <string>

namespace Main_Modul {

// The allocator settings asked for, added to `current` (GLIBC_TUNABLES as
// the program found it, null when unset); nothing when they are there already.
std::optional<std::string> largePageTunables(const char* current);

// Whether the kernel gives large pages to a program that asks (`mode`: the
// text of /sys/kernel/mm/transparent_hugepage/enabled).
bool largePagesOffered(const std::string& mode);

// Starts the program again with the settings (does not return) when they
// help and are missing; in the started program, gives GLIBC_TUNABLES back
// its first value. Carries on unchanged where it cannot.
void useLargePages(char* argv[]);

} // namespace Main_Modul
