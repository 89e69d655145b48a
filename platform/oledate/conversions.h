#pragma once
// The system's conversions between texts and dates for the user's locale
// (platform/locale):
// - text to date: a date in the field order of the locale's short date,
//   with its separator (or "/", "-", "."), a month name in place of the
//   month, two fields for a date of the current year, a four-digit first
//   field for year-month-day; a time of hours and minutes (and seconds) with
//   the time separator, with the locale's AM/PM designators (or AM/PM)
//   before or after it; a date and a time in one text.
// - date to text (CStr): the short date, a blank and the long time when the
//   value has a time of day; a date part of 0 gives the time alone; 0 gives
//   the long time of midnight.

#include "platform/oledate/oledate.h"

#include <QString>

namespace oledate {

bool IsDate(const QString& text);
bool tryCDate(const QString& text, Date& out);
// Raises error 13 (type mismatch) when the text does not read as a date.
Date CDate(const QString& text);
QString CStr(Date value);
// CStr of the value, and CStr of its day (DatePart) into `dayText`: a value
// with a time of day mostly begins with its day's text.
QString CStr(Date value, QString& dayText);
// The date part and the time part of CDate; both raise 13 like CDate.
Date DateValue(const QString& text);
Date TimeValue(const QString& text);

// The locale's own texts of a date: its short date and its long time.
QString shortDateText(Date value);
QString longTimeText(Date value);

} // namespace oledate
