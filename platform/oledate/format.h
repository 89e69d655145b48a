#pragma once
// The date formatter. Pictures are made of the tokens d, dd, ddd,
// dddd, m, mm, mmm, mmmm, y, yy, yyyy, h, hh, n, nn, s, ss and the AM/PM
// forms (AMPM, AM/PM, am/pm, A/P, a/p), matched without regard to case:
// - m and mm are minutes when they follow an hour token, even with other
//   characters between;
// - any AM/PM form turns h and hh into the 12-hour clock; AMPM gives the
//   locale's designators, the other forms the letters as written;
// - "..." and a backslash quote literal text; any other character stands
//   for itself.
// The named pictures "Short Time" (00 to 23 and minutes) and "Medium Time"
// (01 to 12, minutes, a blank and the designator) use the locale's time
// separator. An empty picture gives the general text (CStr).

#include "platform/oledate/oledate.h"

#include <QString>

namespace oledate {

QString Format(Date value, const QString& picture);

// A text that reads as a date (tryCDate) is converted and formatted; any
// other text is passed through unchanged, and so is any text with an empty
// picture.
QString Format(const QString& text, const QString& picture);

} // namespace oledate
