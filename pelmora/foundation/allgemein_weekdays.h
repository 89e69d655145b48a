#pragma once
// Weekday masks of weekly series (module Allgemein). Bit n - 1 of a mask is
// weekday number n (1 Sunday ... 7 Saturday); only these seven bits are read.

#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>

namespace Allgemein {

// The day words ("SU" ... "SA") of the set weekdays, Sunday first, one blank
// between them.
void DayOfWeekMaskToString(int16_t mask, QString& text);

// Adds the value of every day word of the text (split at blanks, any case)
// to the mask; other parts are skipped. The mask is not reset first.
void StringToDayOfWeekMask(const QString& text, int16_t& mask);

// The mask with the old date's weekday cleared and the new date's set.
// Traps nothing.
int16_t MoveWeekdayMask(int16_t mask, oledate::Date oldDate, oledate::Date newDate);

// Days (1 to 7) from the date to the next set weekday after it; 7 when no
// weekday is set. Traps nothing.
int16_t DaysToNextWeekday(int16_t mask, oledate::Date date);

// The smallest gap in hours between consecutive set weekdays, cyclically
// over one week (168 for one day, 0 for none).
int16_t WeekSeriesmaxDiff(int16_t mask);

// A text of `count` letters "w" (empty below 1), for measuring widths.
QString setString(int16_t count);

// 2 to the power `exponent` (1 below 1); past 2^30 the doubling overflows and
// the power reached is returned after the report.
int32_t BitToDec(int16_t exponent);

} // namespace Allgemein
