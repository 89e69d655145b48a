#pragma once
// Calendar: the time format without seconds and the date, time and period
// helpers that work with the locale formats.

#include "platform/oledate/oledate.h"

#include <QString>

#include <cstdint>

namespace Calendar {

// Derives the time format without seconds from `timeFormat`; on the 12-hour
// clock (a non-empty `amPmPart`) the designator token is put into both
// pictures. True when it set `result`.
bool BuildTimeNosSecFormat(QString& timeFormat, const QString& separator, const QString& amPmPart,
                           int16_t markPosition, QString& result);

QString SetStartDate(oledate::Date value);
QString SetActTime();
QString SetActTimeEnd();
// The last second of the period of `count` units that begins on the day of
// `start`.
oledate::Date CalcDateAddNew(QString& unit, QString& count, oledate::Date& start);
QString CalcTimeAdd(QString& unit, QString& count, oledate::Date& base);
bool IsTimeString(QString& text);

} // namespace Calendar
