#pragma once
// Allgemein: the weekday titles of the date controls and the program's time
// reader.

#include "platform/oledate/oledate.h"

#include <QString>

namespace Allgemein {

// The seven abbreviated weekday names from Sunday on, each followed by ",".
QString SetShortDate();
// Reads a typed time of day; always true.
bool CreateTimeFromString(QString& text, oledate::Date& time);
// The program's own reader, driven by the letters of LocaleTimeFormat.
oledate::Date CreateTime(QString& text);

} // namespace Allgemein
