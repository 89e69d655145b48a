#pragma once
// The unattended syncs a silent run carries out (command-line words BOTH,
// VCAL, VCARD). The sync engine installs its runs; until it has, a silent
// run reads the phone and the PIM store into the entry tables, changing
// neither side.

#include <functional>

namespace Main_Modul {

struct SilentSyncRuns {
    std::function<void()> Both;
    std::function<void()> VCal;
    std::function<void()> VCard;
};

// Cleared by prog().reset(); an empty member keeps the reading run.
void setSilentSyncRuns(SilentSyncRuns runs);
const SilentSyncRuns& silentSyncRuns();

} // namespace Main_Modul
