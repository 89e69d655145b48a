#include "pelmora/foundation/allgemein_seriesrows.h"

#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

namespace Allgemein {

namespace {

using oledate::Date;
using vb::Variant;

Variant value(const adodb::Recordset& rs, const char* field)
{
    return rs.Fields(QString::fromLatin1(field)).Value();
}

Date date(const adodb::Recordset& rs, const char* field)
{
    const Variant v = value(rs, field);
    return v.isNull() || v.isEmpty() ? 0.0 : v.toDate();
}

bool flag(const adodb::Recordset& rs, const char* field)
{
    const Variant v = value(rs, field);
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

void set(adodb::Recordset& rs, const char* field, const Variant& v)
{
    rs.Fields(QString::fromLatin1(field)).setValue(v);
}

void setDate(adodb::Recordset& rs, const char* field, Date d)
{
    set(rs, field, Variant::fromDate(d));
}

int16_t countEntryType(adodb::Recordset& table, int64_t entryType)
{
    const int16_t position = vb::checked16(table.AbsolutePosition());
    int16_t count = 0;
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        const Variant v = value(table, "EntryType");
        if (!v.isNull() && v.toInt64() == entryType)
            count = vb::add16(count, 1);
    }
    if (position >= 1)
        table.setAbsolutePosition(position);
    return count;
}

// The time of day that the row's StartTime text denotes.
Date startTimeOfDay(const adodb::Recordset& table)
{
    const Variant v = value(table, "StartTime");
    QString timeText = v.isNull() || v.isEmpty() ? QString() : v.toString();
    Date time = 0;
    CreateTimeFromString(timeText, time);
    return oledate::TimePart(time);
}

Date patternStart(const adodb::Recordset& table)
{
    const Date pattern = date(table, "PIMRecPatt");
    return pattern != 0 ? pattern : date(table, "StartDate");
}

bool reachesWindow(Date d)
{
    const ProgramState& p = prog();
    return d > p.SyncWindowEnd || d >= p.SyncWindowStart;
}

// End date, end, alarms and the commit, shared by both ways of moving a row.
// A pattern start that carries a time of day gives candidates with that time;
// the occurrence's date is their date part, as the rest of the program expects.
void finishMove(adodb::Recordset& table, Date startDate)
{
    const int64_t diff = value(table, "StartEndDiff").isNull() ? 0 : value(table, "StartEndDiff").toInt64();
    const Date endDate = startDate + static_cast<double>(diff);
    setDate(table, "EndDate", endDate);
    setDate(table, "DTEnd", endDate + oledate::TimePart(date(table, "EndTime")));
    if (flag(table, "DAlarmFlag"))
        setDate(table, "DAlarm", startDate);
    if (flag(table, "AAlarmFlag"))
        setDate(table, "AAlarm", startDate);
    table.Update();
}

void moveRowTo(adodb::Recordset& table, Date d)
{
    const Date startDate = oledate::DatePart(d);
    const Date start = startDate + startTimeOfDay(table);
    setDate(table, "StartDate", startDate);
    setDate(table, "Start", start);
    setDate(table, "DTStart", start);
    finishMove(table, startDate);
}

// The several-weekday case: StartTime is written anew from the old start.
void writeWeekdayCandidate(adodb::Recordset& table, Date candidate, Date oldStartTime)
{
    const Date startDate = oledate::DatePart(candidate);
    setDate(table, "DTStart", candidate);
    setDate(table, "StartDate", startDate);
    set(table, "StartTime", oledate::Format(oldStartTime, prog().TimeFormatName));
    const Date start = startDate + startTimeOfDay(table);
    setDate(table, "Start", start);
    setDate(table, "DTStart", start);
    set(table, "StartAsText", oledate::CStr(start));
    finishMove(table, startDate);
}

bool isSingleWeekday(int16_t mask)
{
    return mask == 1 || mask == 2 || mask == 4 || mask == 8 || mask == 16 || mask == 32 || mask == 64;
}

} // namespace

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

void calcNextOccurrence(adodb::Recordset& table)
{
    const int16_t position = vb::checked16(table.AbsolutePosition());
    const ProgramState& p = prog();
    if (flag(table, "ISRecurring") && patternStart(table) < p.SyncWindowStart) {
        const Variant typeValue = value(table, "RecurrenceType");
        const QString type = typeValue.isNull() || typeValue.isEmpty() ? QString() : typeValue.toString();
        if (type == QLatin1String("W")) {
            calcnewStartDateWeekSerie(table);
        } else {
            const QString unit = type == QLatin1String("M")   ? QStringLiteral("m")
                                 : type == QLatin1String("Y") ? QStringLiteral("yyyy")
                                                              : QStringLiteral("d");
            const Date from = patternStart(table);
            // Counted from the pattern start each time, so a month end is not lost on the way.
            for (int16_t k = 1;; k = vb::add16(k, 1)) {
                const Date candidate = oledate::DateAdd(unit, k, from);
                if (reachesWindow(candidate)) {
                    moveRowTo(table, candidate);
                    break;
                }
            }
        }
    }
    table.setAbsolutePosition(position);
}

void calcnewStartDateWeekSerie(adodb::Recordset& table)
{
    trappedVoid("Allgemein", "calcnewStartDateWeekSerie", [&] {
        const int16_t position = vb::checked16(table.AbsolutePosition());
        const ProgramState& p = prog();
        const Date from = patternStart(table);
        int16_t mask = value(table, "Weekdaymask").toInt16();
        if (mask == 0) {
            mask = static_cast<int16_t>(1 << (oledate::Weekday(from) - 1));
            set(table, "Weekdaymask", mask);
        }
        if (!isSingleWeekday(mask)) {
            const Date oldStart = date(table, "Start");
            const Date oldStartTime = oledate::TimePart(oldStart);
            int16_t offset = 0;
            Date reference = from;
            for (;;) {
                offset = vb::add16(offset, DaysToNextWeekday(mask, reference));
                const Date candidate = from + offset;
                reference = candidate;
                if (reachesWindow(candidate))
                    writeWeekdayCandidate(table, candidate, oldStartTime);
                if (candidate > p.SyncWindowEnd)
                    break;
                if (candidate < p.SyncWindowStart)
                    continue;
                if (oldStart > p.SyncWindowEnd)
                    continue;
                break;
            }
        } else {
            for (int16_t c = 1;; c = vb::add16(c, 1)) {
                const Date candidate = from + 7.0 * c;
                if (reachesWindow(candidate)) {
                    moveRowTo(table, candidate);
                    break;
                }
            }
        }
        table.setAbsolutePosition(position);
    });
}

} // namespace Allgemein
