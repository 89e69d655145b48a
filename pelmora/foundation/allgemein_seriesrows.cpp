/*
 * Moves a recurring calendar row that began before the sync window forward to an occurrence that
 * reaches the window. calcNextOccurrence steps through daily, monthly and yearly series itself and
 * hands weekly ones to calcnewStartDateWeekSerie. Both count from the pattern start, stop once the
 * day from SeriesLastDay is passed, skip days taken out of the series, and write the row through
 * helpers that end in finishMove, which commits it. They work on the table's current row and read
 * the window's bounds from the program state. Separate small functions count rows by entry type
 * and copy a stored column into altesStartDate.
 */
#include "pelmora/foundation/allgemein_seriesrows.h"

#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/deleted_occurrences.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/numbers.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace Allgemein {

namespace {

using oledate::Date;
using rowaccess::date;
using rowaccess::flag;
using rowaccess::set;
using rowaccess::value;
using vb::Variant;

// Indexes into rowFields, so the enumerators must stand in the same order as the names there;
// kRowFields stays last because it gives the list its length.
enum RowField {
    EntryType, StartTime, PIMRecPatt, StartDate, StartEndDiff, EndDate, DTEnd, EndTime, DAlarmFlag, DAlarm,
    AAlarmFlag, AAlarm, Start, DTStart, StartAsText, ISRecurring, RecurrenceType, Weekdaymask,
    RecurrenceDuration, RecPatternString, RecurrenceIntervall, RecurrenceFrequenz, ModKey, DayOfMonth,
    DeletedOccurrences, kRowFields
};
const rowaccess::FieldList<kRowFields> rowFields{
    {"EntryType", "StartTime", "PIMRecPatt", "StartDate", "StartEndDiff", "EndDate", "DTEnd", "EndTime",
     "DAlarmFlag", "DAlarm", "AAlarmFlag", "AAlarm", "Start", "DTStart", "StartAsText", "ISRecurring",
     "RecurrenceType", "Weekdaymask", "RecurrenceDuration", "RecPatternString", "RecurrenceIntervall",
     "RecurrenceFrequenz", "ModKey", "DayOfMonth", "DeletedOccurrences"}};
using Fields = decltype(rowFields)::Ordinals;

void setDate(adodb::Recordset& rs, int field, Date d)
{
    set(rs, field, Variant::fromDate(d));
}

int16_t countEntryType(adodb::Recordset& table, int64_t entryType)
{
    const int16_t position = vb::checked16(table.AbsolutePosition());
    const int field = rowFields.in(table)[EntryType];
    int16_t count = 0;
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        const Variant v = value(table, field);
        if (!v.isNull() && v.toInt64() == entryType)
            count = vb::add16(count, 1);
    }
    // The loop leaves the table at its end. A position below 1 means there was no current row
    // before, so there is none to go back to.
    if (position >= 1)
        table.setAbsolutePosition(position);
    return count;
}

// The time of day that the row's StartTime text denotes.
Date startTimeOfDay(const adodb::Recordset& table, const Fields& f)
{
    QString timeText = rowaccess::text(table, f[StartTime]);
    Date time = 0;
    CreateTimeFromString(timeText, time);
    return oledate::TimePart(time);
}

// A monthly or yearly series by position (ModKey "P"): a day of a month
// stands for the month, and its occurrence is the row's place (DayOfMonth,
// 5 the last) among the mask's weekday in that month. Other rows keep the day.
Date inPlace(const adodb::Recordset& table, const Fields& f, Date d)
{
    const QString type = rowaccess::text(table, f[RecurrenceType]);
    if ((type != u"M" && type != u"Y") || rowaccess::text(table, f[ModKey]) != u"P")
        return d;
    const int64_t mask = rowaccess::number(table, f[Weekdaymask]) & 0x7F;
    // Bit 0 is Sunday and bit 6 Saturday. Only the lowest set bit is used, so a mask naming
    // several days counts as its first one; an empty mask leaves the day as it was.
    int bit = 0;
    while (bit < 7 && !(mask & (int64_t(1) << bit)))
        ++bit;
    if (bit == 7)
        return d;
    const QDate day = oledate::toQDate(d);
    const QDate first(day.year(), day.month(), 1);
    const int weekday = bit == 0 ? 7 : bit; // Monday 1 ... Sunday 7
    const int64_t place = std::clamp<int64_t>(rowaccess::number(table, f[DayOfMonth]), 1, 5);
    // The first addend reaches the first such weekday of the month. In a month starting on a
    // Friday (5), the second Tuesday (2) is (2 - 5 + 7) % 7 = 4 days on, the 5th, plus 7, the
    // 12th.
    QDate hit = first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (place - 1));
    // A fifth place that the month lacks falls into the next month and is taken back a week, which
    // makes place 5 mean the last one.
    while (hit.month() != first.month())
        hit = hit.addDays(-7);
    return oledate::fromQDate(hit) + oledate::TimePart(d);
}

// A pattern start of 0 counts as none, and the row's StartDate stands in. Moving a row rewrites
// StartDate but leaves PIMRecPatt alone, so a series with a pattern start is counted from the same
// day on later runs.
Date patternStart(const adodb::Recordset& table, const Fields& f)
{
    const Date pattern = date(table, f[PIMRecPatt]);
    return pattern != 0 ? pattern : date(table, f[StartDate]);
}

// There is no upper bound: a date after SyncWindowEnd passes too, so a series with no occurrence
// inside the window can still land on the next one behind it.
bool reachesWindow(Date d)
{
    const ProgramState& p = prog();
    return d > p.SyncWindowEnd || d >= p.SyncWindowStart;
}

// End date, end, alarms and the commit, shared by both ways of moving a row.
// A pattern start that carries a time of day gives candidates with that time;
// the occurrence's date is their date part, as the rest of the program expects.
void finishMove(adodb::Recordset& table, const Fields& f, Date startDate)
{
    // StartEndDiff is in whole days, Null counting as 0: a start on 10 March with a difference of
    // 2 ends on 12 March, and DTEnd adds the time of day of EndTime.
    const int64_t diff = value(table, f[StartEndDiff]).isNull() ? 0 : value(table, f[StartEndDiff]).toInt64();
    const Date endDate = startDate + static_cast<double>(diff);
    setDate(table, f[EndDate], endDate);
    setDate(table, f[DTEnd], endDate + oledate::TimePart(date(table, f[EndTime])));
    if (flag(table, f[DAlarmFlag]))
        setDate(table, f[DAlarm], startDate);
    if (flag(table, f[AAlarmFlag]))
        setDate(table, f[AAlarm], startDate);
    // Commits the fields the caller has set as well, so finishMove has to be the last step of a
    // move.
    table.Update();
}

// Only the day of `d` is used. The time comes from the StartTime text, so a time of day carried by
// the pattern start does not reach Start or DTStart.
void moveRowTo(adodb::Recordset& table, const Fields& f, Date d)
{
    const Date startDate = oledate::DatePart(d);
    const Date start = startDate + startTimeOfDay(table, f);
    setDate(table, f[StartDate], startDate);
    setDate(table, f[Start], start);
    setDate(table, f[DTStart], start);
    finishMove(table, f, startDate);
}

// The several-weekday case: StartTime is written anew from the old start.
void writeWeekdayCandidate(adodb::Recordset& table, const Fields& f, Date candidate, Date oldStartTime)
{
    const Date startDate = oledate::DatePart(candidate);
    setDate(table, f[DTStart], candidate);
    setDate(table, f[StartDate], startDate);
    set(table, f[StartTime], oledate::Format(oldStartTime, prog().TimeFormatName));
    // Reads back the StartTime text written just above, so that write must come first; a part of
    // the time that the format leaves out is missing from Start too.
    const Date start = startDate + startTimeOfDay(table, f);
    setDate(table, f[Start], start);
    setDate(table, f[DTStart], start);
    set(table, f[StartAsText], oledate::CStr(start));
    finishMove(table, f, startDate);
}

// 0 is not a single weekday, so an empty mask has to be filled in before this is asked. A mask of
// 10 (2 + 8, Monday and Wednesday) gives false.
bool isSingleWeekday(int16_t mask)
{
    return mask == 1 || mask == 2 || mask == 4 || mask == 8 || mask == 16 || mask == 32 || mask == 64;
}

// The days of the occurrences taken out of the series (DeletedOccurrences).
// None when the table keeps no such field.
std::vector<Date> deletedDays(const adodb::Recordset& table, const Fields& f)
{
    if (f[DeletedOccurrences] < 0)
        return {};
    std::vector<Date> days = deletedOccurrences(rowaccess::text(table, f[DeletedOccurrences]));
    // Times are cut off because isDeleted compares whole days for exact equality.
    for (Date& d : days)
        d = oledate::DatePart(d);
    return days;
}

// Whether the occurrence on the day of `d` was taken out of the series: the
// row is not moved onto it, as the store's series yields none there.
bool isDeleted(const std::vector<Date>& deleted, Date d)
{
    return std::find(deleted.begin(), deleted.end(), oledate::DatePart(d)) != deleted.end();
}

// Whether the day `d` lies after the series' last occurrence.
bool pastTheEnd(const std::optional<Date>& lastDay, Date d)
{
    // Without a last day the series is open-ended and nothing lies past it; the last day itself
    // still belongs to the series.
    return lastDay && oledate::DatePart(d) > *lastDay;
}

// The day of the n-th occurrence (n >= 1) of a weekly series on the mask's
// days every `weeks` weeks, counted from the week of `from`.
Date nthWeekday(Date from, int64_t mask, int64_t weeks, int64_t n)
{
    const Date first = oledate::DatePart(from);
    const Date weekStart = first - (oledate::Weekday(first) - 1);
    // The return inside is the only way out, so the mask needs at least one of its low seven bits;
    // SeriesLastDay sees to that before calling.
    for (int64_t week = 0;; week += weeks) {
        for (int day = 0; day < 7; ++day) {
            const Date d = weekStart + 7.0 * double(week) + day;
            // `n` drops only for a masked day not before `from`. With `from` a Wednesday, mask 10
            // (Monday, Wednesday), every 2 weeks and n = 3, this week's Monday is skipped,
            // Wednesday is the first, and Monday and Wednesday two weeks on are the second and
            // third.
            if ((mask & (int64_t(1) << day)) && d >= first && --n == 0)
                return d;
        }
    }
}

} // namespace

// A readable end date in RecPatternString wins over the count in RecurrenceDuration; with neither,
// no value is returned and the series has no end.
std::optional<Date> SeriesLastDay(const adodb::Recordset& table)
{
    const auto f = rowFields.in(table);
    const QString until = rowaccess::text(table, f[RecPatternString]);
    Date untilDay = 0;
    if (!until.isEmpty() && oledate::tryCDate(until, untilDay))
        return oledate::DatePart(untilDay);
    const int64_t count = rowaccess::number(table, f[RecurrenceDuration]);
    if (count <= 0)
        return std::nullopt;
    const Date from = oledate::DatePart(patternStart(table, f));
    // An interval of 0 is raised to 1, as otherwise all occurrences would fall on the first day.
    const int64_t interval = std::max<int64_t>(rowaccess::number(table, f[RecurrenceIntervall]), 1);
    const QString type = rowaccess::text(table, f[RecurrenceType]);
    // The pattern start is itself the first occurrence, hence count - 1: five occurrences every 2
    // days from 1 March take 8 days and end on 9 March.
    const int64_t steps = (count - 1) * interval;
    if (type == u"M")
        return inPlace(table, f, oledate::DateAdd(QStringLiteral("m"), double(steps), from));
    if (type == u"Y")
        return inPlace(table, f, oledate::DateAdd(QStringLiteral("yyyy"), double(steps), from));
    // A weekly type whose RecurrenceFrequenz is "D" is counted in days and falls through to the
    // last line.
    if (type == u"W" && rowaccess::text(table, f[RecurrenceFrequenz]) != u"D") {
        int64_t mask = rowaccess::number(table, f[Weekdaymask]) & 0x7F;
        // An empty mask takes the weekday of the pattern start: a Wednesday is weekday 4, which
        // gives 1 << 3 = 8.
        if (mask == 0)
            mask = int64_t(1) << (oledate::Weekday(from) - 1);
        return nthWeekday(from, mask, interval, count);
    }
    return from + double(steps);
}

// Depends on the column order, since the source is the field at index 3. UnderlyingValue is the
// value in the database, so an edit not yet saved is not copied. Nothing is committed here.
void CopyonFirstRec(adodb::Recordset& table)
{
    trappedVoid("Allgemein", "CopyonFirstRec", [&] {
        table.Fields(QStringLiteral("altesStartDate")).setValue(table.Fields(3).UnderlyingValue());
    });
}

int16_t CountEntryType3(adodb::Recordset& table)
{
    return countEntryType(table, 3);
}

int16_t CountEntryType2(adodb::Recordset& table)
{
    return countEntryType(table, 2);
}

// Leaves a row alone that does not recur or whose pattern starts inside or after the window.
// Errors raised here reach the caller, while those in the weekly branch are trapped there.
void calcNextOccurrence(adodb::Recordset& table)
{
    const int16_t position = vb::checked16(table.AbsolutePosition());
    const ProgramState& p = prog();
    const auto f = rowFields.in(table);
    if (flag(table, f[ISRecurring]) && patternStart(table, f) < p.SyncWindowStart) {
        const std::optional<Date> lastDay = SeriesLastDay(table);
        const QString type = rowaccess::text(table, f[RecurrenceType]);
        if (type == QLatin1String("W")) {
            calcnewStartDateWeekSerie(table);
        } else {
            const QString unit = type == QLatin1String("M")   ? QStringLiteral("m")
                                 : type == QLatin1String("Y") ? QStringLiteral("yyyy")
                                                              : QStringLiteral("d");
            const Date from = patternStart(table, f);
            const std::vector<Date> deleted = deletedDays(table, f);
            // Counted from the pattern start each time, so a month end is not lost on the way.
            for (int16_t k = 1;; k = vb::add16(k, 1)) {
                // `k` starts at 1 because the pattern start is already known to lie before the
                // window. From 31 January, k = 1 gives the end of February and k = 2 gives 31
                // March.
                const Date candidate = inPlace(table, f, oledate::DateAdd(unit, k, from));
                // A series that ends before the window leaves the row where it was.
                if (pastTheEnd(lastDay, candidate))
                    break;
                if (isDeleted(deleted, candidate))
                    continue;
                if (reachesWindow(candidate)) {
                    moveRowTo(table, f, candidate);
                    break;
                }
            }
        }
    }
    table.setAbsolutePosition(position);
}

// Does not check that the row recurs or starts before the window; calcNextOccurrence does so
// before calling. The pattern start itself is never a candidate here.
void calcnewStartDateWeekSerie(adodb::Recordset& table)
{
    trappedVoid("Allgemein", "calcnewStartDateWeekSerie", [&] {
        const int16_t position = vb::checked16(table.AbsolutePosition());
        const ProgramState& p = prog();
        const auto f = rowFields.in(table);
        // Read before the loop, since writing a candidate changes StartDate, which patternStart
        // may fall back on, and the several-weekday loop can go on after a write.
        const Date from = patternStart(table, f);
        const std::optional<Date> lastDay = SeriesLastDay(table);
        const std::vector<Date> deleted = deletedDays(table, f);
        // A series without a mask (one kept in days has none) is on the
        // pattern start's weekday.
        const Variant stored = value(table, f[Weekdaymask]);
        int16_t mask = stored.isNull() ? int16_t(0) : stored.toInt16();
        if (mask == 0) {
            mask = static_cast<int16_t>(1 << (oledate::Weekday(from) - 1));
            set(table, f[Weekdaymask], mask);
        }
        if (!isSingleWeekday(mask)) {
            // Kept from before the first write, which replaces Start: both the time of day and the
            // comparison with the window's end below need the old value.
            const Date oldStart = date(table, f[Start]);
            const Date oldStartTime = oledate::TimePart(oldStart);
            int16_t offset = 0;
            Date reference = from;
            for (;;) {
                // `offset` adds up the gaps from the pattern start: gaps of 2 and 5 days give
                // offsets 2 and 7.
                offset = vb::add16(offset, DaysToNextWeekday(mask, reference));
                const Date candidate = from + offset;
                // Must be set before the checks below, because a deleted day continues the loop
                // and the next gap has to be measured from that day.
                reference = candidate;
                if (pastTheEnd(lastDay, candidate))
                    break;
                if (isDeleted(deleted, candidate))
                    continue;
                if (reachesWindow(candidate))
                    writeWeekdayCandidate(table, f, candidate, oldStartTime);
                if (candidate > p.SyncWindowEnd)
                    break;
                if (candidate < p.SyncWindowStart)
                    continue;
                // If the old Start lay past the window's end, a hit inside the window does not end
                // the search: later candidates overwrite the row until one past the window's end
                // is written or the series ends. Otherwise the first hit stands.
                if (oldStart > p.SyncWindowEnd)
                    continue;
                break;
            }
        } else {
            for (int16_t c = 1;; c = vb::add16(c, 1)) {
                // Steps of 7 days stay on the pattern start's weekday; the mask is not consulted
                // for the date.
                const Date candidate = from + 7.0 * c;
                if (pastTheEnd(lastDay, candidate))
                    break;
                if (isDeleted(deleted, candidate))
                    continue;
                if (reachesWindow(candidate)) {
                    moveRowTo(table, f, candidate);
                    break;
                }
            }
        }
        table.setAbsolutePosition(position);
    });
}

} // namespace Allgemein
