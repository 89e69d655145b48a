/*
 * Reads and writes iCalendar dates, times and durations, and converts times from their zones to
 * the store's local dates. The parsers check the shape of the text first, then the values.
 * Zones::toLocal then turns an IcalTime into local seconds and finally into a Date, using zones
 * that Zones::add took from the file, or else the system's. A file's zones must therefore be added
 * before the times that name them are converted. Dates are handled as whole seconds from day zero,
 * and the zones share one budget of changes that limits the work done by libical.
 */
#include "platform/outlook/icaltime_p.h"

#include "platform/outlook/icalzonerules_p.h"
#include "platform/outlook/textlines_p.h"

#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

namespace outlook::detail {

namespace {

// Day 0 of the OLE date scale; days before it are negative.
const QDate& dayZero()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// Plain division rounds toward zero, which would put times before day zero on the wrong day. -1 /
// 86400 is 0, but this gives -1.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

// Puts a Qt date on the same scale as secondsOf, so the results can be compared and given to
// dateOfSeconds.
int64_t secondsOfQt(const QDate& date, int seconds) { return dayZero().daysTo(date) * 86400 + seconds; }

// A zone definition larger than this is no real one; libical reads it with
// its own line reader, so its size is bounded.
constexpr qsizetype kMaxZoneText = 65536;

// Accepts ASCII digits only, and a range reaching past the end is simply false, so callers needn't
// check the length first.
bool digits(const QString& s, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i)
        if (i >= s.size() || s[i] < u'0' || s[i] > u'9')
            return false;
    return true;
}

// Expects a range that `digits` has accepted; toInt would give 0 for other text, which looks like
// a real value.
int number(const QString& s, qsizetype from, qsizetype count) { return s.mid(from, count).toInt(); }

} // namespace

// Whole seconds avoid the rounding of fractional days. dateOfSeconds is the way back.
int64_t secondsOf(oledate::Date d)
{
    const auto parts = oledate::split(d);
    return parts.days * 86400 + parts.seconds;
}

// The floored day leaves a remainder of 0 to 86399, also before day zero: -1 becomes day -1 with
// 86399 seconds, the last second of 29 December 1899.
oledate::Date dateOfSeconds(int64_t seconds)
{
    const int64_t days = floorDiv(seconds, 86400);
    return oledate::join(days, static_cast<int>(seconds - days * 86400));
}

// Both ends are included, down to the last second of the year 9999.
bool holdable(int64_t seconds)
{
    static const int64_t first = secondsOfQt(QDate(100, 1, 1), 0);
    static const int64_t last = secondsOfQt(QDate(9999, 12, 31), 86399);
    return seconds >= first && seconds <= last;
}

// Nothing is converted here: a time with Z is only marked as UTC, and one without it waits for the
// zone given to Zones::toLocal.
std::optional<IcalTime> parseIcalTime(const QString& value, bool dateOnly, QString* why)
{
    const QString v = value.trimmed();
    IcalTime t;
    t.isDate = dateOnly;
    // The length is tested first, so v[8] and v[15] exist when they are looked at.
    const bool shapeOk = dateOnly ? (v.size() == 8 && digits(v, 0, 8))
                                  : ((v.size() == 15 || (v.size() == 16 && v[15].toUpper() == u'Z'))
                                     && digits(v, 0, 8) && v[8].toUpper() == u'T' && digits(v, 9, 6));
    if (!shapeOk) {
        *why = dateOnly ? QStringLiteral("\"%1\" is not a date (YYYYMMDD)").arg(v.left(40))
                        : QStringLiteral("\"%1\" is not a date and time (YYYYMMDDTHHMMSS)").arg(v.left(40));
        return std::nullopt;
    }
    const int year = number(v, 0, 4), month = number(v, 4, 2), day = number(v, 6, 2);
    t.date = QDate(year, month, day);
    // QDate knows the length of months and leap years, so 20230229 has the right shape but is
    // refused here.
    if (!t.date.isValid()) {
        *why = QStringLiteral("%1-%2-%3 is not a day of the calendar")
                   .arg(v.left(4), v.mid(4, 2), v.mid(6, 2));
        return std::nullopt;
    }
    if (!dateOnly) {
        const int h = number(v, 9, 2), m = number(v, 11, 2), s = number(v, 13, 2);
        // A leap second, written as 60, is refused too.
        if (h > 23 || m > 59 || s > 59) {
            *why = QStringLiteral("%1:%2:%3 is not a time of day").arg(v.mid(9, 2), v.mid(11, 2), v.mid(13, 2));
            return std::nullopt;
        }
        t.seconds = h * 3600 + m * 60 + s;
        // The shape test allows a sixteenth character only if it is Z.
        t.utc = v.size() == 16;
    }
    return t;
}

// Adds up number and unit pairs: P1DT2H is 86400 + 7200 = 93600 seconds, and -PT15M is -900.
// Months and years have no fixed length and are not accepted, so M counts only after T.
std::optional<int64_t> parseIcalDuration(const QString& value, QString* why)
{
    const QString v = value.trimmed().toUpper();
    auto bad = [&]() -> std::optional<int64_t> {
        *why = QStringLiteral("\"%1\" is not a duration").arg(v.left(40));
        return std::nullopt;
    };
    qsizetype i = 0;
    int sign = 1;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-'))
        sign = v[i++] == u'-' ? -1 : 1;
    if (i >= v.size() || v[i++] != u'P')
        return bad();
    // No date of the store lies further apart than this many seconds.
    constexpr int64_t kReach = int64_t(10000) * 366 * 86400;
    int64_t total = 0;
    bool inTime = false, any = false, weeks = false;
    QString last;
    while (i < v.size()) {
        if (v[i] == u'T') {
            // T may come once and not after weeks. It is kept in `last` so that the order test
            // also covers the step from days to hours.
            if (inTime || weeks)
                return bad();
            inTime = true;
            last = QStringLiteral("T");
            ++i;
            continue;
        }
        const qsizetype from = i;
        while (i < v.size() && v[i].isDigit() && v[i].unicode() < 128)
            ++i;
        // With 12 digits at most, even the number of weeks times 604800 is about 6 * 10^17 and
        // fits int64_t, so the limit on the total can be tested after the multiplication.
        if (i - from > 12) {
            *why = QStringLiteral("the duration %1 is longer than any the store can hold").arg(v.left(40));
            return std::nullopt;
        }
        // Either a unit stands without a number or the text ends after the digits.
        if (i == from || i >= v.size())
            return bad();
        const int64_t n = v.mid(from, i - from).toLongLong();
        const QChar unit = v[i++];
        // Units in their order: W alone, or D, then T with H, M, S.
        static const QString order = QStringLiteral("WDTHMS");
        // Each unit must stand further right in `order` than the one before, which rules out both
        // repeats and a wrong sequence. An unknown letter has index -1 and fails as well.
        if (!last.isEmpty() && order.indexOf(unit) <= order.indexOf(last[0]))
            return bad();
        int64_t size = 0;
        if (!inTime && unit == u'W' && !any) {
            size = 7 * 86400;
            weeks = true;
        } else if (!inTime && unit == u'D')
            size = 86400;
        else if (inTime && unit == u'H')
            size = 3600;
        else if (inTime && unit == u'M')
            size = 60;
        else if (inTime && unit == u'S')
            size = 1;
        else
            return bad();
        // Catches a day after weeks, as in P1W2D, which is in the right order but mixes two forms.
        if (weeks && unit != u'W')
            return bad();
        total += n * size;
        if (total > kReach) {
            *why = QStringLiteral("the duration %1 is longer than any the store can hold").arg(v.left(40));
            return std::nullopt;
        }
        last = unit;
        any = true;
    }
    // Refuses a bare P and a T with nothing after it, as in P1DT.
    if (!any || last == u"T")
        return bad();
    return sign * total;
}

// Writes only units that aren't zero: 93784 seconds become P1DT2H3M4S. Weeks are written as days,
// so 604800 gives P7D.
QString icalDurationText(int64_t seconds)
{
    QString out = seconds < 0 ? QStringLiteral("-P") : QStringLiteral("P");
    int64_t s = seconds < 0 ? -seconds : seconds;
    // Zero needs a text of its own, because a P without any unit is refused by parseIcalDuration.
    if (s == 0)
        return QStringLiteral("PT0S");
    if (s >= 86400)
        out += QString::number(s / 86400) + u'D';
    s %= 86400;
    if (s) {
        out += u'T';
        if (s >= 3600)
            out += QString::number(s / 3600) + u'H';
        if (s % 3600 >= 60)
            out += QString::number(s % 3600 / 60) + u'M';
        if (s % 60)
            out += QString::number(s % 60) + u'S';
    }
    return out;
}

// The text carries no Z and no zone, so it stands for local time.
QString icalTimeText(oledate::Date d, bool dateOnly)
{
    const auto parts = oledate::split(d);
    const QDate date = dayZero().addDays(parts.days);
    QString out = QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
    if (!dateOnly)
        out += QString::asprintf("T%02d%02d%02d", parts.seconds / 3600, parts.seconds / 60 % 60, parts.seconds % 60);
    return out;
}

// Owns one zone of the file, once in libical's form and once as the rules that tell how much an
// expansion costs. toLocal updates the other two fields as times are converted.
struct Zones::Zone {
    icaltimezone* zone = nullptr;
    ZoneRules rules;
    // The last year libical holds the zone's changes for; 0 before the first.
    int expandedTo = 0;
    // Seconds east of UTC after kLastExpandedYear, where libical would expand
    // the zone again for each time.
    std::optional<int64_t> farOffset;
    ~Zone()
    {
        // The second argument frees the zone itself along with its component.
        if (zone)
            icaltimezone_free(zone, 1);
    }
};

Zones::Zones() = default;
// Defined after Zone, whose complete type is needed to destroy the entries of the map.
Zones::~Zones() = default;

// `lines` must not be empty. A name already in `tzid` is kept; otherwise the first TZID line gives
// it.
bool Zones::add(const std::vector<const ContentLine*>& lines, QString* tzid, int* line, QString* why)
{
    *line = lines.front()->number;
    QByteArray text;
    for (const ContentLine* l : lines) {
        text += l->text().toUtf8() + "\r\n";
        // Tested after each line, so an oversized definition stops early instead of being copied
        // whole. The size counts UTF-8 bytes.
        if (text.size() > kMaxZoneText) {
            *why = QStringLiteral("a time zone definition longer than %1 characters").arg(kMaxZoneText);
            return false;
        }
        if (l->name == u"TZID" && tzid->isEmpty())
            *tzid = l->value.trimmed();
    }
    if (tzid->isEmpty()) {
        *why = QStringLiteral("a time zone without TZID");
        return false;
    }
    auto zone = std::make_unique<Zone>();
    // Runs before libical sees the text, so a definition with unusable rules isn't parsed there at
    // all.
    if (!zone->rules.read(lines, line, why)) {
        *why = QStringLiteral("the time zone \"%1\": %2").arg(tzid->left(80), *why);
        return false;
    }
    icalcomponent* c = icalparser_parse_string(text.constData());
    // The component still belongs to this function here and must be freed on failure.
    if (!c || icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT || icalcomponent_count_errors(c) > 0) {
        if (c)
            icalcomponent_free(c);
        *why = QStringLiteral("the time zone \"%1\" can't be read").arg(*tzid);
        return false;
    }
    zone->zone = icaltimezone_new();
    // On success the component passes to the zone, which frees it in ~Zone; on failure it is still
    // to be freed here.
    if (!icaltimezone_set_component(zone->zone, c)) {
        icalcomponent_free(c);
        *why = QStringLiteral("the time zone \"%1\" can't be read").arg(*tzid);
        return false;
    }
    // A later definition with the same TZID replaces the earlier one.
    m_zones[*tzid] = std::move(zone);
    return true;
}

QTimeZone Zones::systemZone(const QString& tzid) const
{
    // Only a zone the system lists by that name: a name Qt would otherwise
    // take as a rule of its own ("FOO", a zone without offset) is UTC to it.
    auto it = m_system.find(tzid);
    // Unknown names are stored too, as an invalid QTimeZone, so the system is asked once per name.
    // The caller has to test isValid.
    if (it == m_system.end()) {
        const QByteArray id = tzid.toUtf8();
        it = m_system.emplace(tzid, QTimeZone::isTimeZoneIdAvailable(id) ? QTimeZone(id) : QTimeZone()).first;
    }
    return it->second;
}

std::optional<oledate::Date> Zones::toLocal(const IcalTime& t, const QString& tzid, QString* why) const
{
    const QTime time = QTime(0, 0).addSecs(t.seconds);
    int64_t seconds = 0;
    // Dates and times without a zone are taken as they stand; a date stays on its day even if a
    // `tzid` is given.
    if (t.isDate || (!t.utc && tzid.isEmpty())) {
        seconds = secondsOfQt(t.date, t.seconds);
    } else {
        QDateTime local;
        if (t.utc) {
            // A UTC time ignores `tzid` and goes through the computer's own zone.
            local = QDateTime(t.date, time, QTimeZone::utc()).toLocalTime();
        } else if (const auto it = m_zones.find(tzid); it != m_zones.end()) {
            Zone& z = *it->second;
            const int year = t.date.year();
            // The time as if it were UTC; the zone's offset is taken from it.
            const int64_t asUtc = QDateTime(t.date, time, QTimeZone::utc()).toSecsSinceEpoch();
            // Local reading minus offset gives the instant: 10:00 with an offset of 3600 is 09:00
            // UTC. The first time past the last year has no offset yet and takes the long way
            // below.
            if (year > kLastExpandedYear && z.farOffset) {
                local = QDateTime::fromSecsSinceEpoch(asUtc - *z.farOffset);
            } else {
                if (z.expandedTo < year) {
                    // libical expands the zone's changes up to a few years
                    // past the time (or this year), and again for each later
                    // year it is asked about. A later year than the first
                    // expansion's goes to the last year at once: a file of
                    // times further and further ahead expands a zone twice.
                    static const int thisYear = QDate::currentDate().year();
                    const bool first = z.expandedTo == 0;
                    // A first time of 2010 asked in 2020 expands to 2025, unless kLastExpandedYear
                    // is lower. Times in the years up to there need no further expansion.
                    const int to =
                        first ? std::min(std::max(year, thisYear) + 5, kLastExpandedYear) : kLastExpandedYear;
                    const int64_t steps = z.rules.stepsUpTo(to);
                    // The budget is shared by the zones of this object. It is tested before
                    // anything changes, so after a refusal the zone still serves the years it was
                    // already expanded for.
                    if (m_expanded + steps > kMaxChanges) {
                        *why = QStringLiteral("the time zone \"%1\" changes too often: up to %2 the zones of the "
                                              "file would change more than %3 times")
                                   .arg(tzid.left(80))
                                   .arg(to)
                                   .arg(kMaxChanges);
                        return std::nullopt;
                    }
                    m_expanded += steps;
                    z.expandedTo = to;
                    // A time past the last year expands it itself.
                    if (!first && year <= kLastExpandedYear) {
                        // The result of this conversion is dropped; the call makes libical expand
                        // up to the last year. Converting just the wanted time would reach only a
                        // few years past it, while expandedTo already says the last year.
                        icaltimetype last = icaltime_null_time();
                        last.year = kLastExpandedYear;
                        last.month = last.day = 1;
                        icaltime_as_timet_with_zone(last, z.zone);
                    }
                }
                icaltimetype it_time = icaltime_null_time();
                it_time.year = year;
                it_time.month = t.date.month();
                it_time.day = t.date.day();
                it_time.hour = t.seconds / 3600;
                it_time.minute = t.seconds / 60 % 60;
                it_time.second = t.seconds % 60;
                // libical reads the fields as local time in the zone and returns the UTC instant.
                const int64_t utc = icaltime_as_timet_with_zone(it_time, z.zone);
                // If 12:00 in the zone is 10:00 UTC, the offset kept is 7200, and later times past
                // the last year use it without asking libical.
                if (year > kLastExpandedYear)
                    z.farOffset = asUtc - utc;
                local = QDateTime::fromSecsSinceEpoch(utc);
            }
        } else if (const QTimeZone zone = systemZone(tzid); zone.isValid()) {
            local = QDateTime(t.date, time, zone).toLocalTime();
        } else {
            *why = QStringLiteral("the time zone \"%1\" is neither defined in the file nor known to the system")
                       .arg(tzid);
            return std::nullopt;
        }
        seconds = secondsOfQt(local.date(), local.time().msecsSinceStartOfDay() / 1000);
    }
    // Tested after the conversion, because the shift can cross the limit: 23:30 UTC on 9999-12-31
    // falls in the next year in a zone one hour east. The reason names the date as it was given.
    if (!holdable(seconds)) {
        *why = QStringLiteral("%1 is outside the dates the store can hold (0100-01-01 to 9999-12-31)")
                   .arg(QString::asprintf("%04d-%02d-%02d", t.date.year(), t.date.month(), t.date.day()));
        return std::nullopt;
    }
    return dateOfSeconds(seconds);
}

} // namespace outlook::detail
