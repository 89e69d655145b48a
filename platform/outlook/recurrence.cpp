/*
 * Turns a recurrence pattern into the starts of its occurrences, in ascending order and one at a
 * time. The cursor's constructor fills in what the pattern leaves open and skips ahead where it
 * may; fillPeriod() then lists the candidate days of one day, week, month or year, and next()
 * drops those outside the series, deleted or before `from`. Days are whole numbers counted from
 * 1899-12-30, and the time of day is joined on only at the end. seriesBound() and
 * occurrencesBetween() both run such a cursor.
 */
#include "platform/outlook/recurrence.h"

#include <QDate>

#include <algorithm>

namespace outlook {

namespace {

constexpr int64_t kDayZeroJulian = 2415019; // 1899-12-30
const int64_t kLastDay = QDate(9999, 12, 31).toJulianDay() - kDayZeroJulian;

int64_t dayOf(const QDate& d) { return d.toJulianDay() - kDayZeroJulian; }
QDate dateOf(int64_t day) { return QDate::fromJulianDay(day + kDayZeroJulian); }
// 0 = Sunday ... 6 = Saturday: the bit of DayOfWeekMask.
int weekdayBit(int64_t day) { return dateOf(day).dayOfWeek() % 7; }

// Months on one running count, so that steps cross years: January 2026 is 24312, and fillPeriod()
// gets year and month back with / 12 and % 12 + 1.
int64_t monthIndex(const QDate& d) { return int64_t(d.year()) * 12 + d.month() - 1; }

// Whole seconds, so that deleted starts are matched as integers and not as floating-point dates.
int64_t secondsOfDate(Date d)
{
    const auto s = oledate::split(d);
    return s.days * 86400 + s.seconds;
}

// A day the month lacks becomes its last day, so no month is skipped: day 31 gives 30 in April and
// 28 in February 2026.
int64_t clampedDay(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return dayOf(first) + std::min(day, first.daysInMonth()) - 1;
}

// The instance-th day of the month whose weekday is in the mask (5: the
// last); none when the month has no such day.
std::optional<int64_t> nthInMonth(int year, int month, int mask, int instance)
{
    // The mask's weekdays are counted together. In January 2026, mask 2 (Monday) lists the 5th,
    // 12th, 19th and 26th: instance 2 gives the 12th, instance 5 the 26th. With mask 62, instance
    // 1 is the first day from Monday to Friday.
    const QDate first(year, month, 1);
    std::vector<int64_t> days;
    for (int i = 0; i < first.daysInMonth(); ++i) {
        const int64_t d = dayOf(first) + i;
        if (mask & (1 << weekdayBit(d)))
            days.push_back(d);
    }
    if (days.empty())
        return std::nullopt;
    if (instance >= 5)
        return days.back();
    const size_t i = static_cast<size_t>(std::max(instance, 1) - 1);
    if (i >= days.size())
        return std::nullopt;
    return days[i];
}

} // namespace

OccurrenceCursor::OccurrenceCursor(const PatternData& pattern, Date from) : m_p(pattern), m_from(from)
{
    const auto start = oledate::split(pattern.patternStart);
    m_startDay = start.days;
    m_startSeconds = oledate::split(pattern.startTime).seconds;
    m_endDay = pattern.patternEnd ? oledate::split(*pattern.patternEnd).days : kLastDay;
    m_p.interval = std::max(m_p.interval, 1);
    for (const Date d : pattern.deleted)
        m_deleted.push_back(secondsOfDate(d));
    std::sort(m_deleted.begin(), m_deleted.end());
    const QDate startDate = dateOf(m_startDay);
    // A daily pattern keeps its empty mask, which fillPeriod() reads as no limit on weekdays; the
    // other kinds take the weekday of the start.
    if (m_p.dayOfWeekMask == 0 && m_p.type != olRecursDaily)
        m_p.dayOfWeekMask = 1 << weekdayBit(m_startDay);
    if (m_p.dayOfMonth <= 0)
        m_p.dayOfMonth = startDate.day();
    if (m_p.monthOfYear <= 0)
        m_p.monthOfYear = startDate.month();
    if (m_p.instance <= 0)
        m_p.instance = 1;

    // Without a count, periods wholly before `from` need not be walked.
    const int64_t fromDay = oledate::split(from).days;
    // A series with a count is walked from its start, since next() must count the occurrences
    // before `from` too.
    if (m_p.occurrences == 0 && fromDay > m_startDay) {
        const QDate fromDate = dateOf(fromDay);
        int64_t k = 0;
        switch (m_p.type) {
        case olRecursDaily:
            k = (fromDay - m_startDay) / m_p.interval;
            break;
        case olRecursWeekly:
            k = (fromDay - (m_startDay - weekdayBit(m_startDay))) / (7 * int64_t(m_p.interval));
            break;
        case olRecursMonthly:
        case olRecursMonthNth:
            k = (monthIndex(fromDate) - monthIndex(startDate)) / m_p.interval;
            break;
        default:
            k = (fromDate.year() - startDate.year()) / m_p.interval;
            break;
        }
        // Begins one period before the one `from` falls in; next() drops what is too early. Daily
        // with interval 3 from day 100 and `from` on day 110: k is 3, the walk starts at period 2
        // (day 106), 106 and 109 are dropped and 112 comes first.
        m_period = std::max<int64_t>(0, k - 1);
    }
}

// Replaces m_days with the candidates of the next period, in ascending order. They may lie before
// the start or after the end of the series; next() sorts that out. The list may also be empty.
void OccurrenceCursor::fillPeriod()
{
    m_days.clear();
    m_pos = 0;
    const int64_t k = m_period++;
    const int64_t step = k * m_p.interval;
    const QDate startDate = dateOf(m_startDay);
    int64_t periodFirst = 0;
    switch (m_p.type) {
    case olRecursDaily: {
        periodFirst = m_startDay + step;
        // Only the day the interval lands on is tested; one outside the mask is skipped, not moved
        // to the next day that fits.
        if (m_p.dayOfWeekMask == 0 || (m_p.dayOfWeekMask & (1 << weekdayBit(periodFirst))))
            m_days.push_back(periodFirst);
        break;
    }
    case olRecursWeekly: {
        // Weeks run from the Sunday of the start's week. A series for Mondays that starts on
        // Wednesday 2026-01-07 gets January 5 first, which next() drops as before the start, then
        // January 12.
        periodFirst = m_startDay - weekdayBit(m_startDay) + 7 * step;
        for (int d = 0; d < 7; ++d)
            if (m_p.dayOfWeekMask & (1 << d))
                m_days.push_back(periodFirst + d);
        break;
    }
    case olRecursMonthly:
    case olRecursMonthNth: {
        const int64_t m = monthIndex(startDate) + step;
        const int year = static_cast<int>(m / 12);
        const int month = static_cast<int>(m % 12) + 1;
        if (year > 9999) {
            m_done = true;
            return;
        }
        periodFirst = dayOf(QDate(year, month, 1));
        if (m_p.type == olRecursMonthly)
            m_days.push_back(clampedDay(year, month, m_p.dayOfMonth));
        else if (auto d = nthInMonth(year, month, m_p.dayOfWeekMask, m_p.instance))
            m_days.push_back(*d);
        break;
    }
    default: { // yearly kinds
        const int64_t year = startDate.year() + step;
        if (year > 9999) {
            m_done = true;
            return;
        }
        const int y = static_cast<int>(year);
        const int month = std::clamp(m_p.monthOfYear, 1, 12);
        periodFirst = dayOf(QDate(y, 1, 1));
        if (m_p.type == olRecursYearNth) {
            if (auto d = nthInMonth(y, month, m_p.dayOfWeekMask, m_p.instance))
                m_days.push_back(*d);
        } else {
            m_days.push_back(clampedDay(y, month, m_p.dayOfMonth));
        }
        break;
    }
    }
    // Nothing is lost when this stops next() with days still listed: none of them is earlier than
    // periodFirst.
    if (periodFirst > m_endDay)
        m_done = true;
}

std::optional<Date> OccurrenceCursor::next()
{
    // Counts empty periods in a row. A daily pattern with interval 7 stays on one weekday; if the
    // mask lacks it, the 401st empty period ends the walk.
    int emptyPeriods = 0;
    while (!m_done) {
        if (m_pos >= m_days.size()) {
            fillPeriod();
            // A mask that selects no day never yields anything.
            if (m_days.empty() && ++emptyPeriods > 400)
                m_done = true;
            continue;
        }
        emptyPeriods = 0;
        const int64_t day = m_days[m_pos++];
        if (day < m_startDay)
            continue;
        // Days come in ascending order, so the first one past the end finishes the series.
        if (day > m_endDay) {
            m_done = true;
            break;
        }
        // Counted before the tests for `from` and for deleted starts: a series of 5 with one
        // deleted yields 4 and does not run on to a sixth.
        ++m_emitted;
        if (m_p.occurrences > 0 && m_emitted > m_p.occurrences) {
            m_done = true;
            break;
        }
        const Date start = oledate::join(day, m_startSeconds);
        if (start < m_from || std::binary_search(m_deleted.begin(), m_deleted.end(), day * 86400 + m_startSeconds))
            continue;
        return start;
    }
    return std::nullopt;
}

std::optional<Date> seriesBound(const PatternData& pattern)
{
    // A count has no closed form here, so the series is walked to its last remaining start. If no
    // occurrence is left, the pattern's start stands in.
    if (pattern.occurrences > 0) {
        OccurrenceCursor cursor(pattern, pattern.patternStart);
        std::optional<Date> last;
        while (auto d = cursor.next())
            last = d;
        return last.value_or(pattern.patternStart);
    }
    // An upper limit, not always an occurrence: the end date need not be a day the pattern
    // selects. A series with neither count nor end date has no bound.
    if (pattern.patternEnd)
        return oledate::join(oledate::split(*pattern.patternEnd).days, oledate::split(pattern.startTime).seconds);
    return std::nullopt;
}

// Both limits are inclusive and apply to starts: an occurrence that began before `from` is left
// out even if it is still running then. `to` is what ends the loop for an open-ended series.
std::vector<Date> occurrencesBetween(const PatternData& pattern, Date from, Date to)
{
    std::vector<Date> out;
    OccurrenceCursor cursor(pattern, from);
    while (auto d = cursor.next()) {
        if (*d > to)
            break;
        out.push_back(*d);
    }
    return out;
}

} // namespace outlook
