/*
 * Turns the text of an RRULE into a PatternData and writes a pattern back as a rule. Reading goes
 * in stages: patternOfRule collects the parts by name, refuses names it can't take, reads the
 * values within their limits, and then checks whether the combination fits the pattern type that
 * FREQ and the weekdays lead to. The first check that fails sets the reason and ends the reading.
 * ruleText works from the pattern type and has no failure result. Both rely on the bit order of
 * dayNames, and ruleText writes weekday positions and week starts in a form that patternOfRule
 * accepts.
 */
#include "platform/outlook/icalrule_p.h"

#include <QMap>
#include <QStringList>

#include <limits>

namespace outlook::detail {

namespace {

// Reading finds a weekday's number with indexOf, which gives -1 for an unknown name, and writing
// goes from bit to name. Another order here would change the meaning of the masks in both
// directions.
const QStringList& dayNames()
{
    // Sunday first: the bit of DayOfWeekMask is the index.
    static const QStringList names{"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    return names;
}

// Takes at most 18 characters, sign included, so the number stays below the 19 digits where
// int64_t ends. Empty, longer or non-numeric text gives nullopt, and callers apply their own
// ranges afterwards.
std::optional<int64_t> integer(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    const int64_t n = t.toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// One item of BYDAY: "-1FR" becomes position -1 and day 5, "MO" becomes position 0 and day 1.
struct WeekDay {
    int position = 0; // 0: every such day
    int day = 0;      // 0 Sunday ... 6 Saturday
};

} // namespace

// `why` is written on failure only and must point to a string. The helpers `positive` and
// `numbers` set it themselves, so after them the function returns nullopt without calling refuse.
std::optional<PatternData> patternOfRule(const QString& rule, Date start, int32_t minutes, const Zones& zones,
                                         QString* why)
{
    auto refuse = [&](const QString& text) -> std::optional<PatternData> {
        *why = text;
        return std::nullopt;
    };
    QMap<QString, QString> parts;
    // Empty pieces are dropped, so a semicolon at the end of the rule is accepted.
    for (const QString& part : rule.trimmed().split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        // indexOf gives -1 when there is no equals sign and 0 when there is nothing before it;
        // both are refused here.
        if (eq <= 0)
            return refuse(QStringLiteral("\"%1\" is not a part of a rule").arg(part.left(40)));
        const QString name = part.left(eq).trimmed().toUpper();
        // Without this test insert would replace the first value, and the rule would be read with
        // half of what it says.
        if (parts.contains(name))
            return refuse(QStringLiteral("%1 is given twice").arg(name));
        parts.insert(name, part.mid(eq + 1).trimmed());
    }
    static const QStringList known{"FREQ",     "INTERVAL", "COUNT",   "UNTIL", "BYDAY",
                                   "BYMONTHDAY", "BYMONTH", "BYSETPOS", "WKST"};
    static const QStringList finer{"BYSECOND", "BYMINUTE", "BYHOUR", "BYYEARDAY", "BYWEEKNO"};
    // Names are checked before values are read, so an unsupported part is reported even if another
    // part has a bad value. The map is sorted by name, so of several such parts the alphabetically
    // first is named.
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (finer.contains(it.key()))
            return refuse(QStringLiteral("%1: a rule the store can't hold").arg(it.key()));
        if (!known.contains(it.key()))
            return refuse(QStringLiteral("%1 is not a part the store understands").arg(it.key()));
    }
    // A missing FREQ and an empty one both give an empty string here.
    const QString freq = parts.value(QStringLiteral("FREQ")).toUpper();
    if (freq.isEmpty())
        return refuse(QStringLiteral("a rule without FREQ"));
    if (freq == u"SECONDLY" || freq == u"MINUTELY" || freq == u"HOURLY")
        return refuse(QStringLiteral("FREQ=%1: a rule more often than daily").arg(freq));
    if (freq != u"DAILY" && freq != u"WEEKLY" && freq != u"MONTHLY" && freq != u"YEARLY")
        return refuse(QStringLiteral("FREQ=%1 is not a frequency").arg(freq));

    PatternData p;
    p.patternStart = oledate::DatePart(start);
    p.startTime = oledate::TimePart(start);
    p.duration = minutes;
    // INTERVAL and COUNT: whole numbers from 1 to what the store's 32 bits hold.
    auto positive = [&](const char* name, const char* what, int32_t* out) {
        // An absent part counts as success and leaves the default of PatternData in place.
        if (!parts.contains(QLatin1String(name)))
            return true;
        constexpr int64_t kMaxInt = std::numeric_limits<int32_t>::max();
        const QString text = parts.value(QLatin1String(name));
        const auto n = integer(text);
        // The range is tested on 64 bits, before the cast to 32: COUNT=2147483648 is one too large
        // and is refused rather than wrapped to a negative number.
        if (!n || *n < 1 || *n > kMaxInt) {
            *why = QStringLiteral("%1=%2 is not %3 the store can hold (1 to %4)")
                       .arg(QLatin1String(name), text.left(40), QLatin1String(what))
                       .arg(kMaxInt);
            return false;
        }
        *out = static_cast<int32_t>(*n);
        return true;
    };
    // A pattern ends by count or by date, and ruleText writes one of the two at most.
    if (parts.contains(QStringLiteral("COUNT")) && parts.contains(QStringLiteral("UNTIL")))
        return refuse(QStringLiteral("a rule with both COUNT and UNTIL"));
    if (!positive("INTERVAL", "an interval", &p.interval) || !positive("COUNT", "a count", &p.occurrences))
        return std::nullopt;
    if (parts.contains(QStringLiteral("UNTIL"))) {
        const QString until = parts.value(QStringLiteral("UNTIL"));
        QString timeWhy;
        // Eight characters mean a date, anything else must be a date with a time. A time ending in
        // Z is converted to local time before its day is taken: 03:30 UTC on 1 March is still the
        // last day of February in a zone five hours behind, and that day becomes the pattern's
        // end.
        auto t = parseIcalTime(until, until.size() == 8, &timeWhy);
        std::optional<Date> d = t ? zones.toLocal(*t, QString(), &timeWhy) : std::nullopt;
        if (!d)
            return refuse(QStringLiteral("UNTIL: %1").arg(timeWhy));
        p.patternEnd = oledate::DatePart(*d);
    }

    std::vector<WeekDay> days;
    for (const QString& item : parts.value(QStringLiteral("BYDAY")).split(u',', Qt::SkipEmptyParts)) {
        const QString d = item.trimmed().toUpper();
        const int day = static_cast<int>(dayNames().indexOf(d.right(2)));
        const QString pos = d.left(d.size() - 2);
        // A missing number gives 0, meaning no position. A bare sign also gives 0 here, but the
        // next test refuses it because `pos` isn't empty; "0MO" falls to the same test.
        const auto n = pos.isEmpty() || pos == u"+" || pos == u"-" ? std::optional<int64_t>(0) : integer(pos);
        if (d.size() < 2 || day < 0 || !n || (pos.size() && *n == 0) || *n > 53 || *n < -53)
            return refuse(QStringLiteral("BYDAY=%1 is not a weekday").arg(d.left(40)));
        days.push_back({static_cast<int>(*n), day});
    }
    auto numbers = [&](const char* name, int low, int high, std::vector<int>* out) -> bool {
        for (const QString& item : parts.value(QLatin1String(name)).split(u',', Qt::SkipEmptyParts)) {
            const auto n = integer(item);
            // Zero needs its own test because the ranges of BYMONTHDAY and BYSETPOS run from
            // negative to positive.
            if (!n || *n < low || *n > high || *n == 0) {
                *why = QStringLiteral("%1=%2 is not a value of %1 (%3 to %4)").arg(QLatin1String(name), item.left(40)).arg(low).arg(high);
                return false;
            }
            out->push_back(static_cast<int>(*n));
        }
        return true;
    };
    std::vector<int> monthDays, months, setPositions;
    if (!numbers("BYMONTHDAY", -31, 31, &monthDays) || !numbers("BYMONTH", 1, 12, &months)
        || !numbers("BYSETPOS", -366, 366, &setPositions))
        return std::nullopt;

    // The weekdays collapse into one mask, and the last nonzero position wins; that is harmless
    // because more than one positioned weekday is refused below. BYDAY=MO,WE gives 2 + 8 = 10.
    int mask = 0, positioned = 0, position = 0;
    for (const WeekDay& d : days) {
        mask |= 1 << d.day;
        if (d.position) {
            ++positioned;
            position = d.position;
        }
    }
    if (!setPositions.empty())
        position = setPositions.front();
    // The pattern has room for one month day, one month and one position. The lists keep
    // duplicates, so BYMONTH=3,3 is refused as well.
    if (monthDays.size() > 1 || months.size() > 1 || setPositions.size() > 1 || positioned > 1
        || (positioned && !setPositions.empty()))
        return refuse(QStringLiteral("a rule of several days or months the store can't hold"));
    // Tested before the general range so that the fifth gets its own reason. Past both tests
    // `position` is -1, 0 or 1 to 4.
    if (position == 5 || position == -5)
        return refuse(QStringLiteral("the fifth weekday of a month (the store's fifth is the month's last)"));
    if (position > 4 || position < -1)
        return refuse(QStringLiteral("position %1 (the store holds the 1st to 4th and the last)").arg(position));
    int monthDay = monthDays.empty() ? 0 : monthDays.front();
    if (monthDay < -1)
        return refuse(QStringLiteral("a month day counted from the month's end other than the last"));
    // The store's day 31 of a month falls on the last day of a shorter month.
    if (monthDay == -1)
        monthDay = 31;

    // Shifts Weekday to the numbering of dayNames, with Sunday as 0.
    const int startWeekday = oledate::Weekday(start) - 1;
    if (freq == u"DAILY" || freq == u"WEEKLY") {
        if (positioned || !monthDays.empty() || !months.empty() || !setPositions.empty())
            return refuse(QStringLiteral("a %1 rule with month parts").arg(freq == u"DAILY" ? "daily" : "weekly"));
        p.type = freq == u"DAILY" ? olRecursDaily : olRecursWeekly;
        p.dayOfWeekMask = mask;
        if (p.type == olRecursWeekly) {
            // A weekly rule without BYDAY repeats on the weekday of its start: a Tuesday start
            // gives 1 << 2 = 4.
            if (!mask)
                p.dayOfWeekMask = 1 << startWeekday;
            // The store counts weeks from Sunday; a rule counting them from
            // another day means other weeks when a day before that one is in
            // play (and the interval is more than one week).
            const QString wkst = parts.value(QStringLiteral("WKST"), QStringLiteral("MO")).toUpper();
            // (1 << first) - 1 covers the days before the week's first day. WKST=MO gives 1, the
            // Sunday bit; WKST=WE gives 7, Sunday to Tuesday; WKST=SU gives 0 and can't conflict.
            // With INTERVAL=2, BYDAY=SU,MO has mask 3 and is refused under the default MO, while
            // BYDAY=TU,TH has mask 20 and passes if the start is not a Sunday.
            const int first = static_cast<int>(dayNames().indexOf(wkst));
            if (first < 0)
                return refuse(QStringLiteral("WKST=%1 is not a weekday").arg(wkst.left(40)));
            const int involved = p.dayOfWeekMask | (1 << startWeekday);
            if (p.interval > 1 && (involved & ((1 << first) - 1)))
                return refuse(QStringLiteral("weeks beginning on %1 with a Sunday in the series (the store's "
                                             "weeks begin on Sunday)")
                                  .arg(wkst));
        }
        return p;
    }
    const bool yearly = freq == u"YEARLY";
    if (!months.empty() && !yearly)
        return refuse(QStringLiteral("a monthly rule limited to some months"));
    if (yearly && months.empty() && (!days.empty() || !monthDays.empty()))
        return refuse(QStringLiteral("a yearly rule of days without BYMONTH"));
    // A yearly rule without BYMONTH takes the month of its start; a monthly pattern keeps 0.
    p.monthOfYear = yearly ? (months.empty() ? oledate::Month(start) : months.front()) : 0;
    if (!days.empty()) {
        // Three cases fail: weekdays together with a month day, several weekdays without BYSETPOS,
        // and a weekday without a position, such as every Monday of a month.
        if (!monthDays.empty() || (days.size() > 1 && setPositions.empty()) || (!positioned && setPositions.empty()))
            return refuse(QStringLiteral("a rule of weekdays in a month without one position"));
        p.type = yearly ? olRecursYearNth : olRecursMonthNth;
        p.dayOfWeekMask = mask;
        // The store writes the last as 5. BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1 becomes mask 62 with
        // instance 5, the last working day of the month.
        p.instance = position < 0 ? 5 : position;
    } else {
        if (!setPositions.empty())
            return refuse(QStringLiteral("BYSETPOS without weekdays"));
        p.type = yearly ? olRecursYearly : olRecursMonthly;
        p.dayOfMonth = monthDay ? monthDay : oledate::Day(start);
    }
    return p;
}

// Types other than the four daily, weekly and monthly ones named in the first switch are written
// as yearly.
QString ruleText(const PatternData& p, bool allDay)
{
    QStringList parts;
    auto dayList = [](int mask) {
        QStringList out;
        for (int bit = 0; bit < 7; ++bit)
            if (mask & (1 << bit))
                out << dayNames()[bit];
        return out.join(u',');
    };
    switch (p.type) {
    case olRecursDaily:
        parts << QStringLiteral("FREQ=DAILY");
        break;
    case olRecursWeekly:
        parts << QStringLiteral("FREQ=WEEKLY");
        break;
    case olRecursMonthly:
    case olRecursMonthNth:
        parts << QStringLiteral("FREQ=MONTHLY");
        break;
    default:
        parts << QStringLiteral("FREQ=YEARLY");
        break;
    }
    if (p.interval > 1)
        parts << QStringLiteral("INTERVAL=%1").arg(p.interval);
    // The count wins over the end date, so the text can't hold both, which patternOfRule would
    // refuse.
    if (p.occurrences > 0)
        parts << QStringLiteral("COUNT=%1").arg(p.occurrences);
    else if (p.patternEnd)
        parts << QStringLiteral("UNTIL=")
                     + icalTimeText(oledate::join(oledate::split(*p.patternEnd).days, oledate::split(p.startTime).seconds),
                                    allDay);
    switch (p.type) {
    case olRecursDaily:
    case olRecursWeekly:
        if (p.dayOfWeekMask)
            parts << QStringLiteral("BYDAY=") + dayList(p.dayOfWeekMask);
        // A rule without WKST is read with weeks from Monday, so an interval above 1 must name
        // Sunday or the weeks that count could shift.
        if (p.type == olRecursWeekly && p.interval > 1)
            parts << QStringLiteral("WKST=SU");
        break;
    case olRecursMonthly:
    case olRecursYearly:
        parts << QStringLiteral("BYMONTHDAY=%1").arg(p.dayOfMonth);
        if (p.type == olRecursYearly)
            parts << QStringLiteral("BYMONTH=%1").arg(p.monthOfYear);
        break;
    default:
        parts << QStringLiteral("BYDAY=") + dayList(p.dayOfWeekMask);
        // Position and weekdays are written apart, which also suits masks of several days.
        // Instance 5 goes back to -1, since patternOfRule refuses a position of 5.
        parts << QStringLiteral("BYSETPOS=%1").arg(p.instance >= 5 ? -1 : p.instance);
        if (p.type == olRecursYearNth)
            parts << QStringLiteral("BYMONTH=%1").arg(p.monthOfYear);
        break;
    }
    return parts.join(u';');
}

} // namespace outlook::detail
