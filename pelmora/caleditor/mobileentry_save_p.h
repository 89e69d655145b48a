#pragma once
// What the three stages of the editor's save share.

#include "platform/adodb/variant.h"

#include <QString>

#include <vector>

namespace adodb {
class Recordset;
}
class MobileEntry;

namespace MobileEntrySave {

// A write or removal of one side that failed; the save ends there.
enum class Failure { None, Phone, Outlook };

struct Run {
    Run(adodb::Recordset& g, adodb::Recordset& w) : grid(g), work(w) {}
    adodb::Recordset& grid;
    adodb::Recordset& work;
    bool newEntry = false;
    bool isChanged = false;
    bool serieFollowUp = false;
    bool phoneWritten = false;
    bool outlookWritten = false;
    Failure failure = Failure::None;
    // The failure has been told to the user already.
    bool reported = false;
    // A side was written or removed before the failure.
    bool sideDone = false;
    // Stage 3 has begun: the entry stands where it belongs.
    bool finishing = false;
    // The grid table was read again by a removal that failed: its rows are
    // what that read made of them.
    bool gridReread = false;
    // A failed phone write of a new entry withdrew the phone's side from the
    // grid table: the phone's places are no longer known.
    bool phoneSideDropped = false;
    // The grid row of the entry: the edited one, or the one a new entry got
    // before a later step failed (0: none), and its values before the save.
    int rowPosition = 0;
    std::vector<vb::Variant> rowBefore;
};

// Stage 1: the controls into the working record; false when nothing is to
// be stored (a new entry with no side).
enum class Stage1 { Go, NothingToStore, Deleted };
Stage1 writeWorkingRecord(MobileEntry& e, Run& run);
// Stage 2: phone, Outlook and grid row by the old and new sides.
void storeSides(MobileEntry& e, Run& run);
// Stage 3: sync window, grid refresh, remembered values.
void finish(MobileEntry& e, Run& run);
// After a failed side: the grid row shows the sides as they are, the editor
// takes them as its loaded sides (so another Save does only what is left),
// asks again on closing and tells the user.
void settleFailure(MobileEntry& e, Run& run);

// A row's weekday mask and flags; an empty field reads as 0 / false.
int16_t maskOf(adodb::Recordset& rs);
bool flagOf(adodb::Recordset& rs, const char* field);

// A time of day as the editor's time boxes show it.
QString timeText(double timeOfDay);

// The grid table back on the row the editor was opened on
// (prog().EntryGridPosition), when the table still has it.
void toEditedRow(adodb::Recordset& grid);

// Whether a calendar row's start date lies outside the sync window.
bool outsideSyncWindow(adodb::Recordset& table);

} // namespace MobileEntrySave
