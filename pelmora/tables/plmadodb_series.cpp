// PLMADODB: operations on every row of a series (the rows whose EntryID, or
// UID, equals the key).

#include "pelmora/tables/plmadodb.h"

#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/errors/numbers.h"

#include <utility>

using adodb::Recordset;
using vb::Variant;

namespace PLMADODB {

namespace {

NextOccurrenceStep g_nextOccurrence = Allgemein::calcNextOccurrence;

// From the current row on (included), stand on the next row whose `field`
// equals `key` exactly, or past the last row. The table's Find serves the
// look-up by its index; it ignores case, so a row that differs in case only
// is passed over.
void seek(Recordset& table, const QString& field, const QString& key)
{
    QString quoted = key;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString criteria = field + QLatin1String(" = '") + quoted + QLatin1Char('\'');
    table.Find(criteria, 0, adodb::adSearchForward);
    while (!table.isEOF()) {
        const Variant value = table.Fields(field).Value();
        if (!value.isNull() && value.toString() == key)
            return;
        table.Find(criteria, 1, adodb::adSearchForward);
    }
}

// Writes every row of the series once, in table order, and returns to the
// remembered position. Rows are neither added nor removed, so the position
// names the same row afterwards.
template <class Write>
void walkSeries(Recordset& table, const QString& field, const QString& key, Write&& write)
{
    const int position = table.AbsolutePosition();
    table.MoveFirst();
    seek(table, field, key);
    while (!table.isEOF()) {
        write();
        table.MoveNext();
        seek(table, field, key);
    }
    table.setAbsolutePosition(position);
}

void walkByEntryID(Recordset& table, const QString& key, const std::function<void()>& write)
{
    walkSeries(table, QStringLiteral("EntryID"), key, write);
}

void set(Recordset& table, const char* field, const Variant& value)
{
    table.Fields(QString::fromLatin1(field)).setValue(value);
}

} // namespace

void setNextOccurrenceStep(NextOccurrenceStep step)
{
    static const ClearOnReset clear([] { g_nextOccurrence = Allgemein::calcNextOccurrence; });
    g_nextOccurrence = step ? std::move(step) : NextOccurrenceStep(Allgemein::calcNextOccurrence);
}

void SetSerieMobileFalse(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&] {
        set(table, "Mobile", false);
        table.UpdateBatch(adodb::adAffectAll);
    });
    table.UpdateBatch(adodb::adAffectAll);
}

void SetSeriePIMFalse(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&] { set(table, "PIM", false); });
}

void SetSerieMobilePIMFalse(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&] {
        set(table, "Mobile", false);
        set(table, "PIM", false);
    });
}

void SetSeriePIMTrue(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&] { set(table, "PIM", true); });
}

void SetSerieTyp(Recordset& table, const QString& key, QString& kind)
{
    static const char* const kFlags[] = {"MemoStatus",      "MeetingStatus",   "AnniversaryStatus",
                                         "PhoneCallStatus", "CelebrateStatus", "ValentineStatus"};
    walkByEntryID(table, key, [&] {
        set(table, "Typ", kind);
        for (const char* flag : kFlags)
            set(table, flag, false);
        // The flag follows the stored kind; any code but "1" to "5" is a Memo.
        const Variant stored = table.Fields(QStringLiteral("Typ")).Value();
        const QString typ = stored.isNull() ? QString() : stored.toString();
        const char* flag = "MemoStatus";
        if (typ == QLatin1String("1"))
            flag = "MeetingStatus";
        else if (typ == QLatin1String("2"))
            flag = "AnniversaryStatus";
        else if (typ == QLatin1String("3"))
            flag = "PhoneCallStatus";
        else if (typ == QLatin1String("4"))
            flag = "CelebrateStatus";
        else if (typ == QLatin1String("5"))
            flag = "ValentineStatus";
        set(table, flag, true);
    });
}

void SetSerieEntryID(Recordset& table, const QString& key, const QString& newId)
{
    walkByEntryID(table, key, [&] { set(table, "EntryID", newId); });
}

void SetSerieSubType(Recordset& table, const QString& key, const QString& index)
{
    walkByEntryID(table, key, [&] { set(table, "SubType", index); });
}

void SetSerieUID(Recordset& table, const QString& key, const QString& uid)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key, [&] { set(table, "UID", uid); });
}

void SetSerieMobileID(Recordset& table, const QString& key, const QString& mobileId)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key, [&] { set(table, "MobileID", mobileId); });
}

void SetSerieEntryType(Recordset& table, const QString& key, int16_t entryType)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key, [&] { set(table, "EntryType", entryType); });
}

void SetSerieUIDAndEntryID(Recordset& table, const QString& key, const QString& value, int16_t& byUID)
{
    if (table.isEOF())
        return;
    const QString field = byUID != 0 ? QStringLiteral("UID") : QStringLiteral("EntryID");
    walkSeries(table, field, key, [&] {
        set(table, "UID", value);
        const Variant mobile = table.Fields(QStringLiteral("Mobile")).Value();
        if (!mobile.isNull() && !mobile.toBool())
            set(table, "EntryID", value);
    });
}

void SetSerieWeekdaymask(Recordset& table, const Variant& key, int16_t& mask)
{
    walkByEntryID(table, key.toString(), [&] { set(table, "WeekDayMask", mask); });
}

void SetSerieAlarm(Recordset& table, const Variant& key, bool alarm)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key.toString(), [&] {
        if (alarm) {
            const Variant start = table.Fields(QStringLiteral("Start")).Value();
            set(table, "DAlarm", start);
            set(table, "AAlarm", start);
        } else {
            set(table, "DAlarm", Variant::fromDate(0));
            set(table, "AAlarm", Variant::fromDate(0));
        }
        set(table, "Alarm", alarm);
        set(table, "DAlarmFlag", alarm);
        set(table, "AAlarmFlag", alarm);
    });
}

void FindSerieRecord(Recordset& table, const Variant& key)
{
    // The position is kept as a 16-bit value: a row beyond 32767 raises 6.
    const int16_t position = vb::checked16(table.AbsolutePosition());
    table.MoveFirst();
    seek(table, QStringLiteral("EntryID"), key.toString());
    if (table.isEOF())
        table.setAbsolutePosition(position);
}

void vCalPrepareSerieRecords(Recordset&, const QString&) {}

bool vCalClearSerieRecords(Recordset&, const QString&)
{
    return trapped("PLMADODB", "vCalClearSerieRecords", false, [] { return true; });
}

void vCalCreateMobileSerieRecords(Recordset& table)
{
    trappedVoid("PLMADODB", "vCalCreateMobileSerieRecords", [&] {
        if (g_nextOccurrence)
            g_nextOccurrence(table);
    });
}

void vCalCreatePIMSerieRecords(Recordset& table)
{
    trappedVoid("PLMADODB", "vCalCreatePIMSerieRecords", [&] {
        if (g_nextOccurrence)
            g_nextOccurrence(table);
    });
}

} // namespace PLMADODB
