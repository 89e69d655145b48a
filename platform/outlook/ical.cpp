// iCalendar files in and out of the default calendar, through libical.
//
// Imported: DTSTART, DTEND (or DURATION), SUMMARY, CATEGORIES, the first
// VALARM's relative TRIGGER (the reminder), ORGANIZER/ATTENDEE (a meeting)
// and RRULE as far as the store's patterns reach. Times in UTC or with a
// TZID become local times; floating times are taken as they are. Dropped:
// every other property, EXDATE and RDATE, and events with a RECURRENCE-ID
// (changed occurrences: the store keeps no exceptions to a series).
// A rule the store can't hold (hourly, several month days, ...) is an error.
// RRULEs are mapped, not expanded by libical: where the two differ (a
// monthly day 31 in a 30-day month, 29 February) the store's rule holds (see
// recurrence.h).

#include "platform/outlook/recurrence.h"
#include "platform/outlook/session_p.h"
#include "platform/outlook/store.h"
#include "platform/outlook/textlines_p.h"
#include "platform/system/paths.h"

#include <QFile>
#include <QMap>

#include <libical/ical.h>

#include <cmath>
#include <cstdlib>

namespace outlook {

namespace {

struct CalendarFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using CalendarPtr = std::unique_ptr<icalcomponent, CalendarFree>;

// Where each VEVENT starts and where its properties are, for messages.
struct EventLines {
    int begin = 0;
    QMap<QString, int> properties;
};

bool scanStructure(const QString& file, const std::vector<detail::ContentLine>& lines, std::vector<EventLines>* events,
                   QString* error)
{
    QStringList open;
    for (const auto& line : lines) {
        const QString value = line.value.trimmed().toUpper();
        if (line.name == u"BEGIN") {
            if (open.isEmpty() && value != u"VCALENDAR") {
                *error = QStringLiteral("%1: line %2: expected BEGIN:VCALENDAR").arg(file).arg(line.number);
                return false;
            }
            open << value;
            if (value == u"VEVENT")
                events->push_back({line.number, {}});
        } else if (line.name == u"END") {
            if (open.isEmpty() || open.last() != value) {
                *error = QStringLiteral("%1: line %2: END:%3 does not close %4")
                             .arg(file)
                             .arg(line.number)
                             .arg(value, open.isEmpty() ? QStringLiteral("anything") : QStringLiteral("BEGIN:") + open.last());
                return false;
            }
            open.removeLast();
        } else if (open.isEmpty()) {
            *error = QStringLiteral("%1: line %2: %3 outside a calendar").arg(file).arg(line.number).arg(line.name);
            return false;
        } else if (open.last() == u"VEVENT" && !events->back().properties.contains(line.name)) {
            events->back().properties.insert(line.name, line.number);
        }
    }
    if (!open.isEmpty()) {
        *error = QStringLiteral("%1: line %2: BEGIN:%3 is never closed")
                     .arg(file)
                     .arg(lines.empty() ? 0 : lines.back().number)
                     .arg(open.last());
        return false;
    }
    if (lines.empty()) {
        *error = QStringLiteral("%1: line 1: no calendar in the file").arg(file);
        return false;
    }
    return true;
}

Date toDate(icaltimetype t)
{
    if (icaltime_is_null_time(t))
        return 0;
    if (!t.is_date && (icaltime_is_utc(t) || t.zone)) {
        const time_t secs = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
        return oledate::fromQDateTime(QDateTime::fromSecsSinceEpoch(secs));
    }
    return oledate::DateSerial(t.year, t.month, t.day)
           + (t.is_date ? 0 : oledate::TimeSerial(t.hour, t.minute, t.second));
}

icaltimetype toIcal(Date d, bool dateOnly)
{
    icaltimetype t = icaltime_null_time();
    const QDateTime dt = oledate::toQDateTime(d);
    t.year = dt.date().year();
    t.month = dt.date().month();
    t.day = dt.date().day();
    t.is_date = dateOnly ? 1 : 0;
    if (!dateOnly) {
        t.hour = dt.time().hour();
        t.minute = dt.time().minute();
        t.second = dt.time().second();
    }
    return t;
}

// Sunday 1 ... Saturday 64, as libical numbers its weekdays from Sunday 1.
int maskBit(icalrecurrencetype_weekday day) { return 1 << (static_cast<int>(day) - 1); }

// The store's pattern for a rule, or the reason it can't hold it.
std::optional<PatternData> patternOf(const icalrecurrencetype& r, Date start, int minutes, QString* why)
{
    PatternData p;
    p.patternStart = oledate::DatePart(start);
    p.startTime = oledate::TimePart(start);
    p.duration = minutes;
    p.interval = r.interval > 0 ? r.interval : 1;
    if (r.count > 0)
        p.occurrences = r.count;
    if (!icaltime_is_null_time(r.until))
        p.patternEnd = oledate::DatePart(toDate(r.until));
    int days = 0, positioned = 0, position = 0, mask = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i, ++days) {
        mask |= maskBit(icalrecurrencetype_day_day_of_week(r.by_day[i]));
        if (const int pos = icalrecurrencetype_day_position(r.by_day[i])) {
            ++positioned;
            position = pos;
        }
    }
    int monthDays = 0, monthDay = 0;
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i, ++monthDays)
        monthDay = r.by_month_day[i];
    int months = 0, month = 0;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && r.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i, ++months)
        month = r.by_month[i];
    int setPositions = 0;
    for (int i = 0; i < ICAL_BY_SETPOS_SIZE && r.by_set_pos[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i, ++setPositions)
        position = r.by_set_pos[i];
    const bool others = r.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX
                        || r.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_year_day[0] != ICAL_RECURRENCE_ARRAY_MAX
                        || r.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX;
    auto refuse = [&](const char* text) -> std::optional<PatternData> {
        *why = QString::fromUtf8(text);
        return std::nullopt;
    };
    if (others || monthDays > 1 || months > 1 || setPositions > 1 || (positioned && setPositions))
        return refuse("a rule the store can't hold");
    // The store's last weekday of a month is instance 5; day -1 of a month
    // its 31st, which the store moves to the month's last day.
    auto instanceOf = [](int pos) { return pos < 0 ? 5 : std::min(pos, 4); };
    if (position < -1)
        return refuse("a weekday counted from the month's end other than the last");
    if (monthDay < -1)
        return refuse("a month day counted from the month's end other than the last");
    if (monthDay == -1)
        monthDay = 31;
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (positioned || monthDays || months)
            return refuse("a daily rule with month parts");
        p.type = olRecursDaily;
        p.dayOfWeekMask = mask;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        if (positioned || monthDays || months)
            return refuse("a weekly rule with month parts");
        p.type = olRecursWeekly;
        p.dayOfWeekMask = mask ? mask : 1 << (oledate::Weekday(start) - 1);
        break;
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: {
        const bool yearly = r.freq == ICAL_YEARLY_RECURRENCE;
        if (months && !yearly)
            return refuse("a monthly rule limited to some months");
        p.monthOfYear = yearly ? (month ? month : oledate::Month(start)) : 0;
        if (days) {
            if (monthDays || (days > 1 && !setPositions) || (!positioned && !setPositions))
                return refuse("a rule of weekdays in a month without one position");
            p.type = yearly ? olRecursYearNth : olRecursMonthNth;
            p.dayOfWeekMask = mask;
            p.instance = instanceOf(position);
        } else {
            p.type = yearly ? olRecursYearly : olRecursMonthly;
            p.dayOfMonth = monthDay ? monthDay : oledate::Day(start);
        }
        break;
    }
    default:
        return refuse("a rule more often than daily");
    }
    return p;
}

icalrecurrencetype ruleOf(const PatternData& p)
{
    icalrecurrencetype r;
    icalrecurrencetype_clear(&r);
    r.interval = static_cast<short>(p.interval);
    if (p.occurrences > 0)
        r.count = p.occurrences;
    else if (p.patternEnd)
        r.until = toIcal(*p.patternEnd, true);
    // libical numbers weekdays from Sunday 1; positions go into BYSETPOS.
    auto addDays = [&](int mask) {
        int n = 0;
        for (int bit = 0; bit < 7; ++bit)
            if (mask & (1 << bit))
                r.by_day[n++] = static_cast<short>(bit + 1);
    };
    switch (p.type) {
    case olRecursDaily:
        r.freq = ICAL_DAILY_RECURRENCE;
        addDays(p.dayOfWeekMask);
        break;
    case olRecursWeekly:
        r.freq = ICAL_WEEKLY_RECURRENCE;
        addDays(p.dayOfWeekMask);
        break;
    case olRecursMonthly:
    case olRecursYearly:
        r.freq = p.type == olRecursMonthly ? ICAL_MONTHLY_RECURRENCE : ICAL_YEARLY_RECURRENCE;
        r.by_month_day[0] = static_cast<short>(p.dayOfMonth);
        if (p.type == olRecursYearly)
            r.by_month[0] = static_cast<short>(p.monthOfYear);
        break;
    default: {
        r.freq = p.type == olRecursMonthNth ? ICAL_MONTHLY_RECURRENCE : ICAL_YEARLY_RECURRENCE;
        addDays(p.dayOfWeekMask);
        r.by_set_pos[0] = static_cast<short>(p.instance >= 5 ? -1 : p.instance);
        if (p.type == olRecursYearNth)
            r.by_month[0] = static_cast<short>(p.monthOfYear);
        break;
    }
    }
    return r;
}

void setValue(detail::ItemRow& row, Prop p, const QVariant& v) { row.values[static_cast<int>(p)] = v; }

} // namespace

int PimStore::importIcs(const QString& file, QString* error)
{
    std::vector<detail::ContentLine> lines;
    if (!detail::readContentLines(file, &lines, error))
        return -1;
    std::vector<EventLines> where;
    if (!scanStructure(file, lines, &where, error))
        return -1;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(file, f.errorString());
        return -1;
    }
    const QByteArray bytes = f.readAll();
    CalendarPtr root(icalparser_parse_string(bytes.constData()));
    if (!root) {
        *error = QStringLiteral("%1: line 1: not an iCalendar file").arg(file);
        return -1;
    }
    const int64_t folder = m_session->defaultFolder(olFolderCalendar);
    std::vector<detail::ItemRow> rows;
    // The events in file order, whether in one calendar or several.
    std::vector<icalcomponent*> events;
    auto collect = [&](icalcomponent* cal) {
        for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
            events.push_back(e);
    };
    if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* cal = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); cal;
             cal = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            collect(cal);
    } else {
        collect(root.get());
    }
    if (events.size() != where.size()) {
        *error = QStringLiteral("%1: line %2: an event libical could not read")
                     .arg(file)
                     .arg(where.empty() ? 1 : where[std::min(events.size(), where.size() - 1)].begin);
        return -1;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        icalcomponent* e = events[i];
        const EventLines& at = where[i];
        auto fail = [&](const QString& property, const QString& why) {
            *error = QStringLiteral("%1: line %2: %3").arg(file).arg(at.properties.value(property, at.begin)).arg(why);
            return -1;
        };
        if (icalproperty* bad = icalcomponent_get_first_property(e, ICAL_XLICERROR_PROPERTY)) {
            const QString text = QString::fromUtf8(icalproperty_get_xlicerror(bad));
            QString property = text.section(u' ', 0, 0).section(u':', 0, 0).toUpper();
            for (auto it = at.properties.begin(); it != at.properties.end(); ++it)
                if (text.contains(it.key(), Qt::CaseInsensitive))
                    property = it.key();
            return fail(property, QStringLiteral("bad value (%1)").arg(text));
        }
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            continue;
        const icaltimetype dtstart = icalcomponent_get_dtstart(e);
        if (icaltime_is_null_time(dtstart))
            return fail(QString(), QStringLiteral("event without DTSTART"));
        detail::ItemRow row;
        row.folder = folder;
        row.patternLoaded = true;
        for (int k = 0; k < PropCount; ++k)
            row.values[k] = propInfo(static_cast<Prop>(k)).kind == PropKind::Text ? QVariant(QString()) : QVariant(0);
        setValue(row, Prop::Class, olAppointment);
        const Date start = toDate(dtstart);
        const icaltimetype dtend = icalcomponent_get_dtend(e);
        Date end = icaltime_is_null_time(dtend) ? (dtstart.is_date ? start + 1 : start) : toDate(dtend);
        if (end < start)
            return fail(QStringLiteral("DTEND"), QStringLiteral("the event ends before it starts"));
        setValue(row, Prop::Start, start);
        setValue(row, Prop::End, end);
        setValue(row, Prop::AllDayEvent, dtstart.is_date != 0);
        setValue(row, Prop::Subject, QString::fromUtf8(icalcomponent_get_summary(e) ? icalcomponent_get_summary(e) : ""));
        QStringList categories;
        for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_CATEGORIES_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_CATEGORIES_PROPERTY))
            categories << QString::fromUtf8(icalproperty_get_categories(p));
        setValue(row, Prop::Categories, categories.join(QStringLiteral(", ")));
        const bool meeting = icalcomponent_get_first_property(e, ICAL_ORGANIZER_PROPERTY)
                             || icalcomponent_get_first_property(e, ICAL_ATTENDEE_PROPERTY);
        setValue(row, Prop::MeetingStatus, meeting ? 1 : 0);
        setValue(row, Prop::ReminderSet, false);
        setValue(row, Prop::ReminderOverrideDefault, false);
        if (icalcomponent* alarm = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT)) {
            if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
                const icaltriggertype t = icalproperty_get_trigger(trigger);
                if (icaltime_is_null_time(t.time)) {
                    const int seconds = icaldurationtype_as_int(t.duration);
                    setValue(row, Prop::ReminderSet, true);
                    setValue(row, Prop::ReminderOverrideDefault, true);
                    setValue(row, Prop::ReminderMinutesBeforeStart, std::max(0, -seconds / 60));
                }
            }
        }
        if (icalproperty* rrule = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY)) {
            QString why;
            const int minutes = static_cast<int>(std::lround((end - start) * 1440.0));
            row.pattern = patternOf(icalproperty_get_rrule(rrule), start, minutes, &why);
            if (!row.pattern)
                return fail(QStringLiteral("RRULE"), QStringLiteral("RRULE: %1").arg(why));
        }
        rows.push_back(std::move(row));
    }
    m_session->saveItems(rows);
    return static_cast<int>(rows.size());
}

bool PimStore::exportIcs(const QString& file, QString* error) const
{
    CalendarPtr cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Orvanta//PIM store//EN"));
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    auto s = m_session->db.prepare("SELECT id FROM items WHERE folder = ? ORDER BY start, id");
    s.bind(1, m_session->defaultFolder(olFolderCalendar));
    std::vector<int64_t> ids;
    while (s.step())
        ids.push_back(s.int64(0));
    for (int64_t id : ids) {
        const auto row = m_session->loadItem(id);
        auto v = [&](Prop p) { return row->values[static_cast<int>(p)]; };
        icalcomponent* e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        const bool allDay = v(Prop::AllDayEvent).toBool();
        icalcomponent_add_property(e, icalproperty_new_uid(v(Prop::EntryID).toString().toUtf8().constData()));
        icalcomponent_add_property(e, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(e, icalproperty_new_dtstart(toIcal(v(Prop::Start).toDouble(), allDay)));
        icalcomponent_add_property(e, icalproperty_new_dtend(toIcal(v(Prop::End).toDouble(), allDay)));
        if (!v(Prop::Subject).toString().isEmpty())
            icalcomponent_add_property(e, icalproperty_new_summary(v(Prop::Subject).toString().toUtf8().constData()));
        if (!v(Prop::Categories).toString().isEmpty())
            icalcomponent_add_property(
                e, icalproperty_new_categories(
                       v(Prop::Categories).toString().split(QStringLiteral(", ")).join(u',').toUtf8().constData()));
        if (const auto pattern = m_session->loadPattern(id))
            icalcomponent_add_property(e, icalproperty_new_rrule(ruleOf(*pattern)));
        if (v(Prop::ReminderSet).toBool()) {
            icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icaltriggertype trigger;
            trigger.time = icaltime_null_time();
            trigger.duration = icaldurationtype_from_int(-60 * v(Prop::ReminderMinutesBeforeStart).toInt());
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_property(alarm, icalproperty_new_description("Reminder"));
            icalcomponent_add_component(e, alarm);
        }
        icalcomponent_add_component(cal.get(), e);
    }
    char* text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray bytes(text);
    std::free(text);
    return platform::writeFileAtomically(file, bytes, error);
}

} // namespace outlook
