/*
 * Turns day-count doubles into calendar and clock values and back, and does interval arithmetic on
 * them. Calculations take a value apart with split into a whole day and a second of the day, work
 * on these integers, and rebuild the double with join. Plain addition would go wrong before day 0,
 * where the fraction is subtracted from the day number. floorDiv keeps remainders non-negative
 * there, and check raises error 5 for values outside the range.
 */
#include "platform/oledate/oledate.h"

#include "platform/errors/vberror.h"
#include "platform/system/clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace oledate {
namespace {

// A function, not a global: dates may be made during static initialisation.
const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}
constexpr double kMin = -657434.0;              // 100-01-01
constexpr double kMax = 2958465.99998842592593; // 9999-12-31 23:59:59

void check(Date value)
{
    if (!inRange(value))
        vb::Raise(vb::err::InvalidProcedureCall);
}

// Rounds toward minus infinity where C++ division cuts toward zero: floorDiv(-1, 12) is -1, not 0.
// With a positive divisor, a - q * b then lies in 0..b-1, which the month and second calculations
// rely on.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

bool inRange(Date value)
{
    // NaN and infinities fail first. The 1e-9 of a day, under a tenth of a millisecond, lets
    // 9999-12-31 23:59:59 pass when its sum comes out a few bits high.
    return std::isfinite(value) && value >= kMin && value <= kMax + 1e-9;
}

Parts split(Date value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    int64_t days = static_cast<int64_t>(whole);
    // A fraction within half a second of midnight rounds to 86400, which is no second of the day;
    // 2.999999 therefore becomes day 3, second 0.
    long long secs = std::llround(frac * 86400.0);
    // A negative value with a fraction: the time still runs forward from
    // midnight of the day `whole`.
    if (secs >= 86400) {
        secs -= 86400;
        days += (value < 0) ? -1 : 1;
    }
    return {days, static_cast<int>(secs)};
}

// Expects seconds in 0..86399 and does not check them. Below day 0 the fraction moves the value
// away from zero: join(-2, 21600) is -2.25, 1899-12-28 06:00.
Date join(int64_t days, int seconds)
{
    const double frac = seconds / 86400.0;
    if (days >= 0)
        return static_cast<double>(days) + frac;
    return static_cast<double>(days) - frac;
}

QDate toQDate(Date value)
{
    return epoch().addDays(split(value).days);
}

CivilDate civilDate(int64_t days)
{
    // Counted in eras of 400 years from 0000-03-01, so that a leap day ends
    // its year; day 0 is 1899-12-30.
    const int64_t z = days + 693899;
    const int64_t era = floorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year. Day 45356 has
    // era 5 and dayOfEra 8770, so yearOfEra is (8770 - 6) / 365 = 24 and dayOfYear is 4:
    // 2024-03-05.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counted from March, five months in a row take 153 days, so the month follows without a
    // table: 0 is March and 11 is February.
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February close a year that began the March before, hence the added one.
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1)};
}

QTime toQTime(Date value)
{
    return QTime(0, 0).addSecs(split(value).seconds);
}

QDateTime toQDateTime(Date value)
{
    return QDateTime(toQDate(value), toQTime(value));
}

Date fromQDate(const QDate& date)
{
    return static_cast<double>(epoch().daysTo(date));
}

// Milliseconds are dropped, not rounded as split does: 10:00:00.900 gives 10:00:00.
Date fromQDateTime(const QDateTime& dt)
{
    const QTime t = dt.time();
    return join(epoch().daysTo(dt.date()), t.hour() * 3600 + t.minute() * 60 + t.second());
}

Date DateSerial(int year, int month, int day)
{
    // Two-digit years: 0..29 are 2000..2029 and 30..99 are 1930..1999.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Months counted from year 0 make the roll-over plain division: month 13 of 2024 gives 24300,
    // which is year 2025, month 1. Month 0 gives December 2023.
    const int64_t m0 = static_cast<int64_t>(year) * 12 + (month - 1);
    const int y = static_cast<int>(floorDiv(m0, 12));
    const int m = static_cast<int>(m0 - static_cast<int64_t>(y) * 12) + 1;
    const QDate first(y, m, 1);
    if (!first.isValid())
        vb::Raise(vb::err::InvalidProcedureCall);
    // The day is added as an offset, so day 0 is the day before the first. Only this final result
    // is checked against the range.
    const Date result = fromQDate(first) + (day - 1);
    check(result);
    return result;
}

Date TimeSerial(int hours, int minutes, int seconds)
{
    // Summed in 64 bits, as hours * 3600 can exceed an int. 25 hours become day 1, second 3600.
    const long long total = static_cast<long long>(hours) * 3600 + static_cast<long long>(minutes) * 60 + seconds;
    const int64_t days = floorDiv(total, 86400);
    const int secs = static_cast<int>(total - days * 86400);
    return join(days, secs);
}

int Year(Date v) { check(v); return civilDate(split(v).days).year; }
int Month(Date v) { check(v); return civilDate(split(v).days).month; }
int Day(Date v) { check(v); return civilDate(split(v).days).day; }
int Hour(Date v) { return split(v).seconds / 3600; }
int Minute(Date v) { return (split(v).seconds / 60) % 60; }
int Second(Date v) { return split(v).seconds % 60; }

int Weekday(Date v)
{
    check(v);
    // Day 0 (1899-12-30) was a Saturday.
    const int64_t d = split(v).days;
    // The remainder of a negative day is negative, so 7 is added before the shift by 6. Day 0
    // gives 7 (Saturday), day 1 gives 1, day -1 gives 6.
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

Date DatePart(Date v)
{
    return static_cast<double>(split(v).days);
}

Date TimePart(Date v)
{
    return split(v).seconds / 86400.0;
}

namespace {

Date addMonths(Date date, int64_t months)
{
    const Parts p = split(date);
    const QDate d = epoch().addDays(p.days);
    const int64_t m0 = static_cast<int64_t>(d.year()) * 12 + (d.month() - 1) + months;
    const int y = static_cast<int>(floorDiv(m0, 12));
    const int m = static_cast<int>(m0 - static_cast<int64_t>(y) * 12) + 1;
    // Tested before the QDate is made: an invalid one reports 0 days in its month and would spoil
    // the clamp below.
    if (y < 100 || y > 9999)
        vb::Raise(vb::err::InvalidProcedureCall);
    const QDate first(y, m, 1);
    const int day = std::min(d.day(), first.daysInMonth());
    return join(epoch().daysTo(QDate(y, m, day)), p.seconds);
}

Date addSeconds(Date date, long double seconds)
{
    const Parts p = split(date);
    // Seconds on one straight line from day 0, so a step may cross midnight or day 0. Day 0 06:00
    // less two days is -151200, which floorDiv splits into day -2 and second 21600.
    const long double total = static_cast<long double>(p.days) * 86400 + p.seconds + seconds;
    // Keeps the cast to int64_t defined; the valid range itself needs less than 3e11 seconds.
    if (!std::isfinite(static_cast<double>(total)) || std::fabs(static_cast<double>(total)) > 1e15)
        vb::Raise(vb::err::InvalidProcedureCall);
    const int64_t t = static_cast<int64_t>(total);
    const int64_t days = floorDiv(t, 86400);
    return join(days, static_cast<int>(t - days * 86400));
}

} // namespace

Date DateAdd(const QString& interval, double number, Date date)
{
    check(date);
    const QString iv = interval.toLower();
    const int64_t n = static_cast<int64_t>(std::trunc(number));
    Date result = 0;
    if (iv == u"yyyy")
        result = addMonths(date, n * 12);
    else if (iv == u"q")
        result = addMonths(date, n * 3);
    else if (iv == u"m")
        result = addMonths(date, n);
    else if (iv == u"d" || iv == u"y" || iv == u"w")
        result = addSeconds(date, static_cast<long double>(n) * 86400);
    else if (iv == u"ww")
        result = addSeconds(date, static_cast<long double>(n) * 7 * 86400);
    else if (iv == u"h")
        result = addSeconds(date, static_cast<long double>(n) * 3600);
    else if (iv == u"n")
        result = addSeconds(date, static_cast<long double>(n) * 60);
    else if (iv == u"s")
        result = addSeconds(date, static_cast<long double>(n));
    else
        vb::Raise(vb::err::InvalidProcedureCall);
    // The helpers stop only bad years and huge totals, so the result is still checked here.
    check(result);
    return result;
}

int64_t DateDiff(const QString& interval, Date date1, Date date2)
{
    check(date1);
    check(date2);
    // Intervals are mostly asked for in lower case already: no copy then.
    const bool lower = std::all_of(interval.cbegin(), interval.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    const QString iv = lower ? interval : interval.toLower();
    const Parts a = split(date1);
    const Parts b = split(date2);
    // The raw doubles cannot be subtracted before day 0: -1.25 is later than -1. These totals are
    // in time order.
    const int64_t s1 = a.days * 86400 + a.seconds;
    const int64_t s2 = b.days * 86400 + b.seconds;
    // The calendar dates only for the intervals that count in them.
    const auto dates = [&] { return std::pair{epoch().addDays(a.days), epoch().addDays(b.days)}; };
    // Days first: most differences asked for are in days.
    if (iv == u"d" || iv == u"y")
        return b.days - a.days;
    if (iv == u"yyyy") {
        const auto [d1, d2] = dates();
        return d2.year() - d1.year();
    }
    if (iv == u"q") {
        const auto [d1, d2] = dates();
        return (d2.year() * 4 + (d2.month() - 1) / 3) - (d1.year() * 4 + (d1.month() - 1) / 3);
    }
    if (iv == u"m") {
        const auto [d1, d2] = dates();
        return (static_cast<int64_t>(d2.year()) * 12 + d2.month()) - (static_cast<int64_t>(d1.year()) * 12 + d1.month());
    }
    // Full spans of seven days, cut toward zero: 13 days give 1, -6 give 0.
    if (iv == u"w")
        return (b.days - a.days) / 7;
    // Day 1 was a Sunday, and adding 6 makes the quotient step there: day 0 gives 0, day 1 gives
    // 1.
    if (iv == u"ww") // Sundays crossed: weeks starting on Sunday
        return floorDiv(b.days + 6, 7) - floorDiv(a.days + 6, 7);
    // Counts hour boundaries, not elapsed hours: 01:59:59 to 02:00:00 is 1.
    if (iv == u"h")
        return floorDiv(s2, 3600) - floorDiv(s1, 3600);
    if (iv == u"n")
        return floorDiv(s2, 60) - floorDiv(s1, 60);
    if (iv == u"s")
        return s2 - s1;
    vb::Raise(vb::err::InvalidProcedureCall);
}

Date Now()
{
    return fromQDateTime(platform::Clock::now());
}

Date Today()
{
    return fromQDate(platform::Clock::now().date());
}

Date Time()
{
    const QTime t = platform::Clock::now().time();
    return (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0;
}

} // namespace oledate
