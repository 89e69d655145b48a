// PLMADODB: new calendar and contact rows with their defaults.

#include "pelmora/tables/plmadodb.h"

#include "pelmora/foundation/errorscode.h"

#include <utility>

using adodb::Recordset;
using vb::Variant;

namespace PLMADODB {

namespace {

void put(Recordset& table, const char* field, const Variant& value)
{
    table.Fields(QString::fromLatin1(field)).setValue(value);
}

const Variant kFalse(false);
const Variant kEmptyText{QString()};
const Variant kDateZero = Variant::fromDate(0);

} // namespace

void vCalClearRecurrance(Recordset& table)
{
    trappedVoid("PLMADODB", "vCalClearRecurrance", [&] {
        put(table, "IsRecurring", kFalse);
        // The empty text leaves the numeric fields without a number (Null).
        for (const char* field : {"RecurrenceDuration", "RecurrenceFrequenz", "RecurrenceType", "Serie",
                                  "RecurrenceIntervall", "ModKey", "WeekDayMask", "DayOfMonth"})
            put(table, field, kEmptyText);
    });
}

void vCalCreateNewRecord(Recordset& table)
{
    const bool defaultsWritten = trappedVoid("PLMADODB", "vCalCreateNewRecord", [&] {
        table.AddNew();
        // In the order the defaults are written; `Alarm`, `CreationDate`,
        // `StartAsText` and `TransferNew` are left without a value.
        const std::pair<const char*, Variant> defaults[] = {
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
        };
        for (const auto& [field, value] : defaults)
            put(table, field, value);
    });
    if (!defaultsWritten)
        return;
    // The reset reports its own failure; the row is committed all the same.
    vCalClearRecurrance(table);
    trappedVoid("PLMADODB", "vCalCreateNewRecord", [&] { table.Update(); });
}

void vCardCreateNewRecord(Recordset& table)
{
    trappedVoid("PLMADODB", "vCardCreateNewRecord", [&] {
        table.AddNew();
        // `EntryID`, `CreationDate` and `TransferNew` are left without a value;
        // the row stays uncommitted for the caller.
        put(table, "PIM", kFalse);
        put(table, "Mobile", kFalse);
        for (const char* field : {"LastName", "FirstName", "Company", "Phone", "PhoneWork", "PhoneMobile",
                                  "Fax", "eMail", "Street", "ZipCode", "City", "Country", "URL"})
            put(table, field, kEmptyText);
        put(table, "Categories", kFalse);
        put(table, "IsChanged", kFalse);
        put(table, "ChangeString", kEmptyText);
        put(table, "EntryType", Variant(0));
        put(table, "MobileID", kEmptyText);
        put(table, "UID", kEmptyText);
        put(table, "UTF8Flag", kFalse);
        put(table, "Recordset", Variant(QStringLiteral("RSContacts")));
        put(table, "TransferMode", Variant(1));
        for (const char* field : {"EntryPath", "EntryFile", "CategoriesText"})
            put(table, field, kEmptyText);
        put(table, "PIMNew", kFalse);
        for (const char* field : {"PIMLastName", "PIMFirstName", "PIMCompany", "PIMStreet", "PIMCity",
                                  "PIMZipCode", "PIMCountry", "PIMPhone", "PIMPhoneWork", "PIMPhoneMobile",
                                  "PIMFax", "PIMeMail", "PIMURL", "MobileCategoriesText"})
            put(table, field, kEmptyText);
    });
}

} // namespace PLMADODB
