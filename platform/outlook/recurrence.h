#pragma once
// Expansion of a series' pattern into the starts of its occurrences, lazily
// and in ascending order.
//
// The store's rules, where they differ from iCalendar's (RFC 5545, which
// libical follows):
// - A monthly series on a day the month lacks (31 in April, 30 in February)
//   falls on the month's last day; iCalendar skips such months.
// - A yearly series on 29 February falls on 28 February in other years;
//   iCalendar skips those years.
// - Instance 5 of the by-position kinds is the last such weekday of the
//   month (iCalendar's -1).
// - A weekly series counts its weeks from the Sunday on or before the
//   pattern's start date (iCalendar's WKST=SU).
// Occurrences before the pattern's start date are not part of the series,
// nor are the deleted ones (a count of occurrences counts them, as
// iCalendar's COUNT counts the dates an EXDATE takes out).

#include "platform/outlook/outlook.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace outlook {

class OccurrenceCursor {
public:
    // Occurrences whose start is at or after `from`.
    OccurrenceCursor(const PatternData& pattern, Date from);
    // The next occurrence's start (date and time), none after the last.
    std::optional<Date> next();

private:
    void fillPeriod();

    PatternData m_p;
    int64_t m_startDay = 0; // day number of the pattern's start date
    int64_t m_endDay = 0;   // last day allowed (inclusive)
    int m_startSeconds = 0;
    int64_t m_period = 0;
    int64_t m_emitted = 0; // occurrences since the pattern's start
    std::vector<int64_t> m_days;
    std::vector<int64_t> m_deleted; // the deleted occurrences' starts in seconds, sorted
    size_t m_pos = 0;
    bool m_done = false;
    Date m_from = 0;
};

// A time no occurrence starts after (the end date's last start, or the
// counted occurrences' last); none for a series without end.
std::optional<Date> seriesBound(const PatternData& pattern);
// Every occurrence start in [from, to].
std::vector<Date> occurrencesBetween(const PatternData& pattern, Date from, Date to);

} // namespace outlook
