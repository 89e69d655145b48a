#pragma once
// Dates, times, durations and time zones of iCalendar values, read and
// written without libical's line reader (whose time grows with the square
// of a line's length).
//
// What the store can hold is what the program's date type holds: days from
// 100-01-01 to 9999-12-31 with whole seconds. A value outside, or one that
// names no real day or time (month 13, 30 February, 25:00), is refused with
// its reason; nothing is rolled over or shifted. Floating times are kept as
// they are, before the type's day zero too; times in UTC or with a TZID are
// converted to local time, the TZID's rules taken from the file's VTIMEZONE
// or else from the system's zone database.

#include "platform/oledate/oledate.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace outlook::detail {

struct ContentLine;

// A DATE or DATE-TIME value as written.
struct IcalTime {
    QDate date;
    int seconds = 0; // of the day
    bool isDate = false;
    bool utc = false;
};

// Reads "YYYYMMDD" (dateOnly) or "YYYYMMDDTHHMMSS[Z]"; none with the reason.
std::optional<IcalTime> parseIcalTime(const QString& value, bool dateOnly, QString* why);
// Reads a DURATION ("-P1W", "P1DT2H30M", "PT15M") as seconds; none with the
// reason when it is malformed or out of any date's reach.
std::optional<int64_t> parseIcalDuration(const QString& value, QString* why);
// A duration of whole seconds as iCalendar writes it ("-PT15M", "P2D").
QString icalDurationText(int64_t seconds);
// A store date as a DATE or a floating DATE-TIME value.
QString icalTimeText(oledate::Date d, bool dateOnly);

// Seconds since the date type's day zero: the order of dates and their
// distance, right before that day too (where the type's fraction runs
// forward while its whole part runs back).
int64_t secondsOf(oledate::Date d);
oledate::Date dateOfSeconds(int64_t seconds);
// A date in the range the store holds (100-01-01 to 9999-12-31 23:59:59).
bool holdable(int64_t seconds);

// The time zones a file defines, by TZID, and the conversion of its times to
// the store's local time.
class Zones {
public:
    Zones();
    ~Zones();
    Zones(const Zones&) = delete;
    Zones& operator=(const Zones&) = delete;

    // A VTIMEZONE's lines (BEGIN to END); false with the line and the
    // reason when libical can't read it or a rule of it is no time zone's.
    bool add(const std::vector<const ContentLine*>& lines, QString* tzid, int* line, QString* why);
    bool defines(const QString& tzid) const { return m_zones.contains(tzid); }
    // The value as a local store date: floating as written, UTC and TZID
    // times converted; none with the reason (an unknown TZID, a date the
    // store can't hold, zones of the file that change too often to expand).
    std::optional<oledate::Date> toLocal(const IcalTime& t, const QString& tzid, QString* why) const;

    // The changes of offset all zones of one file may be expanded to: a
    // yearly zone from 1601 expands to about 900 up to this century.
    static constexpr int64_t kMaxChanges = 50000;

private:
    struct Zone;
    std::map<QString, std::unique_ptr<Zone>> m_zones;
    // The system's zone of a TZID the file doesn't define; invalid when the
    // system has none of that name.
    QTimeZone systemZone(const QString& tzid) const;
    mutable std::map<QString, QTimeZone> m_system;
    // The changes the conversions so far had libical expand.
    mutable int64_t m_expanded = 0;
};

} // namespace outlook::detail
