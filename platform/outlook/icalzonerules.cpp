/*
 * Checks the rules of a time zone definition and works out how many steps their expansion would
 * take, without expanding anything. Reading walks the content lines once, gathers each STANDARD or
 * DAYLIGHT part with its start and its RRULE lines, and then turns each rule into a small record
 * of years, interval, count and changes per year. The estimate is made from those records and a
 * total of single changes, so a successful read has to come first. Text that fits no yearly rule
 * stops the read with its line and a reason.
 */
#include "platform/outlook/icalzonerules_p.h"

#include "platform/outlook/textlines_p.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <set>

namespace outlook::detail {

namespace {

// The number must fill the whole text and lie from low to high, both included. Spaces around it
// are dropped, and a sign is accepted, which BYDAY and BYMONTHDAY need. Empty, overlong,
// unparsable and out-of-range text all give none, so callers have one failure to handle.
std::optional<int64_t> zoneRuleNumber(QStringView text, int64_t low, int64_t high)
{
    bool ok = false;
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 12)
        return std::nullopt;
    const int64_t n = t.toLongLong(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// The days of a month in a year where it is shortest (February 28).
int shortestMonthDays(int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1];
}

// February 29 is a valid day to name although many years lack it; comparing with shortestMonthDays
// then tells whether a rule may miss years.
int longestMonthDays(int month) { return month == 2 ? 29 : shortestMonthDays(month); }

// The year of a DATE or DATE-TIME value; none when it doesn't begin with
// four digits.
std::optional<int> yearOfValue(const QString& value)
{
    const QString v = value.trimmed();
    // The size is tested first because left(4) of a shorter text returns all of it, and "207"
    // would pass as a year.
    const auto year = v.size() >= 4 ? zoneRuleNumber(QStringView(v).left(4), 0, 9999) : std::nullopt;
    return year ? std::optional<int>(int(*year)) : std::nullopt;
}

// A STANDARD or DAYLIGHT part: its DTSTART's year, month and day, and its
// rules.
struct Observance {
    int from = 0;
    int month = 1;
    int day = 1;
    std::vector<const ContentLine*> rules;
};

} // namespace

// Adds to m_rules and m_fixed without clearing them, so one object serves one VTIMEZONE. After a
// failure it still holds what was read before the bad line.
bool ZoneRules::read(const std::vector<const ContentLine*>& lines, int* line, QString* why)
{
    std::vector<Observance> observances;
    // The VTIMEZONE's own BEGIN makes this 1, so its parts open at 2. Properties are taken only at
    // that depth; those of anything nested deeper are skipped.
    int depth = 0;
    bool inObservance = false;
    for (const ContentLine* l : lines) {
        if (l->name == u"BEGIN") {
            ++depth;
            const QString kind = l->value.trimmed().toUpper();
            if (depth == 2 && (kind == u"STANDARD" || kind == u"DAYLIGHT")) {
                // Without a DTSTART, the first year there is.
                observances.push_back({0, 1, 1, {}});
                inObservance = true;
            }
            continue;
        }
        if (l->name == u"END") {
            if (depth == 2)
                inObservance = false;
            --depth;
            continue;
        }
        if (!inObservance || depth != 2)
            continue;
        // An element exists here, as inObservance is set only right after a push_back.
        Observance& o = observances.back();
        if (l->name == u"DTSTART") {
            const QString v = l->value.trimmed();
            const auto year = yearOfValue(v);
            // "20071104T020000" gives year 2007, month 11 and day 4; the time of day is not looked
            // at. A value of fewer than eight characters has no day and is refused.
            const auto month = v.size() >= 6 ? zoneRuleNumber(QStringView(v).mid(4, 2), 1, 12) : std::nullopt;
            const auto day = v.size() >= 8 ? zoneRuleNumber(QStringView(v).mid(6, 2), 1, 31) : std::nullopt;
            if (!year || !month || !day) {
                *line = l->number;
                *why = QStringLiteral("DTSTART: \"%1\" is not a date and time").arg(v.left(40));
                return false;
            }
            o.from = *year;
            o.month = int(*month);
            o.day = int(*day);
        } else if (l->name == u"RRULE") {
            // Read only after the loop: the DTSTART may follow the RRULE within its part, and
            // readRule needs its month and day.
            o.rules.push_back(l);
        } else if (l->name == u"RDATE") {
            // One change for each value of the list: two commas make three changes.
            m_fixed += l->value.count(u',') + 1;
        }
    }
    for (const Observance& o : observances) {
        // libical adds the start of a part without a rule as one change.
        if (o.rules.empty())
            ++m_fixed;
        for (const ContentLine* r : o.rules) {
            Rule rule;
            rule.from = o.from;
            if (!readRule(r->value, o.month, o.day, &rule, why)) {
                *line = r->number;
                *why = QStringLiteral("RRULE: ") + *why;
                return false;
            }
            m_rules.push_back(rule);
        }
    }
    return true;
}

bool ZoneRules::readRule(const QString& value, int startMonth, int startDay, Rule* rule, QString* why)
{
    auto bad = [&](const QString& text) {
        *why = text;
        return false;
    };
    QMap<QString, QString> parts;
    for (const QString& part : value.trimmed().split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        const QString name = part.left(eq).trimmed().toUpper();
        // Without a "=" eq is -1 and the name is the whole text; with nothing before it eq is 0. A
        // repeated name is refused too, because insert would replace the first value unnoticed.
        if (eq <= 0 || parts.contains(name))
            return bad(QStringLiteral("\"%1\" is not a part of a time zone's rule").arg(part.left(40)));
        parts.insert(name, part.mid(eq + 1).trimmed().toUpper());
    }
    static const QStringList known{"FREQ",  "INTERVAL",   "COUNT",  "UNTIL",    "BYMONTH",  "BYDAY",
                                   "BYMONTHDAY", "BYHOUR", "BYMINUTE", "BYSECOND", "WKST"};
    for (auto it = parts.begin(); it != parts.end(); ++it)
        if (!known.contains(it.key()))
            return bad(QStringLiteral("%1 is not a part of a time zone's rule").arg(it.key().left(40)));
    const QString freq = parts.value(QStringLiteral("FREQ"));
    if (freq != u"YEARLY")
        return bad(QStringLiteral("FREQ=%1: a time zone changes its offset by yearly rules")
                       .arg(freq.isEmpty() ? QStringLiteral("(none)") : freq.left(40)));
    // A part that is absent leaves *out at the caller's default and counts as success.
    auto whole = [&](const char* name, int64_t low, int64_t high, int64_t* out) {
        if (!parts.contains(QLatin1String(name)))
            return true;
        const auto n = zoneRuleNumber(parts.value(QLatin1String(name)), low, high);
        if (!n)
            return bad(QStringLiteral("%1=%2 is not a number from %3 to %4")
                           .arg(QLatin1String(name), parts.value(QLatin1String(name)).left(40))
                           .arg(low)
                           .arg(high));
        *out = *n;
        return true;
    };
    int64_t interval = 1;
    if (!whole("INTERVAL", 1, 10000, &interval) || !whole("COUNT", 1, int64_t(1) << 40, &rule->count))
        return false;
    rule->interval = int(interval);
    if (parts.contains(QStringLiteral("UNTIL"))) {
        // Only the year is kept, so a rule that ends in January is counted through that whole
        // year.
        const auto year = yearOfValue(parts.value(QStringLiteral("UNTIL")));
        if (!year)
            return bad(QStringLiteral("UNTIL=%1 is not a date").arg(parts.value(QStringLiteral("UNTIL")).left(40)));
        rule->until = *year;
    }
    // One value at most of each part of the time of day.
    const struct {
        const char* name;
        int high;
    } timeParts[] = {{"BYHOUR", 23}, {"BYMINUTE", 59}, {"BYSECOND", 60}};
    // These values are checked and then dropped, since the hour of a change doesn't alter the
    // number of steps.
    for (const auto& part : timeParts) {
        int64_t unused = 0;
        if (parts.value(QLatin1String(part.name)).contains(u','))
            return bad(QStringLiteral("%1 with several values: a time zone changes once a day at most")
                           .arg(QLatin1String(part.name)));
        if (!whole(part.name, 0, part.high, &unused))
            return false;
    }
    const QStringList months = parts.value(QStringLiteral("BYMONTH")).split(u',', Qt::SkipEmptyParts);
    const QStringList days = parts.value(QStringLiteral("BYDAY")).split(u',', Qt::SkipEmptyParts);
    const QStringList monthDays = parts.value(QStringLiteral("BYMONTHDAY")).split(u',', Qt::SkipEmptyParts);
    if (months.size() > 1)
        return bad(QStringLiteral("BYMONTH with several months: each change of a time zone has its own rule"));
    if (months.isEmpty() && (!days.isEmpty() || !monthDays.isEmpty()))
        return bad(QStringLiteral("days of a yearly rule without BYMONTH"));
    // Without BYMONTH the DTSTART's month applies. Both day lists are empty in that case, so it
    // only serves the test of startDay at the end.
    int month = startMonth;
    if (!months.isEmpty()) {
        const auto m = zoneRuleNumber(months.front(), 1, 12);
        if (!m)
            return bad(QStringLiteral("BYMONTH=%1 is not a month").arg(months.front().left(40)));
        month = int(*m);
    }

    // Whether the month has the rule's days in every year: the iteration
    // then finds a change in each year it steps.
    static const QStringList zoneDayNames{"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    int weekdays = 0, plainWeekdays = 0;
    for (const QString& d : days) {
        // "-1SU" splits into the position -1 and SU. A bare "SU" has no position and means each
        // Sunday of the month; the 0 it gets below is a placeholder, while a written 0 is refused.
        const QString pos = d.left(d.size() - 2);
        const bool bare = pos.isEmpty();
        const auto n = bare ? std::optional<int64_t>(0) : zoneRuleNumber(pos, -5, 5);
        if (d.size() < 2 || !zoneDayNames.contains(d.right(2)) || !n || (!bare && *n == 0))
            return bad(QStringLiteral("BYDAY=%1 is not a weekday of a month").arg(d.left(40)));
        ++weekdays;
        plainWeekdays += bare;
        // A month has at least 28 days, so positions up to 4 from either end exist each year. A
        // fifth weekday may be missing, and 5 or -5 clears the flag.
        rule->everyYear = rule->everyYear && *n >= -4 && *n <= 4;
    }
    std::set<int> dayNumbers;
    for (const QString& d : monthDays) {
        const int longest = longestMonthDays(month);
        const auto n = zoneRuleNumber(d, -longest, longest);
        if (!n || *n == 0)
            return bad(QStringLiteral("BYMONTHDAY=%1 is not a day of month %2").arg(d.left(40)).arg(month));
        // The set drops repeated days and keeps them sorted, which the first and last element
        // tests below rely on.
        dayNumbers.insert(int(*n));
    }
    const int shortest = shortestMonthDays(month);
    if (!dayNumbers.empty() && weekdays) {
        if (plainWeekdays != weekdays)
            return bad(QStringLiteral("BYDAY with a position beside BYMONTHDAY"));
        // The weekdays among the days: every year when the days hold a week
        // in a row, which has every weekday.
        rule->perYear = int(dayNumbers.size());
        bool week = false;
        for (const int first : dayNumbers) {
            // Days 8 to 14 are such a run and hold, say, one Sunday each year. Days 23 to 29 of
            // February are not, as 29 is past 28. Runs written with negative days aren't looked
            // for; such a rule is treated as one that may skip years.
            bool run = first > 0 && first + 6 <= shortest;
            for (int k = 1; run && k < 7; ++k)
                run = dayNumbers.count(first + k) > 0;
            week = week || run;
        }
        rule->everyYear = week;
    } else if (!dayNumbers.empty()) {
        rule->perYear = int(dayNumbers.size());
        rule->everyYear = *dayNumbers.begin() >= -shortest && *dayNumbers.rbegin() <= shortest;
    } else if (weekdays) {
        // A weekday without a position falls up to five times in a month.
        rule->perYear = (weekdays - plainWeekdays) + 5 * plainWeekdays;
    } else {
        // With no days given, the change falls on the DTSTART's day. Day 31 with BYMONTH=4 exceeds
        // April's 30, so the rule may skip years.
        rule->everyYear = startDay <= shortest;
    }
    return true;
}

int64_t ZoneRules::stepsUpTo(int year) const
{
    // Single changes count in full, whatever year is asked for.
    int64_t steps = m_fixed;
    for (const Rule& r : m_rules) {
        // A rule that may skip years steps on to libical's last year unless
        // its UNTIL ends it.
        int last = r.everyYear ? year : kLastExpandedYear;
        if (r.until)
            last = std::min(last, r.until);
        // The start's own change, and the step past the last year.
        const int64_t years = last >= r.from ? (int64_t(last) - r.from) / r.interval + 2 : 1;
        // A yearly rule from 2007 taken to 2026 gives 19 / 1 + 2 = 21 steps, and COUNT=5 lowers
        // that to 6. COUNT is not applied to a rule that may skip years, because years without a
        // change use up none of it.
        int64_t stepped = years;
        if (r.count && r.everyYear)
            stepped = std::min(stepped, r.count + 1);
        steps += stepped * r.perYear;
    }
    return steps;
}

} // namespace outlook::detail
