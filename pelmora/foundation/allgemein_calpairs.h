#pragma once
// Allgemein: the calendar's pairs as the last sync left them, MobCal.txt in
// the folder HomeDir: per place of the phone's calendar that held an entry
// on both sides, the store appointment (its EntryID) it was paired with. A
// place the next read cannot take keeps its store appointment as it is
// (HeldStoreAppointments): nothing else tells which one it is, since an
// appointment's counterpart is found by its text and times.

#include "platform/adodb/recordset.h"

namespace Allgemein {

// Loads MobCal.txt into CalendarPairs (empty when the file is missing or
// cannot be read) and forgets the places held by an earlier read.
void ReadCalendarPairs();

// The place `index` could not be read: its pair, when the last sync left
// one, is held for this run.
void holdCalendarPair(int32_t index);

// Writes MobCal.txt from the rows of the calendar table on both sides
// (their phone place and store EntryID) and the pairs held in this run,
// replacing the file in one step; returns the table to its row.
void WriteCalendarPairs(adodb::Recordset& table);

} // namespace Allgemein
