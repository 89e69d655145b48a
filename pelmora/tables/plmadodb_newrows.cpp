// PLMADODB: new calendar and contact rows with their defaults.

#include "pelmora/tables/plmadodb.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"

#include <algorithm>
#include <array>
#include <cstddef>

using adodb::Recordset;
using vb::Variant;

namespace PLMADODB {

namespace {

const Variant kFalse(false);
const Variant kEmptyText{QString()};
const Variant kDateZero = Variant::fromDate(0);

struct Default {
    const char* field;
    Variant value;
};

// Values written to a row field by field, in order, by the fields' ordinals
// in the table's layout.
template <std::size_t N> class RowDefaults {
public:
    explicit RowDefaults(const std::array<Default, N>& defaults) : m_fields(names(defaults))
    {
        for (std::size_t i = 0; i < N; ++i)
            m_values[i] = defaults[i].value;
    }

    void writeTo(Recordset& table) const
    {
        const auto f = m_fields.in(table);
        table.setValues(f.data(), m_values.data(), N);
    }

    // A new row of the table holding these values.
    void addRowTo(Recordset& table) const
    {
        const auto f = m_fields.in(table);
        table.AddNewPreset(this, f.data(), m_values.data(), N);
    }

    // Whether the table has every field named.
    bool fits(const Recordset& table) const
    {
        const auto f = m_fields.in(table);
        return std::all_of(f.begin(), f.end(), [](int ordinal) { return ordinal >= 0; });
    }

private:
    static std::array<const char*, N> names(const std::array<Default, N>& defaults)
    {
        std::array<const char*, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = defaults[i].field;
        return out;
    }

    std::array<Variant, N> m_values;
    rowaccess::FieldList<N> m_fields;
};

// The defaults of `first`, then those of `then`: a field named in both takes
// its later value, as when the two are written one after the other.
template <std::size_t N, std::size_t M>
std::array<Default, N + M> joined(const std::array<Default, N>& first, const std::array<Default, M>& then)
{
    std::array<Default, N + M> all;
    std::copy(first.begin(), first.end(), all.begin());
    std::copy(then.begin(), then.end(), all.begin() + N);
    return all;
}

// The empty text leaves the numeric fields without a number (Null). A
// series' deleted occurrences stay: a series whose fields the editor sets
// anew keeps them.
const auto kNoRecurrenceDefaults(std::to_array<Default>({
    {"IsRecurring", kFalse},
    {"RecurrenceDuration", kEmptyText},
    {"RecurrenceFrequenz", kEmptyText},
    {"RecurrenceType", kEmptyText},
    {"Serie", kEmptyText},
    {"RecurrenceIntervall", kEmptyText},
    {"ModKey", kEmptyText},
    {"WeekDayMask", kEmptyText},
    {"DayOfMonth", kEmptyText},
    {"SeriesNotSaid", kEmptyText},
}));
const RowDefaults kNoRecurrence(kNoRecurrenceDefaults);

// In the order the defaults are written; `Alarm`, `CreationDate`,
// `StartAsText` and `TransferNew` are left without a value.
const auto kNewCalendarDefaults(std::to_array<Default>({
    {"Mobile", kFalse},           {"PIM", kFalse},
    {"AAlarm", kDateZero},        {"AAlarmFlag", kFalse},
    {"AnniversaryStatus", kFalse}, {"DAlarm", kDateZero},
    {"DAlarmFlag", kFalse},       {"Description", kEmptyText},
    {"DTStart", kDateZero},       {"DTStartFlag", kFalse},
    {"Typ", kEmptyText},          {"EntryID", Variant(QStringLiteral("-1"))},
    {"MeetingStatus", kFalse},    {"MemoStatus", kFalse},
    {"PhoneCallStatus", kFalse},  {"Start", kDateZero},
    {"DTEnd", kDateZero},         {"Summary", kEmptyText},
    {"SubType", Variant(-1)},     {"Text", kEmptyText},
    {"StartDate", kDateZero},     {"IsRecurring", kFalse},
    {"WeekDayMask", Variant(0)},  {"StartTime", Variant(0)},
    {"EndDate", kDateZero},       {"EndDateFlag", kFalse},
    {"EndTime", kDateZero},       {"EntryType", Variant(0)},
    {"IsChanged", kFalse},        {"EntrySource", Variant(0)},
    {"ChangeString", kEmptyText}, {"UID", kEmptyText},
    {"PIMText", kEmptyText},      {"Recordset", Variant(QStringLiteral("RSCalendar"))},
    {"TransferMode", Variant(1)}, {"EntryPath", kEmptyText},
    {"EntryFile", kEmptyText},    {"PIMNew", kFalse},
    {"PIMRecPatt", kDateZero},    {"MobileRecPattern", kDateZero},
    {"oldStartDate", kDateZero},  {"noPhonecall", kFalse},
    {"PimRecPattString", kEmptyText}, {"RecPatternString", kEmptyText},
    {"altesStartDate", kDateZero}, {"UTF8Flag", kFalse},
    {"StartEndDiff", Variant(0)}, {"AllDayEvent", kFalse},
    {"creafromMob", kFalse},      {"ValidFlag", Variant(true)},
    {"ValentineStatus", kFalse},  {"CelebrateStatus", kFalse},
}));
const RowDefaults kNewCalendarRow(kNewCalendarDefaults);
// A new calendar row as the defaults and then the cleared series make it,
// in one write.
const RowDefaults kNewCalendarRowCleared(joined(kNewCalendarDefaults, kNoRecurrenceDefaults));

// `EntryID`, `CreationDate` and `TransferNew` are left without a value.
const RowDefaults kNewContactRow(std::to_array<Default>({
    {"PIM", kFalse},
    {"Mobile", kFalse},
    {"LastName", kEmptyText},
    {"FirstName", kEmptyText},
    {"Company", kEmptyText},
    {"Phone", kEmptyText},
    {"PhoneWork", kEmptyText},
    {"PhoneMobile", kEmptyText},
    {"Fax", kEmptyText},
    {"eMail", kEmptyText},
    {"Street", kEmptyText},
    {"ZipCode", kEmptyText},
    {"City", kEmptyText},
    {"Country", kEmptyText},
    {"URL", kEmptyText},
    {"Categories", kFalse},
    {"IsChanged", kFalse},
    {"ChangeString", kEmptyText},
    {"EntryType", Variant(0)},
    {"MobileID", kEmptyText},
    {"UID", kEmptyText},
    {"UTF8Flag", kFalse},
    {"Recordset", Variant(QStringLiteral("RSContacts"))},
    {"TransferMode", Variant(1)},
    {"EntryPath", kEmptyText},
    {"EntryFile", kEmptyText},
    {"CategoriesText", kEmptyText},
    {"PIMNew", kFalse},
    {"PIMLastName", kEmptyText},
    {"PIMFirstName", kEmptyText},
    {"PIMCompany", kEmptyText},
    {"PIMStreet", kEmptyText},
    {"PIMCity", kEmptyText},
    {"PIMZipCode", kEmptyText},
    {"PIMCountry", kEmptyText},
    {"PIMPhone", kEmptyText},
    {"PIMPhoneWork", kEmptyText},
    {"PIMPhoneMobile", kEmptyText},
    {"PIMFax", kEmptyText},
    {"PIMeMail", kEmptyText},
    {"PIMURL", kEmptyText},
    {"MobileCategoriesText", kEmptyText},
}));

// Whether a copy from `source` covers every field of `table`: it then
// overwrites all the defaults, and a bare new row takes it.
bool copyCoversRow(const Recordset& source, const Recordset& table)
{
    return source.Fields().Count() >= table.Fields().Count();
}

} // namespace

void vCalClearRecurrance(Recordset& table)
{
    trappedVoid("PLMADODB", "vCalClearRecurrance", [&] { kNoRecurrence.writeTo(table); });
}

bool vCalAddNewRecord(Recordset& table)
{
    // A table with every field takes the row in one write; in any other the
    // series' reset reports its own failure, and the row stands all the same.
    if (kNewCalendarRowCleared.fits(table))
        return trappedVoid("PLMADODB", "vCalCreateNewRecord", [&] { kNewCalendarRowCleared.addRowTo(table); });
    const bool defaultsWritten = trappedVoid("PLMADODB", "vCalCreateNewRecord", [&] {
        kNewCalendarRow.addRowTo(table);
    });
    if (!defaultsWritten)
        return false;
    // The reset reports its own failure; the row stands all the same.
    vCalClearRecurrance(table);
    return true;
}

void vCalCreateNewRecord(Recordset& table)
{
    if (vCalAddNewRecord(table))
        trappedVoid("PLMADODB", "vCalCreateNewRecord", [&] { table.Update(); });
}

void vCalCreateNewRecord(Recordset& table, Recordset& source)
{
    // A copy that covers the row commits it itself.
    if (!copyCoversRow(source, table)) {
        vCalCreateNewRecord(table);
        return;
    }
    trappedVoid("PLMADODB", "vCalCreateNewRecord", [&] { table.AddNew(); });
}

void vCardCreateNewRecord(Recordset& table)
{
    // The row stays uncommitted for the caller.
    trappedVoid("PLMADODB", "vCardCreateNewRecord", [&] {
        kNewContactRow.addRowTo(table);
    });
}

void vCardCreateNewRecord(Recordset& table, Recordset& source)
{
    trappedVoid("PLMADODB", "vCardCreateNewRecord", [&] {
        if (copyCoversRow(source, table))
            table.AddNew();
        else
            kNewContactRow.addRowTo(table);
    });
}

} // namespace PLMADODB
