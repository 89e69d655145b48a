// PLMADODB: operations on every row of a series (the rows whose EntryID, or
// UID, equals the key).

#include "pelmora/tables/plmadodb.h"

#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/numbers.h"

#include <utility>

using adodb::Recordset;
using vb::Variant;

namespace PLMADODB {

namespace {

NextOccurrenceStep g_nextOccurrence = Allgemein::calcNextOccurrence;

enum SerieField {
    Mobile, PIM, Typ, EntryID, SubType, UID, MobileID, EntryType, WeekDayMask, Start, Alarm, DAlarm, AAlarm,
    DAlarmFlag, AAlarmFlag, MemoStatus, MeetingStatus, AnniversaryStatus, PhoneCallStatus, CelebrateStatus,
    ValentineStatus, kSerieFields
};
const rowaccess::FieldList<kSerieFields> serieFields{
    {"Mobile", "PIM", "Typ", "EntryID", "SubType", "UID", "MobileID", "EntryType", "WeekDayMask", "Start",
     "Alarm", "DAlarm", "AAlarm", "DAlarmFlag", "AAlarmFlag", "MemoStatus", "MeetingStatus",
     "AnniversaryStatus", "PhoneCallStatus", "CelebrateStatus", "ValentineStatus"}};

// From the current row on (included), stand on the next row whose field
// `field` (at `ordinal`) equals `key` exactly, or past the last row. The
// table's Find serves the look-up by its index; it ignores case, so a row
// that differs in case only is passed over.
void seek(Recordset& table, int ordinal, const QString& key)
{
    const adodb::Criterion wanted{ordinal, Variant(key)};
    table.Find(wanted, 0, adodb::adSearchForward);
    while (!table.isEOF()) {
        const Variant value = rowaccess::value(table, ordinal);
        if (!value.isNull() && value.toString() == key)
            return;
        table.Find(wanted, 1, adodb::adSearchForward);
    }
}

// Writes every row of the series once, in table order, and returns to the
// remembered position. Rows are neither added nor removed, so the position
// names the same row afterwards. `write` gets the ordinals of the series fields.
template <class Write>
void walkSeries(Recordset& table, SerieField keyField, const QString& key, Write&& write)
{
    const auto f = serieFields.in(table);
    const int position = table.AbsolutePosition();
    table.MoveFirst();
    seek(table, f[keyField], key);
    while (!table.isEOF()) {
        write(f);
        table.MoveNext();
        seek(table, f[keyField], key);
    }
    table.setAbsolutePosition(position);
}

template <class Write> void walkByEntryID(Recordset& table, const QString& key, Write&& write)
{
    walkSeries(table, EntryID, key, std::forward<Write>(write));
}

using Ordinals = decltype(serieFields)::Ordinals;

// Hands the current row to the series step, reporting a failure under the
// caller's procedure name.
void createSerieRecords(Recordset& table, const char* proc)
{
    trappedVoid("PLMADODB", proc, [&] {
        if (g_nextOccurrence)
            g_nextOccurrence(table);
    });
}

} // namespace

void setNextOccurrenceStep(NextOccurrenceStep step)
{
    static const ClearOnReset clear([] { g_nextOccurrence = Allgemein::calcNextOccurrence; });
    g_nextOccurrence = step ? std::move(step) : NextOccurrenceStep(Allgemein::calcNextOccurrence);
}

using rowaccess::set;

void SetSerieMobileFalse(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&](const Ordinals& f) {
        set(table, f[Mobile], false);
        table.UpdateBatch(adodb::adAffectAll);
    });
    table.UpdateBatch(adodb::adAffectAll);
}

void SetSeriePIMFalse(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[PIM], false); });
}

void SetSerieMobilePIMFalse(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&](const Ordinals& f) {
        set(table, f[Mobile], false);
        set(table, f[PIM], false);
    });
}

void SetSeriePIMTrue(Recordset& table, const QString& key)
{
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[PIM], true); });
}

void SetSerieTyp(Recordset& table, const QString& key, QString& kind)
{
    static constexpr SerieField kFlags[] = {MemoStatus,      MeetingStatus,   AnniversaryStatus,
                                            PhoneCallStatus, CelebrateStatus, ValentineStatus};
    walkByEntryID(table, key, [&](const Ordinals& f) {
        set(table, f[Typ], kind);
        for (const SerieField flag : kFlags)
            set(table, f[flag], false);
        // The flag follows the stored kind; any code but "1" to "5" is a Memo.
        const Variant stored = rowaccess::value(table, f[Typ]);
        const QString typ = stored.isNull() ? QString() : stored.toString();
        SerieField flag = MemoStatus;
        if (typ == QLatin1String("1"))
            flag = MeetingStatus;
        else if (typ == QLatin1String("2"))
            flag = AnniversaryStatus;
        else if (typ == QLatin1String("3"))
            flag = PhoneCallStatus;
        else if (typ == QLatin1String("4"))
            flag = CelebrateStatus;
        else if (typ == QLatin1String("5"))
            flag = ValentineStatus;
        set(table, f[flag], true);
    });
}

void SetSerieEntryID(Recordset& table, const QString& key, const QString& newId)
{
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[EntryID], newId); });
}

void SetSerieSubType(Recordset& table, const QString& key, const QString& index)
{
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[SubType], index); });
}

void SetSerieUID(Recordset& table, const QString& key, const QString& uid)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[UID], uid); });
}

void SetSerieMobileID(Recordset& table, const QString& key, const QString& mobileId)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[MobileID], mobileId); });
}

void SetSerieEntryType(Recordset& table, const QString& key, int16_t entryType)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key, [&](const Ordinals& f) { set(table, f[EntryType], entryType); });
}

void SetSerieUIDAndEntryID(Recordset& table, const QString& key, const QString& value, int16_t& byUID)
{
    if (table.isEOF())
        return;
    walkSeries(table, byUID != 0 ? UID : EntryID, key, [&](const Ordinals& f) {
        set(table, f[UID], value);
        const Variant mobile = rowaccess::value(table, f[Mobile]);
        if (!mobile.isNull() && !mobile.toBool())
            set(table, f[EntryID], value);
    });
}

void SetSerieWeekdaymask(Recordset& table, const Variant& key, int16_t& mask)
{
    walkByEntryID(table, key.toString(), [&](const Ordinals& f) { set(table, f[WeekDayMask], mask); });
}

void SetSerieAlarm(Recordset& table, const Variant& key, bool alarm)
{
    if (table.isEOF())
        return;
    walkByEntryID(table, key.toString(), [&](const Ordinals& f) {
        if (alarm) {
            const Variant start = rowaccess::value(table, f[Start]);
            set(table, f[DAlarm], start);
            set(table, f[AAlarm], start);
        } else {
            set(table, f[DAlarm], Variant::fromDate(0));
            set(table, f[AAlarm], Variant::fromDate(0));
        }
        set(table, f[Alarm], alarm);
        set(table, f[DAlarmFlag], alarm);
        set(table, f[AAlarmFlag], alarm);
    });
}

void FindSerieRecord(Recordset& table, const Variant& key)
{
    // The position is kept as a 16-bit value: a row beyond 32767 raises 6.
    const int16_t position = vb::checked16(table.AbsolutePosition());
    table.MoveFirst();
    seek(table, serieFields.in(table)[EntryID], key.toString());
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
    createSerieRecords(table, "vCalCreateMobileSerieRecords");
}

void vCalCreatePIMSerieRecords(Recordset& table)
{
    createSerieRecords(table, "vCalCreatePIMSerieRecords");
}

} // namespace PLMADODB
