#pragma once
// What the three stages of the editor's save share.

#include <QString>

namespace adodb {
class Recordset;
}
class MobileEntry;

namespace MobileEntrySave {

struct Run {
    adodb::Recordset& grid;
    adodb::Recordset& work;
    bool newEntry = false;
    bool isChanged = false;
    bool serieFollowUp = false;
    bool phoneWritten = false;
    bool outlookWritten = false;
    // The phone write failed (or found no free place): the save ends at once.
    bool phoneFailed = false;
};

// Stage 1: the controls into the working record; false when nothing is to
// be stored (a new entry with no side).
enum class Stage1 { Go, NothingToStore, Deleted };
Stage1 writeWorkingRecord(MobileEntry& e, Run& run);
// Stage 2: phone, Outlook and grid row by the old and new sides.
void storeSides(MobileEntry& e, Run& run);
// Stage 3: sync window, grid refresh, remembered values.
void finish(MobileEntry& e, Run& run);

// A row's weekday mask and flags; an empty field reads as 0 / false.
int16_t maskOf(adodb::Recordset& rs);
bool flagOf(adodb::Recordset& rs, const char* field);

// Whether a calendar row's start date lies outside the sync window.
bool outsideSyncWindow(adodb::Recordset& table);

} // namespace MobileEntrySave
