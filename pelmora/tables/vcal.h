#pragma once
// vCal: the phone's calendar text (one vCalendar 1.0 text per storage index),
// its reader into a calendar row, the writer's line prefixes, the phone-call
// test and the phone-side series fields.

#include "pelmora/foundation/deleted_occurrences.h"
#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/oledate.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vCal {

// Reads one phone vCalendar into the current row of a calendar table (a row
// with the calendar defaults). Format errors mark the row invalid, go to the
// transfer log and reading goes on; True unless a final step failed (then
// reported to the error handler, "vCal", "ParsEntryFromMobile"). The row is
// not committed.
bool ParsEntryFromMobile(adodb::Recordset& rs, const QString& text);

// Sets the twelve calendar line prefixes.
void PreSetActEntryFields();

// True when the text holds a character that cannot be dialled (anything but
// the digits, "*", "#", "?" and "+"); False for the empty text.
bool check4PhoneCallChar(const QString& text);

// Fills RecurrenceFrequenz, RecurrenceIntervall, ModKey, DayOfMonth and (from
// the entry editor) WeekDayMask of the current row by its RecurrenceType, in
// the forms the connected phone model takes. The row is not committed.
void vCalSetSerieFields(adodb::Recordset& rs);

// The row field DeletedOccurrences of a series (its form is the series
// rows' too).
using Allgemein::deletedOccurrences;
using Allgemein::deletedOccurrencesText;

// The kind of a calendar row as its place in kCategories (vcal_categories.h).
std::size_t categoryOf(const adodb::Recordset& rs);
// The kind word of a calendar row's CATEGORIES line.
QString categoryWord(const adodb::Recordset& rs);

// Where a format error of a read goes: by default the run's transfer log
// (logModul.LogEntryTransfer with the action text 827, the shared transfer
// text LogTransferText as it stands, module "vCal", procedure
// "ParsEntryFromMobile"); tests put their own in. An empty function restores
// the default.
using FormatErrorLog = std::function<void(adodb::Recordset& rs, const vb::Error& error)>;
void setFormatErrorLog(FormatErrorLog log);

// The weekday mask of the entry editor's seven weekday boxes
// (Allgemein.CheckBoxToBinär), installed by the editor.
using EditorWeekdayMask = std::function<int16_t()>;
void setEditorWeekdayMask(EditorWeekdayMask mask);

} // namespace vCal
