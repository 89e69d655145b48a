// iCalendar files in and out of the default calendar.
//
// Modelled: DTSTART, DTEND (or DURATION), SUMMARY, CATEGORIES, RRULE with
// its EXDATE (the series' deleted occurrences), the first VALARM with a
// trigger before the start (the reminder) and the presence of ORGANIZER or
// ATTENDEE (a meeting). Everything else an event holds (LOCATION,
// DESCRIPTION, an EXDATE without a rule, RDATE, X- properties, further alarms) is
// kept as read with its UID, and so are its changed occurrences (events with
// a RECURRENCE-ID, which the store doesn't expand) and the time zones its
// kept lines name; the export writes them back. Other components (VTODO,
// VJOURNAL) are not the calendar folder's and are reported as not kept.
//
// Times in UTC or with a TZID become local times (see icaltime_p.h); what the
// store can't hold as given is refused with its line, never changed.

#include "platform/outlook/icalrule_p.h"
#include "platform/outlook/icaltime_p.h"
#include "platform/outlook/session_p.h"
#include "platform/outlook/store.h"
#include "platform/outlook/textlines_p.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace outlook {

namespace {

using detail::ContentLine;
using detail::KeptLine;

// A component of the file: its lines and subcomponents in file order.
struct Component {
    QString name;
    const ContentLine* begin = nullptr;
    const ContentLine* end = nullptr;
    // A property line, or (line null) the subcomponent `child`.
    struct Entry {
        const ContentLine* line = nullptr;
        size_t child = 0;
    };
    std::vector<Entry> entries;
    std::vector<Component> children;

    void allLines(std::vector<const ContentLine*>* out) const
    {
        out->push_back(begin);
        for (const Entry& e : entries) {
            if (e.line)
                out->push_back(e.line);
            else
                children[e.child].allLines(out);
        }
        out->push_back(end);
    }
    QString text() const
    {
        std::vector<const ContentLine*> lines;
        allLines(&lines);
        QStringList out;
        for (const ContentLine* l : lines)
            out << l->text();
        return out.join(u'\n');
    }
};

class Failure {
public:
    Failure(const QString& file, QString* error) : m_file(file), m_error(error) {}
    const QString& file() const { return m_file; }
    bool operator()(int line, const QString& why) const
    {
        *m_error = QStringLiteral("%1: line %2: %3").arg(m_file).arg(line).arg(why);
        return false;
    }

private:
    QString m_file;
    QString* m_error;
};

// Components nested deeper than this (a calendar, an event, its alarm are
// three) are no calendar's: the walks over a component's parts recurse once
// per level.
constexpr size_t kMaxNesting = 32;

// The calendars of the file as components, checked for their nesting.
bool readStructure(const std::vector<ContentLine>& lines, std::vector<Component>* calendars, const Failure& fail)
{
    std::vector<Component*> open;
    for (const ContentLine& line : lines) {
        const bool edge = line.name == u"BEGIN" || line.name == u"END";
        // Only a component's name is upper-cased: a long text is not copied.
        const QString value = edge ? line.value.trimmed().toUpper() : QString();
        if (line.name == u"BEGIN") {
            if (open.empty() && value != u"VCALENDAR")
                return fail(line.number, QStringLiteral("expected BEGIN:VCALENDAR"));
            if (open.size() >= kMaxNesting)
                return fail(line.number, QStringLiteral("BEGIN:%1 nests components deeper than %2 levels")
                                             .arg(value.left(40))
                                             .arg(kMaxNesting));
            Component c;
            c.name = value;
            c.begin = &line;
            if (open.empty()) {
                calendars->push_back(std::move(c));
                open.push_back(&calendars->back());
            } else {
                Component* parent = open.back();
                parent->entries.push_back({nullptr, parent->children.size()});
                parent->children.push_back(std::move(c));
                open.push_back(&parent->children.back());
            }
        } else if (line.name == u"END") {
            if (open.empty() || open.back()->name != value)
                return fail(line.number, QStringLiteral("END:%1 does not close %2")
                                             .arg(value, open.empty() ? QStringLiteral("anything")
                                                                      : QStringLiteral("BEGIN:") + open.back()->name));
            open.back()->end = &line;
            open.pop_back();
        } else if (open.empty()) {
            return fail(line.number, QStringLiteral("%1 outside a calendar").arg(line.name));
        } else {
            open.back()->entries.push_back({&line, 0});
        }
    }
    if (!open.empty())
        return fail(lines.back().number, QStringLiteral("BEGIN:%1 is never closed").arg(open.back()->name));
    if (lines.empty())
        return fail(1, QStringLiteral("no calendar in the file"));
    return true;
}

QString dateSignature(Date d, bool allDay)
{
    return QString::number(detail::secondsOf(d)) + (allDay ? QStringLiteral(" date") : QString());
}

// The rule's signature: its pattern without the deleted occurrences, which
// are EXDATE's.
QString patternSignature(const detail::HeldPattern& p)
{
    if (!p)
        return QString();
    PatternData rule = *p;
    rule.deleted.clear();
    return detail::patternText(rule);
}

QString deletedSignature(const detail::HeldPattern& p)
{
    QStringList starts;
    if (p)
        for (const Date d : p->deleted)
            starts << QString::number(detail::secondsOf(d));
    return starts.join(u',');
}

Date dateValue(const detail::ItemRow& row, Prop p) { return row.values[static_cast<int>(p)].toDouble(); }

// The values a modelled role sets, as the row holds them.
QString eventRoleValues(const QString& role, const detail::ItemRow& row)
{
    const bool allDay = row.values[static_cast<int>(Prop::AllDayEvent)].toBool();
    if (role == u"DTSTART")
        return dateSignature(dateValue(row, Prop::Start), allDay);
    if (role == u"DTEND")
        return dateSignature(dateValue(row, Prop::End), allDay);
    if (role == u"SUMMARY")
        return row.text(Prop::Subject);
    if (role == u"CATEGORIES")
        return row.text(Prop::Categories);
    if (role == u"RRULE")
        return patternSignature(row.pattern);
    if (role == u"EXDATE")
        return deletedSignature(row.pattern);
    if (role == u"ALARM")
        return row.values[static_cast<int>(Prop::ReminderSet)].toBool()
                   ? row.text(Prop::ReminderMinutesBeforeStart)
                   : QStringLiteral("none");
    return QString();
}

QString eventSignature(const QString& role, const detail::ItemRow& row)
{
    return role.isEmpty() ? QString() : detail::fingerprint(eventRoleValues(role, row));
}

std::vector<detail::RoleNow> eventRoles(const detail::ItemRow& row);

// A reminder is the first alarm that fires a whole number of minutes before
// (or at) the start; its minutes, or none.
std::optional<int32_t> reminderOf(const Component& alarm)
{
    const ContentLine* trigger = nullptr;
    for (const auto& e : alarm.entries)
        if (e.line && e.line->name == u"TRIGGER") {
            if (trigger)
                return std::nullopt;
            trigger = e.line;
        }
    if (!trigger || !alarm.children.empty())
        return std::nullopt;
    const QString valueType = detail::paramValue(trigger->params, QStringLiteral("VALUE"));
    const QString related = detail::paramValue(trigger->params, QStringLiteral("RELATED"));
    if ((!valueType.isEmpty() && valueType.compare(QLatin1String("DURATION"), Qt::CaseInsensitive) != 0)
        || (!related.isEmpty() && related.compare(QLatin1String("START"), Qt::CaseInsensitive) != 0))
        return std::nullopt;
    QString why;
    const auto seconds = detail::parseIcalDuration(trigger->value, &why);
    if (!seconds || *seconds > 0 || *seconds % 60 != 0 || -*seconds / 60 > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(-*seconds / 60);
}

// An event of the file as the store will hold it.
struct Event {
    detail::ImportedItem item;
    int line = 0;
    bool hasUid = false;
    // A changed occurrence: its RECURRENCE-ID and its whole text.
    QString recurrenceId;
    QString text;
    QSet<QString> zones; // TZIDs its kept lines name
    // In a stable order, so that a file read twice is kept the same.
    QStringList sortedZones() const
    {
        QStringList out(zones.begin(), zones.end());
        out.sort();
        return out;
    }
};

void noteZones(const ContentLine& line, QSet<QString>* zones)
{
    const QString tzid = detail::paramValue(line.params, QStringLiteral("TZID"));
    if (!tzid.isEmpty())
        zones->insert(tzid);
}

class EventReader {
public:
    EventReader(const Failure& fail, const detail::Zones& zones, int64_t folder)
        : m_fail(fail), m_zones(zones), m_folder(folder)
    {
    }

    bool read(const Component& c, Event* out);

private:
    struct When {
        detail::IcalTime time;
        Date local = 0;
    };
    bool readTime(const ContentLine& line, std::optional<bool> dateOnly, When* out);
    // The starts an EXDATE line takes out of a series starting at
    // `startTime` each day; a date alone takes out that day's occurrence.
    bool readDeleted(const ContentLine& line, bool allDay, Date startTime, std::vector<Date>* out);

    const Failure& m_fail;
    const detail::Zones& m_zones;
    int64_t m_folder;
};

bool EventReader::readTime(const ContentLine& line, std::optional<bool> dateOnly, When* out)
{
    const QString type = detail::paramValue(line.params, QStringLiteral("VALUE")).toUpper();
    if (!type.isEmpty() && type != u"DATE" && type != u"DATE-TIME")
        return m_fail(line.number, QStringLiteral("%1 of the value type %2").arg(line.name, type));
    // A bare eight-digit value is a date, as most writers mean it.
    const bool isDate = type == u"DATE" || (type.isEmpty() && line.value.trimmed().size() == 8);
    if (dateOnly && *dateOnly != isDate)
        return m_fail(line.number, isDate ? QStringLiteral("%1 is a date while DTSTART has a time").arg(line.name)
                                          : QStringLiteral("%1 has a time while DTSTART is a date").arg(line.name));
    QString why;
    const auto t = detail::parseIcalTime(line.value, isDate, &why);
    if (!t)
        return m_fail(line.number, QStringLiteral("%1: %2").arg(line.name, why));
    const QString tzid = isDate ? QString() : detail::paramValue(line.params, QStringLiteral("TZID"));
    if (t->utc && !tzid.isEmpty())
        return m_fail(line.number, QStringLiteral("%1: a UTC time with a TZID").arg(line.name));
    const auto local = m_zones.toLocal(*t, tzid, &why);
    if (!local)
        return m_fail(line.number, QStringLiteral("%1: %2").arg(line.name, why));
    *out = {*t, *local};
    return true;
}

bool EventReader::readDeleted(const ContentLine& line, bool allDay, Date startTime, std::vector<Date>* out)
{
    const QString type = detail::paramValue(line.params, QStringLiteral("VALUE")).toUpper();
    for (const QString& value : line.value.split(u',', Qt::SkipEmptyParts)) {
        ContentLine one = line;
        one.value = value.trimmed();
        const bool isDate = type == u"DATE" || (type.isEmpty() && one.value.size() == 8);
        When when;
        if (!readTime(one, isDate ? std::optional(true) : (allDay ? std::optional(false) : std::nullopt), &when))
            return false;
        out->push_back(isDate ? oledate::DatePart(when.local) + oledate::TimePart(startTime) : when.local);
    }
    return true;
}

bool EventReader::read(const Component& c, Event* out)
{
    detail::ItemRow row = detail::blankRow(m_folder, olAppointment);
    detail::Kept& kept = out->item.kept;
    out->line = c.begin->number;
    const ContentLine* start = nullptr;
    const ContentLine* end = nullptr;
    const ContentLine* rule = nullptr;
    // The EXDATE lines and the places of their kept lines.
    std::vector<std::pair<const ContentLine*, size_t>> exdates;
    bool meeting = false, reminder = false, summary = false;
    QStringList categories;
    // The line each kept line was read from (null for a component).
    std::vector<const ContentLine*> readFrom;
    for (const Component::Entry& e : c.entries) {
        if (!e.line) {
            const Component& child = c.children[e.child];
            std::vector<const ContentLine*> lines;
            child.allLines(&lines);
            for (const ContentLine* l : lines)
                noteZones(*l, &out->zones);
            const auto minutes = child.name == u"VALARM" && !reminder ? reminderOf(child) : std::nullopt;
            if (minutes) {
                reminder = true;
                row.values[static_cast<int>(Prop::ReminderSet)] = true;
                row.values[static_cast<int>(Prop::ReminderOverrideDefault)] = true;
                row.values[static_cast<int>(Prop::ReminderMinutesBeforeStart)] = *minutes;
            }
            kept.lines.push_back({minutes ? QStringLiteral("ALARM") : QString(), QString(), child.text()});
            readFrom.push_back(nullptr);
            continue;
        }
        const ContentLine& line = *e.line;
        noteZones(line, &out->zones);
        QString role;
        if (line.name == u"UID") {
            if (out->hasUid)
                return m_fail(line.number, QStringLiteral("a second UID in one event"));
            out->hasUid = true;
            kept.uid = line.value;
            continue;
        } else if (line.name == u"RECURRENCE-ID") {
            out->recurrenceId = line.value.trimmed();
        } else if (line.name == u"DTSTART") {
            if (start)
                return m_fail(line.number, QStringLiteral("a second DTSTART"));
            start = &line;
            role = QStringLiteral("DTSTART");
        } else if (line.name == u"DTEND" || line.name == u"DURATION") {
            if (end)
                return m_fail(line.number, end->name == line.name ? QStringLiteral("a second %1").arg(line.name)
                                                                 : QStringLiteral("both DTEND and DURATION"));
            end = &line;
            role = QStringLiteral("DTEND");
        } else if (line.name == u"SUMMARY" && !summary) {
            summary = true;
            row.values[static_cast<int>(Prop::Subject)] = detail::unescapeText(line.value);
            role = QStringLiteral("SUMMARY");
        } else if (line.name == u"CATEGORIES") {
            categories << detail::splitText(line.value, u',');
            role = QStringLiteral("CATEGORIES");
        } else if (line.name == u"RRULE") {
            if (rule)
                return m_fail(line.number, QStringLiteral("a second RRULE (the store keeps one rule per series)"));
            rule = &line;
            role = QStringLiteral("RRULE");
        } else if (line.name == u"ORGANIZER" || line.name == u"ATTENDEE") {
            meeting = true;
        } else if (line.name == u"EXDATE") {
            exdates.emplace_back(&line, kept.lines.size());
        }
        kept.lines.push_back({role, QString(), QString()});
        readFrom.push_back(&line);
    }
    if (!out->recurrenceId.isEmpty()) {
        // A changed occurrence is kept whole with its series.
        out->text = c.text();
        return true;
    }
    if (!start)
        return m_fail(c.begin->number, QStringLiteral("event without DTSTART"));
    When from;
    if (!readTime(*start, std::nullopt, &from))
        return false;
    const bool allDay = from.time.isDate;
    const int64_t startSeconds = detail::secondsOf(from.local);
    int64_t endSeconds = startSeconds + (allDay ? 86400 : 0);
    if (end && end->name == u"DTEND") {
        When to;
        if (!readTime(*end, allDay, &to))
            return false;
        endSeconds = detail::secondsOf(to.local);
    } else if (end) {
        QString why;
        const auto length = detail::parseIcalDuration(end->value, &why);
        if (!length)
            return m_fail(end->number, QStringLiteral("DURATION: %1").arg(why));
        if (allDay && *length % 86400 != 0)
            return m_fail(end->number, QStringLiteral("DURATION: hours in the length of an all-day event"));
        endSeconds = startSeconds + *length;
        if (!detail::holdable(endSeconds))
            return m_fail(end->number, QStringLiteral("DURATION: the event would end after 9999-12-31, the store's "
                                                      "last day"));
    }
    if (endSeconds < startSeconds)
        return m_fail(end ? end->number : c.begin->number, QStringLiteral("the event ends before it starts"));
    row.values[static_cast<int>(Prop::Start)] = from.local;
    row.values[static_cast<int>(Prop::End)] = detail::dateOfSeconds(endSeconds);
    row.values[static_cast<int>(Prop::AllDayEvent)] = allDay;
    row.values[static_cast<int>(Prop::Categories)] = categories.join(QStringLiteral(", "));
    row.values[static_cast<int>(Prop::MeetingStatus)] = int32_t(meeting ? 1 : 0);
    if (rule) {
        const int64_t minutes = (endSeconds - startSeconds + 30) / 60;
        if (minutes > std::numeric_limits<int32_t>::max())
            return m_fail(rule->number, QStringLiteral("RRULE: a series of events longer than the store holds"));
        QString why;
        row.pattern = detail::patternOfRule(rule->value, from.local, static_cast<int32_t>(minutes), m_zones, &why);
        if (!row.pattern)
            return m_fail(rule->number, QStringLiteral("RRULE: %1").arg(why));
        // The occurrences the series leaves out; without a rule an EXDATE is
        // kept as read.
        for (const auto& [line, place] : exdates) {
            if (!readDeleted(*line, allDay, row.pattern->startTime, &row.pattern->deleted))
                return false;
            kept.lines[place].role = QStringLiteral("EXDATE");
        }
        std::sort(row.pattern->deleted.begin(), row.pattern->deleted.end());
        row.pattern->deleted.erase(std::unique(row.pattern->deleted.begin(), row.pattern->deleted.end()),
                                   row.pattern->deleted.end());
    }
    detail::settleKept(&kept.lines, readFrom, eventRoles(row),
                       [&](const QString& role) { return eventSignature(role, row); });
    out->item.row = std::move(row);
    return true;
}

QStringList timeLine(const char* name, const detail::ItemRow& row, Prop p)
{
    const bool allDay = row.values[static_cast<int>(Prop::AllDayEvent)].toBool();
    return QStringList{QLatin1String(name) + (allDay ? QStringLiteral(";VALUE=DATE:") : QStringLiteral(":"))
                       + detail::icalTimeText(dateValue(row, p), allDay)};
}

// The modelled parts of an event as the row holds them, and how each goes
// out.
std::vector<detail::RoleNow> eventRoles(const detail::ItemRow& row)
{
    using detail::escapeText;
    const bool allDay = row.values[static_cast<int>(Prop::AllDayEvent)].toBool();
    std::vector<detail::RoleNow> now;
    auto add = [&](const char* role, std::function<QStringList(const QString*)> write) {
        now.push_back({QLatin1String(role), eventSignature(QLatin1String(role), row), std::move(write), {}});
    };
    add("DTSTART", [&row](const QString*) { return timeLine("DTSTART", row, Prop::Start); });
    // An end that a reader would take without DTEND (the start, or the next
    // day for an all-day event) goes out without one.
    add("DTEND", [&row, allDay](const QString*) {
        const int64_t implied = detail::secondsOf(dateValue(row, Prop::Start)) + (allDay ? 86400 : 0);
        return detail::secondsOf(dateValue(row, Prop::End)) == implied ? QStringList()
                                                                       : timeLine("DTEND", row, Prop::End);
    });
    now.push_back(detail::oneLineRole(
        QStringLiteral("SUMMARY"), eventSignature(QStringLiteral("SUMMARY"), row),
        [&row]() -> std::optional<std::pair<QString, QString>> {
            const QString subject = row.text(Prop::Subject);
            if (subject.isEmpty())
                return std::nullopt;
            return std::pair{QStringLiteral("SUMMARY"), escapeText(subject)};
        }));
    add("CATEGORIES", [&row](const QString*) {
        const QString all = row.text(Prop::Categories);
        if (all.isEmpty())
            return QStringList();
        QStringList cats;
        for (const QString& c : all.split(QStringLiteral(", ")))
            cats << escapeText(c);
        return QStringList{QStringLiteral("CATEGORIES:") + cats.join(u',')};
    });
    add("RRULE", [&row, allDay](const QString*) {
        return row.pattern ? QStringList{QStringLiteral("RRULE:") + detail::ruleText(*row.pattern, allDay)} : QStringList();
    });
    add("EXDATE", [&row, allDay](const QString*) {
        if (!row.pattern || row.pattern->deleted.empty())
            return QStringList();
        QStringList starts;
        for (const Date d : row.pattern->deleted)
            starts << detail::icalTimeText(allDay ? oledate::DatePart(d) : d, allDay);
        return QStringList{(allDay ? QStringLiteral("EXDATE;VALUE=DATE:") : QStringLiteral("EXDATE:"))
                           + starts.join(u',')};
    });
    add("ALARM", [&row](const QString* keptText) {
        if (!row.values[static_cast<int>(Prop::ReminderSet)].toBool())
            return QStringList();
        const QString trigger = QStringLiteral("TRIGGER:")
                                + detail::icalDurationText(
                                    -60 * int64_t(row.values[static_cast<int>(Prop::ReminderMinutesBeforeStart)].toInt()));
        if (keptText) {
            // The alarm as read, with its new trigger.
            QStringList lines = keptText->split(u'\n');
            for (QString& l : lines)
                if (l.startsWith(QLatin1String("TRIGGER"), Qt::CaseInsensitive)
                    && (l.size() == 7 || l[7] == u':' || l[7] == u';'))
                    l = trigger;
            return lines;
        }
        return QStringList{QStringLiteral("BEGIN:VALARM"), QStringLiteral("ACTION:DISPLAY"),
                           QStringLiteral("DESCRIPTION:Reminder"), trigger, QStringLiteral("END:VALARM")};
    });
    return now;
}

// The lines of an event as it goes out.
QStringList eventLines(const detail::ItemRow& row, const detail::Kept& kept, const QString& uid, const QString& stamp)
{
    QStringList out{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid};
    const bool stamped = std::any_of(kept.lines.begin(), kept.lines.end(), [](const KeptLine& l) {
        return l.role.isEmpty() && l.text.startsWith(QLatin1String("DTSTAMP"), Qt::CaseInsensitive);
    });
    if (!stamped)
        out << QStringLiteral("DTSTAMP:") + stamp;
    out << detail::mergeKept(kept.lines, eventRoles(row));
    out << QStringLiteral("END:VEVENT");
    for (const KeptLine& l : kept.lines)
        if (l.role == u"OVERRIDE")
            out << l.text.split(u'\n');
    return out;
}

// Why an appointment can't go out as the store holds it; empty when it can.
QString unwritable(const detail::ItemRow& row)
{
    const Date start = dateValue(row, Prop::Start), end = dateValue(row, Prop::End);
    if (!oledate::inRange(start) || !oledate::inRange(end)
        || (row.pattern && row.pattern->patternEnd && !oledate::inRange(*row.pattern->patternEnd)))
        return QStringLiteral("a date outside 0100-01-01 to 9999-12-31");
    if (detail::secondsOf(end) < detail::secondsOf(start))
        return QStringLiteral("it ends before it starts");
    if (row.values[static_cast<int>(Prop::AllDayEvent)].toBool()
        && (oledate::split(start).seconds || oledate::split(end).seconds))
        return QStringLiteral("an all-day appointment with a time of day");
    return QString();
}

// The entries of a calendar file as the store takes them: its series by UID
// with their changed occurrences, which may belong to a series the store
// holds. An entry the store can't take is left out and named in the tally's
// refused entries. False, with the line and the reason in the failure's
// message, when the file is no calendar the store can read (its structure,
// a time zone it defines, its scale): a refused file adds nothing.
bool readCalendar(const std::vector<ContentLine>& lines, const Failure& fail, detail::Session& session,
                  std::vector<detail::ImportedItem>* items, PimStore::ImportCounts* tally)
{
    std::vector<Component> calendars;
    if (!readStructure(lines, &calendars, fail))
        return false;
    detail::Zones zones;
    QHash<QString, QString> zoneTexts;
    std::vector<const Component*> events;
    for (const Component& cal : calendars) {
        for (const Component::Entry& e : cal.entries) {
            if (e.line) {
                const QString& name = e.line->name;
                if (name == u"CALSCALE"
                    && e.line->value.trimmed().compare(QLatin1String("GREGORIAN"), Qt::CaseInsensitive))
                    return fail(e.line->number, QStringLiteral("the calendar scale %1 (the store's is GREGORIAN)")
                                                    .arg(e.line->value.left(40)));
                if (name != u"VERSION" && name != u"PRODID" && name != u"CALSCALE")
                    tally->notKept << QStringLiteral("line %1: %2 (a property of the calendar file, not of an entry)")
                                          .arg(e.line->number)
                                          .arg(name);
                continue;
            }
            const Component& child = cal.children[e.child];
            if (child.name == u"VEVENT") {
                events.push_back(&child);
            } else if (child.name == u"VTIMEZONE") {
                std::vector<const ContentLine*> zoneLines;
                child.allLines(&zoneLines);
                QString tzid, why;
                int line = 0;
                if (!zones.add(zoneLines, &tzid, &line, &why))
                    return fail(line, why);
                zoneTexts.insert(tzid, child.text());
            } else {
                tally->notKept << QStringLiteral("line %1: %2 (the calendar folder keeps events)")
                                      .arg(child.begin->number)
                                      .arg(child.name);
            }
        }
    }
    const int64_t folder = session.defaultFolder(olFolderCalendar);
    // An entry the store can't hold is refused alone, named with its line
    // and the reason; the others are taken.
    QString entryWhy;
    const Failure refuseEntry(fail.file(), &entryWhy);
    auto refused = [&] { tally->refused << entryWhy; };
    EventReader reader(refuseEntry, zones, folder);
    std::vector<Event> read;
    read.reserve(events.size());
    QSet<QString> refusedSeries; // UIDs of series left out
    for (const Component* event : events) {
        Event e;
        if (reader.read(*event, &e)) {
            read.push_back(std::move(e));
            continue;
        }
        refused();
        if (e.hasUid && e.recurrenceId.isEmpty())
            refusedSeries.insert(e.item.kept.uid);
    }

    // Series by UID; changed occurrences go with their series, in the file or
    // in the store.
    QHash<QString, size_t> byUid;
    QHash<QString, int> uidLine;
    for (Event& e : read) {
        if (!e.recurrenceId.isEmpty())
            continue;
        if (e.hasUid) {
            if (uidLine.contains(e.item.kept.uid)) {
                refuseEntry(e.line, QStringLiteral("the UID %1 of the event of line %2 again")
                                        .arg(e.item.kept.uid.left(80))
                                        .arg(uidLine.value(e.item.kept.uid)));
                refused();
                continue;
            }
            uidLine.insert(e.item.kept.uid, e.line);
            byUid.insert(e.item.kept.uid, items->size());
        }
        items->push_back(std::move(e.item));
        for (const QString& tzid : e.sortedZones())
            if (zoneTexts.contains(tzid))
                items->back().kept.lines.push_back({QStringLiteral("ZONE"), tzid, zoneTexts.value(tzid)});
    }
    for (Event& e : read) {
        if (e.recurrenceId.isEmpty())
            continue;
        const QString uid = e.item.kept.uid;
        auto master = byUid.find(uid);
        if (master == byUid.end()) {
            const auto stored = e.hasUid ? session.itemByUid(folder, uid) : std::nullopt;
            if (!stored) {
                refuseEntry(e.line, refusedSeries.contains(uid)
                                        ? QStringLiteral("a changed occurrence (RECURRENCE-ID) of a series that is "
                                                         "not imported")
                                        : QStringLiteral("a changed occurrence (RECURRENCE-ID) of a series that "
                                                         "neither the file nor the store holds"));
                refused();
                continue;
            }
            detail::ImportedItem item;
            item.row = std::move(*session.loadItem(*stored));
            item.row.pattern = session.loadPattern(*stored);
            item.kept = session.loadKept(*stored);
            if (item.kept.uid.isEmpty())
                item.kept.uid = uid;
            master = byUid.insert(uid, items->size());
            items->push_back(std::move(item));
        }
        detail::Kept& kept = (*items)[*master].kept;
        // A later version of an occurrence replaces the one kept.
        std::erase_if(kept.lines, [&](const KeptLine& l) { return l.role == u"OVERRIDE" && l.signature == e.recurrenceId; });
        kept.lines.push_back({QStringLiteral("OVERRIDE"), e.recurrenceId, e.text});
        for (const QString& tzid : e.sortedZones())
            if (zoneTexts.contains(tzid)
                && std::none_of(kept.lines.begin(), kept.lines.end(),
                                [&](const KeptLine& l) { return l.role == u"ZONE" && l.signature == tzid; }))
                kept.lines.push_back({QStringLiteral("ZONE"), tzid, zoneTexts.value(tzid)});
    }
    return true;
}

} // namespace

int PimStore::importIcs(const QString& file, QString* error, ImportCounts* counts)
{
    std::vector<ContentLine> lines;
    if (!detail::readContentLines(file, &lines, error))
        return -1;
    ImportCounts tally;
    std::vector<detail::ImportedItem> items;
    if (!readCalendar(lines, Failure(file, error), *m_session, &items, &tally))
        return -1;
    // Stamps aside, an entry that goes out as the stored one changes nothing.
    const auto withoutStamps = [](const detail::ImportedItem& e) {
        QStringList lines = eventLines(e.row, e.kept, QString(), QString());
        lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("DTSTAMP"), Qt::CaseInsensitive); });
        return lines;
    };
    const detail::ImportTally done = m_session->importItems(
        items, [&](const auto& stored, const auto& read) { return withoutStamps(stored) == withoutStamps(read); });
    tally.added = done.added;
    tally.updated = done.updated;
    tally.unchanged = done.unchanged;
    if (counts)
        *counts = tally;
    return done.added + done.updated + done.unchanged;
}

bool PimStore::exportIcs(const QString& file, QString* error) const
{
    auto s = m_session->db.prepare("SELECT id FROM items WHERE folder = ? ORDER BY start, id");
    s.bind(1, m_session->defaultFolder(olFolderCalendar));
    std::vector<int64_t> ids;
    while (s.step())
        ids.push_back(s.int64(0));
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QStringList events;
    QStringList zoneIds;
    QHash<QString, QString> zoneTexts;
    for (int64_t id : ids) {
        const auto row = m_session->loadItem(id);
        detail::makeStorable(*row);
        row->pattern = m_session->loadPattern(id);
        const detail::Kept kept = m_session->loadKept(id);
        const QString uid = detail::uidOf(*row, kept);
        const QString why = unwritable(*row);
        if (!why.isEmpty()) {
            *error = QStringLiteral("cannot write %1: the appointment \"%2\" (UID %3): %4")
                         .arg(file, detail::printable(row->text(Prop::Subject).left(60)), uid, why);
            return false;
        }
        for (const KeptLine& l : kept.lines)
            if (l.role == u"ZONE" && !zoneTexts.contains(l.signature)) {
                zoneIds << l.signature;
                zoneTexts.insert(l.signature, l.text);
            }
        events << eventLines(*row, kept, uid, stamp);
    }
    QStringList out{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                    QStringLiteral("PRODID:-//Orvanta//PIM store//EN")};
    for (const QString& tzid : zoneIds)
        out << zoneTexts.value(tzid).split(u'\n');
    out << events << QStringLiteral("END:VCALENDAR");
    return detail::writeExport(file, out, m_session->path(), error);
}

} // namespace outlook
