// MOSOutlook.WriteOutlookEntry: a calendar row written to its appointment
// (created when new), or queued for the pending list.
//
// Decisions where the row and the store would otherwise drift apart:
// - A new appointment is saved once, after all its fields are set, so that
//   a failed write leaves no empty appointment behind.
// - The reminder's lead comes from the row's alarm date (the reader keeps it
//   there); without one a known appointment keeps its lead.
// - The kind's category is cleared again when the row becomes a kind without
//   one; other categories are left alone.
// - Of a known series only what differs from its pattern is written, so its
//   interval, by-position kind and end stay as they are unless edited; a
//   row without an end leaves the pattern's end alone.
// - A weekly series the phone keeps in days is the store's daily series
//   every 7 n days, as the reader takes that back.
// - A monthly or yearly series by position (the row's ModKey "P") is the
//   store's by-position kind; the row's deleted occurrences are the
//   pattern's.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_item_row.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_queue.h"
#include "pelmora/tables/vcal.h"
#include "platform/oledate/conversions.h"

#include <algorithm>
#include <cmath>

using adodb::Recordset;
using rowaccess::date;
using rowaccess::flag;
using rowaccess::number;
using rowaccess::set;
using rowaccess::text;
using vb::Variant;

namespace MOSOutlook {

using namespace detail;

namespace {

enum WField {
    PIM, Mobile, EntryID, UID, Typ, Alarm, AAlarm, IsRecurring, Start, StartDate, StartTime, EndDate, EndTime,
    EndDateFlag, StartEndDiff, RecurrenceType, RecurrenceIntervall, WeekDayMask, oldStartDate, DayOfMonth,
    PIMRecPatt, PimRecPattString, PIMText, IsChanged, Serie, CreationDate, RecurrenceFrequenz, RecurrenceDuration,
    RecPatternString, ModKey, DeletedOccurrences, SeriesNotSaid, kWFields
};
const rowaccess::FieldList<kWFields> writeFields{{
    "PIM", "Mobile", "EntryID", "UID", "Typ", "Alarm", "AAlarm", "IsRecurring", "Start", "StartDate", "StartTime",
    "EndDate", "EndTime", "EndDateFlag", "StartEndDiff", "RecurrenceType", "RecurrenceIntervall", "WeekDayMask",
    "oldStartDate", "DayOfMonth", "PIMRecPatt", "PimRecPattString", "PIMText", "IsChanged", "Serie",
    "CreationDate", "RecurrenceFrequenz", "RecurrenceDuration", "RecPatternString", "ModKey", "DeletedOccurrences", "SeriesNotSaid"}};
using Ordinals = decltype(writeFields)::Ordinals;

int32_t outlookType(const Verwaltung::SeriesShape& shape)
{
    const QString& letter = shape.type;
    if (letter == u"D" || (letter == u"W" && shape.inDays))
        return outlook::olRecursDaily;
    if (letter == u"W")
        return outlook::olRecursWeekly;
    if (letter == u"M")
        return shape.instance > 0 ? outlook::olRecursMonthNth : outlook::olRecursMonthly;
    if (letter == u"Y")
        return shape.instance > 0 ? outlook::olRecursYearNth : outlook::olRecursYearly;
    return -1;
}

// The category of a kind, empty for the kinds without one.
QString kindCategory(const QString& typ)
{
    if (typ == u"2")
        return lt(525);
    if (typ == u"3")
        return lt(526);
    if (typ == u"4")
        return lt(961);
    if (typ == u"5")
        return lt(960);
    return {};
}

void writeKind(outlook::AppointmentItem& item, const QString& typ)
{
    item.setMeetingStatus(typ == u"1" ? 1 : 0);
    const QString category = kindCategory(typ);
    if (!category.isEmpty()) {
        item.setCategories(category);
        return;
    }
    const QString current = item.Categories();
    if (!current.isEmpty() && (current == lt(525) || current == lt(526) || current == lt(961) || current == lt(960)))
        item.setCategories(QString());
}

void writeReminder(outlook::AppointmentItem& item, const Recordset& table, const Ordinals& f, bool isNew)
{
    const bool alarm = flag(table, f[Alarm]);
    item.setReminderSet(alarm);
    const auto lead = alarm ? Verwaltung::reminderLead(date(table, f[Start]), date(table, f[AAlarm])) : std::nullopt;
    if (lead)
        item.setReminderMinutesBeforeStart(*lead);
    else if (isNew)
        item.setReminderMinutesBeforeStart(0);
    item.setReminderOverrideDefault(true);
}

// The row's series shape in the form seriesShape gives a pattern's.
Verwaltung::SeriesShape rowShape(const Recordset& table, const Ordinals& f)
{
    Verwaltung::SeriesShape shape;
    shape.type = text(table, f[RecurrenceType]);
    shape.interval = std::max<int64_t>(number(table, f[RecurrenceIntervall]), 1);
    // A weekly series the phone keeps in days ("D7", "D14") is every 7 n
    // days; one on several weekdays stays weekly, in whole weeks.
    const int64_t mask = number(table, f[WeekDayMask]) & 0x7F;
    if (shape.type == u"W" && text(table, f[RecurrenceFrequenz]) == u"D" && (mask & (mask - 1)) == 0)
        shape.inDays = true;
    else if (shape.type == u"W" && text(table, f[RecurrenceFrequenz]) == u"D")
        shape.interval = std::max<int64_t>(shape.interval / 7, 1);
    if (shape.type == u"W" && !shape.inDays)
        shape.weekdayMask = number(table, f[WeekDayMask]);
    if ((shape.type == u"M" || shape.type == u"Y") && text(table, f[ModKey]) == u"P") {
        // By position: the weekday and its place, 5 the last.
        shape.weekdayMask = number(table, f[WeekDayMask]) & 0x7F;
        shape.instance = std::clamp<int64_t>(number(table, f[DayOfMonth]), 1, 5);
        return shape;
    }
    if (shape.type == u"M") {
        shape.dayOfMonth = number(table, f[DayOfMonth]);
        if (shape.dayOfMonth <= 0)
            shape.dayOfMonth = oledate::Day(date(table, f[StartDate]));
    }
    return shape;
}

// Writes the parts of `wanted` that differ from the pattern's `current`
// shape; a by-position kind stays unless its type or day is edited.
void writeShape(outlook::RecurrencePattern& pattern, const Verwaltung::SeriesShape& wanted,
                const Verwaltung::SeriesShape& current, Recordset& table, const Ordinals& f, bool moved)
{
    const int32_t type = outlookType(wanted);
    if (type < 0)
        return; // no type the store knows: the pattern keeps its own
    const bool typeChanged = current.type != wanted.type || current.inDays != wanted.inDays;
    if (typeChanged)
        pattern.setRecurrenceType(type);
    if (typeChanged || current.interval != wanted.interval)
        pattern.setInterval(static_cast<int32_t>(wanted.interval));
    if (type == outlook::olRecursWeekly) {
        const int64_t mask = number(table, f[WeekDayMask]);
        if (typeChanged || current.weekdayMask != wanted.weekdayMask)
            pattern.setDayOfWeekMask(static_cast<int32_t>(mask));
        if (moved || mask == 0)
            set(table, f[WeekDayMask], int32_t(pattern.DayOfWeekMask()));
    } else if (type == outlook::olRecursMonthNth || type == outlook::olRecursYearNth) {
        if (typeChanged || current.instance != wanted.instance || current.weekdayMask != wanted.weekdayMask) {
            pattern.setRecurrenceType(type);
            pattern.setDayOfWeekMask(static_cast<int32_t>(wanted.weekdayMask));
            pattern.setInstance(static_cast<int32_t>(wanted.instance));
            if (type == outlook::olRecursYearNth)
                pattern.setMonthOfYear(oledate::Month(pattern.PatternStartDate()));
        }
        if (type == outlook::olRecursYearNth)
            set(table, f[Serie], QStringLiteral("Y"));
    } else if (type == outlook::olRecursMonthly) {
        if (typeChanged || current.dayOfMonth != wanted.dayOfMonth) {
            pattern.setRecurrenceType(type);
            pattern.setDayOfMonth(static_cast<int32_t>(wanted.dayOfMonth));
        }
    } else if (type == outlook::olRecursYearly) {
        if (typeChanged || current.instance > 0) {
            pattern.setRecurrenceType(type);
            pattern.setDayOfMonth(oledate::Day(pattern.PatternStartDate()));
            pattern.setMonthOfYear(oledate::Month(pattern.PatternStartDate()));
        }
        set(table, f[Serie], QStringLiteral("Y"));
    }
}

// The series' end the row holds: its number of occurrences, else its last
// day. A row without an end leaves the pattern's as it is.
void writeSeriesEnd(outlook::RecurrencePattern& pattern, const Recordset& table, const Ordinals& f)
{
    const int64_t count = number(table, f[RecurrenceDuration]);
    oledate::Date lastDay = 0;
    if (count > 0) {
        if (pattern.Occurrences() != count)
            pattern.setOccurrences(static_cast<int32_t>(count));
    } else if (oledate::tryCDate(text(table, f[RecPatternString]), lastDay)) {
        lastDay = oledate::DatePart(lastDay);
        if (pattern.Occurrences() > 0 || pattern.PatternEndDate() != lastDay) {
            pattern.setOccurrences(0);
            pattern.setPatternEndDate(lastDay);
        }
    }
}

void writeSeries(outlook::AppointmentItem& item, Recordset& table, const Ordinals& f, bool isNew)
{
    const bool wasSeries = !isNew && item.IsRecurring();
    auto pattern = item.GetRecurrencePattern();
    const double startDate = date(table, f[StartDate]);
    const double oldStart = date(table, f[oldStartDate]);
    const bool moved = oldStart != 0 && startDate != oldStart;
    const double rowPatternStart = date(table, f[PIMRecPatt]);
    auto takePatternStart = [&](double patternStart) {
        pattern->setPatternStartDate(patternStart);
        set(table, f[PIMRecPatt], Variant::fromDate(patternStart));
        set(table, f[PimRecPattString], oledate::CStr(patternStart));
    };
    if (!wasSeries) {
        if (rowPatternStart == 0)
            takePatternStart(startDate);
        else
            pattern->setPatternStartDate(rowPatternStart);
    } else if (moved) {
        // The whole series moves by the same days as the row.
        takePatternStart(rowPatternStart != 0 ? rowPatternStart + (startDate - oldStart) : startDate);
    } else if (rowPatternStart != 0 && rowPatternStart != pattern->PatternStartDate()) {
        pattern->setPatternStartDate(rowPatternStart);
    }

    const double startTime = oledate::TimeValue(text(table, f[StartTime]));
    const double endTime = oledate::TimePart(date(table, f[EndTime]));
    const int32_t duration = static_cast<int32_t>(std::lround((endTime - startTime) * 1440.0))
                             + 1440 * static_cast<int32_t>(number(table, f[StartEndDiff]));
    if (!wasSeries || std::lround(pattern->StartTime() * 86400.0) != std::lround(startTime * 86400.0))
        pattern->setStartTime(startTime);
    if (flag(table, f[EndDateFlag]) && (!wasSeries || pattern->Duration() != duration)) {
        pattern->setEndTime(endTime);
        pattern->setDuration(duration);
    } else if (!wasSeries && duration > 0) {
        pattern->setDuration(duration);
    }

    Verwaltung::SeriesShape wanted = rowShape(table, f);
    if (wasSeries) {
        // The series fields the editor and the grid set name the start's day
        // for a monthly series and no day for a yearly one: a series by
        // position stays by position unless its type or day is edited.
        const Verwaltung::SeriesShape current = Verwaltung::seriesShape(*pattern);
        if (current.instance > 0 && wanted.instance == 0 && wanted.type == current.type
            && (wanted.type == u"Y" || wanted.dayOfMonth == oledate::Day(pattern->PatternStartDate()))) {
            wanted.instance = current.instance;
            wanted.weekdayMask = current.weekdayMask;
            wanted.dayOfMonth = current.dayOfMonth;
        }
    }
    if (!wasSeries)
        writeShape(*pattern, wanted, Verwaltung::SeriesShape{}, table, f, moved);
    else if (const auto current = Verwaltung::seriesShape(*pattern); !(wanted == current))
        writeShape(*pattern, wanted, current, table, f, moved);
    writeSeriesEnd(*pattern, table, f);
    // The occurrences taken out of the series, as the row holds them.
    const QString deleted = text(table, f[DeletedOccurrences]);
    if (deleted != vCal::deletedOccurrencesText(pattern->DeletedOccurrences()))
        pattern->setDeletedOccurrences(vCal::deletedOccurrences(deleted));
}

void writeSingle(outlook::AppointmentItem& item, const Recordset& table, const Ordinals& f)
{
    // A series the phone's rule can't say stands on the phone as its first
    // day alone; its row is no series, but the store's series stays.
    if (item.IsRecurring() && !text(table, f[SeriesNotSaid]).isEmpty())
        return;
    if (item.IsRecurring())
        item.ClearRecurrencePattern();
    item.setStart(date(table, f[Start]));
    if (flag(table, f[EndDateFlag])) {
        try {
            item.setEnd(date(table, f[EndDate]) + oledate::TimePart(date(table, f[EndTime])));
        } catch (const vb::Error&) {
            // An end the store refuses leaves its own; the write goes on.
        }
    }
}

bool queue(Recordset& table, int16_t isNew)
{
    ProgramState& p = prog();
    const auto f = writeFields.in(table);
    if (isNew) {
        if (!flag(table, f[Mobile]) || text(table, f[EntryID]).isEmpty()) {
            set(table, f[EntryID], nextTemporaryID(p.CalendarTempIDCounter));
            if (text(table, f[UID]).isEmpty())
                set(table, f[UID], QLatin1Char('T') + QString::number(p.CalendarTempIDCounter));
        }
        if (text(table, f[UID]).isEmpty())
            set(table, f[UID], nextTemporaryID(p.CalendarTempIDCounter));
    }
    queueWrite(table, *p.CalendarPendingRecordset, isNew);
    const bool result = flag(table, f[PIM]) && p.OutlookAvailable;
    setSaveTool(true);
    if (isNew) {
        ++p.PIMCalendarCount;
        p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
    }
    return result;
}

} // namespace

bool WriteOutlookEntry(Recordset& table, int16_t& isNew)
{
    return writeOrQueue(
        table, isNew, QStringLiteral("WriteOutlookEntry"), [&] { return queue(table, isNew); },
        [&] {
            ProgramState& p = prog();
            const auto f = writeFields.in(table);
            auto ns = mapi();
            com::ComPtr<outlook::AppointmentItem> item;
            if (isNew) {
                auto folder = ns->GetDefaultFolder(outlook::olFolderCalendar);
                item = std::dynamic_pointer_cast<outlook::AppointmentItem>(folder->Items()->Add());
            } else {
                item = std::dynamic_pointer_cast<outlook::AppointmentItem>(ns->GetItemFromID(text(table, f[UID])));
            }
            if (!item)
                vb::Raise(vb::err::ObjectNotSet, kModul);
            writeKind(*item, text(table, f[Typ]));
            writeReminder(*item, table, f, isNew);
            if (flag(table, f[IsRecurring]))
                writeSeries(*item, table, f, isNew);
            else
                writeSingle(*item, table, f);
            item->setSubject(text(table, f[PIMText]));
            item->Save();
            if (isNew) {
                const QString id = item->EntryID();
                set(table, f[UID], id);
                if (!p.TransferRunning && !flag(table, f[Mobile]))
                    set(table, f[EntryID], id);
                if (!p.TransferRunning) {
                    ++p.PIMCalendarCount;
                    p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
                }
            }
            set(table, f[CreationDate], Variant::fromDate(item->CreationTime()));
            table.Update();
        });
}

} // namespace MOSOutlook
