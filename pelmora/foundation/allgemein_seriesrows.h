#pragma once
// Calendar-row helpers of the module Allgemein: the stored start date kept
// before an edit, counts of rows by side, and moving a series row to its
// first occurrence that reaches the sync window.

#include "platform/adodb/recordset.h"
#include "platform/oledate/oledate.h"

#include <cstdint>
#include <optional>

namespace Allgemein {

// altesStartDate := the stored (not the pending) value of StartDate.
void CopyonFirstRec(adodb::Recordset& table);
// Rows whose EntryType is 3 (both sides) or 2 (phone only); the table keeps
// its row. Trap nothing.
int16_t CountEntryType3(adodb::Recordset& table);
int16_t CountEntryType2(adodb::Recordset& table);

// When the current row is a series whose pattern starts before
// SyncWindowStart, moves it to the first occurrence that reaches the window
// and commits it; the same row stays current. A monthly or yearly series by
// position (ModKey "P") moves to its place among its weekday of the month. An
// occurrence taken out of the series (DeletedOccurrences, by its day) is passed
// over. A series that has ended before that occurrence (SeriesLastDay) stays
// where it is. Traps nothing.
void calcNextOccurrence(adodb::Recordset& table);

// The day of the last occurrence of the current row's series: the end date
// (RecPatternString) or the day its count (RecurrenceDuration) of
// occurrences from the pattern start ends on; none for a series without an
// end. Weekly series count their weekdays week by week from the week of the
// pattern start, every RecurrenceIntervall weeks; a weekly series kept in
// days (RecurrenceFrequenz "D") steps in days.
std::optional<oledate::Date> SeriesLastDay(const adodb::Recordset& table);
// The weekly case of calcNextOccurrence.
void calcnewStartDateWeekSerie(adodb::Recordset& table);

} // namespace Allgemein
