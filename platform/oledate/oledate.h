#pragma once
// The date type: a double of days since 1899-12-30 whose
// fraction is the time of day (local time, no zone). Before that day the
// fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
// Arithmetic works in whole seconds so that no 23:59:59.999 drifts appear.
// Valid dates run from the year 100 to 9999; outside, operations raise
// error 5 (invalid procedure call).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>

namespace oledate {

using Date = double;

// Split into the day number and the second of the day (0..86399), rounding
// the fraction to the nearest second.
struct Parts {
    int64_t days = 0;
    int seconds = 0;
};
Parts split(Date value);
Date join(int64_t days, int seconds);

QDate toQDate(Date value);

// The calendar date of a day number (days since 1899-12-30), as toQDate
// gives it, worked out in a few integer steps: a date's text is made per
// entry, and a QDate asks its calendar once for each of its parts.
struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
CivilDate civilDate(int64_t days);
QTime toQTime(Date value);
QDateTime toQDateTime(Date value);
Date fromQDate(const QDate& date);
Date fromQDateTime(const QDateTime& dateTime);

// DateSerial/TimeSerial: months and days beyond their range roll over
// (month 13 is January of the next year, day 0 the last day of
// the month before).
Date DateSerial(int year, int month, int day);
Date TimeSerial(int hours, int minutes, int seconds);

int Year(Date value);
int Month(Date value);
int Day(Date value);
int Hour(Date value);
int Minute(Date value);
int Second(Date value);
// 1 = Sunday ... 7 = Saturday.
int Weekday(Date value);

// The date part (midnight) and the time part (whole part 0).
Date DatePart(Date value);
Date TimePart(Date value);

// Intervals: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any
// case). Month, quarter and year steps keep the day of the month and clamp
// it to the target month's last day. A fractional count is cut toward zero.
// An unknown interval raises error 5.
Date DateAdd(const QString& interval, double number, Date date);
// Differences counted as crossings of interval boundaries
// (calendar months for "m", Sundays for "ww", and so on).
int64_t DateDiff(const QString& interval, Date date1, Date date2);

// The clock of the program (platform::Clock), as date values.
Date Now();
Date Today();
Date Time();

// True when the value is inside the valid date range (years 100 to 9999).
bool inRange(Date value);

} // namespace oledate
