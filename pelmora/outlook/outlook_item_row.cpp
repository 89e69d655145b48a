// Verwaltung: appointments and contacts of the PIM store as table rows.

#include "pelmora/outlook/outlook_item_row.h"

#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/row_writes.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcal_row_writes.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

using adodb::Recordset;
using rowaccess::set;
using vb::Variant;

namespace Verwaltung {

namespace {

// Turns appointments and contacts into table rows, and gives the calendar search the same values
// without a row. InsertEntry and vCardInsertEntry look up the field ordinals, collect their writes
// in a RowWrites and then update the table. kindOf, typText and StartTexts serve both InsertEntry
// and the search functions, so a change in one of them reaches both sides and they keep agreeing.
// A series goes through seriesShape, which reduces the pattern to what a row can say, and
// fillSeries, which writes that straight into the table; InsertEntry therefore flushes its
// collected writes first.
enum CalField {
    CelebrateStatus, ValentineStatus, AnniversaryStatus, PhoneCallStatus, MemoStatus, MeetingStatus, Typ,
    AllDayEvent, Start, DTStart, StartAsText, DTStartFlag, StartDate, StartTime, DTEnd, EndDateFlag, EndDate,
    EndTime, StartEndDiff, AAlarmFlag, AAlarm, Alarm, IsRecurring, PIMRecPatt, PimRecPattString,
    RecurrenceType, Serie, RecurrenceFrequenz, RecurrenceIntervall, WeekDayMask, DayOfMonth, ModKey, Text,
    Description, PIMText, noPhonecall, UID, EntryID, EntryType, PIM, CreationDate, RecurrenceDuration,
    RecPatternString, DeletedOccurrences, SeriesNotSaid, kCalFields
};
// The names stand in the order of CalField, whose values index the ordinals; a field added to one
// must go into the other at the same place, before kCalFields.
const rowaccess::FieldList<kCalFields> calFields{{
    "CelebrateStatus", "ValentineStatus", "AnniversaryStatus", "PhoneCallStatus", "MemoStatus", "MeetingStatus", "Typ",
    "AllDayEvent", "Start", "DTStart", "StartAsText", "DTStartFlag", "StartDate", "StartTime", "DTEnd", "EndDateFlag",
    "EndDate", "EndTime", "StartEndDiff", "AAlarmFlag", "AAlarm", "Alarm", "IsRecurring", "PIMRecPatt",
    "PimRecPattString", "RecurrenceType", "Serie", "RecurrenceFrequenz", "RecurrenceIntervall", "WeekDayMask",
    "DayOfMonth", "ModKey", "Text", "Description", "PIMText", "noPhonecall", "UID", "EntryID", "EntryType", "PIM",
    "CreationDate", "RecurrenceDuration", "RecPatternString", "DeletedOccurrences", "SeriesNotSaid"}};

// UID, EntryID, PIM and EntryType carry a C here because both enums are unscoped in one namespace
// and CalField already has those names. The order must match cardFields below, where the strings
// have no C.
enum CardField {
    LastName, PIMLastName, FirstName, PIMFirstName, CUID, CEntryID, CPIM, CEntryType, Company, PIMCompany, Phone,
    PIMPhone, PhoneWork, PIMPhoneWork, PhoneMobile, PIMPhoneMobile, eMail, PIMeMail, Street, PIMStreet, ZipCode,
    PIMZipCode, City, PIMCity, Country, PIMCountry, Fax, PIMFax, URL, PIMURL, MobileCategoriesText, CategoriesText,
    Categories, kCardFields
};
const rowaccess::FieldList<kCardFields> cardFields{{
    "LastName", "PIMLastName", "FirstName", "PIMFirstName", "UID", "EntryID", "PIM", "EntryType", "Company",
    "PIMCompany", "Phone", "PIMPhone", "PhoneWork", "PIMPhoneWork", "PhoneMobile", "PIMPhoneMobile", "eMail",
    "PIMeMail", "Street", "PIMStreet", "ZipCode", "PIMZipCode", "City", "PIMCity", "Country", "PIMCountry", "Fax",
    "PIMFax", "URL", "PIMURL", "MobileCategoriesText", "CategoriesText", "Categories"}};

QString lt(int id)
{
    return prog().LanguageTexts[id];
}

// A case-sensitive search within the model name, so "K27" also fits a longer name that contains
// it.
bool modelHasAny(std::initializer_list<const char*> models)
{
    const QString& model = prog().MobileModel;
    for (const char* m : models)
        if (model.contains(QLatin1String(m)))
            return true;
    return false;
}

// The kind of an appointment: the status field to set and the Typ.
std::pair<CalField, const char*> kindOf(int32_t meetingStatus, const QString& categories, const QString& subject)
{
    // Tested first, so a meeting stays one whatever its categories are.
    if (meetingStatus == 1 || meetingStatus == 3)
        return {MeetingStatus, "1"};
    // The whole category text is compared, so an appointment with a second category beside this
    // one fits none of the cases and ends as a memo.
    if (categories == lt(525))
        return {AnniversaryStatus, "2"};
    // The subject can overrule the phone call category: where check4PhoneCallChar says yes, the
    // entry is a memo with an empty Typ.
    if (categories == lt(526))
        return vCal::check4PhoneCallChar(subject) ? std::pair{MemoStatus, ""} : std::pair{PhoneCallStatus, "3"};
    if (categories == lt(961))
        return {CelebrateStatus, "4"};
    if (categories == lt(960))
        return {ValentineStatus, "5"};
    return {MemoStatus, ""};
}

// A kind's Typ (kindOf) as text, made once: every appointment's row takes one.
const QString& typText(const char* typ)
{
    static const std::array<QString, 6> texts{QString::fromLatin1(""),  QString::fromLatin1("1"),
                                              QString::fromLatin1("2"), QString::fromLatin1("3"),
                                              QString::fromLatin1("4"), QString::fromLatin1("5")};
    // The digit is the index: "3" gives '3' - '0' = 3 and so the text "3", the empty Typ gives 0.
    // A new Typ in kindOf needs its text at the matching place, and it must stay one digit.
    return texts[typ[0] == '\0' ? 0 : std::size_t(typ[0] - '0')];
}

// Writes directly into the table, not through the caller's RowWrites. SeriesNotSaid is filled for
// each series, with an empty text when nothing is left out.
void fillSeries(const outlook::RecurrencePattern& pattern, Recordset& table, const rowaccess::FieldList<kCalFields>::Ordinals& f)
{
    const oledate::Date patternStart = pattern.PatternStartDate();
    set(table, f[PIMRecPatt], Variant::fromDate(patternStart));
    set(table, f[PimRecPattString], oledate::CStr(patternStart));
    const SeriesShape shape = seriesShape(pattern);
    // What the phone's text leaves out of the series, named when it is
    // written there.
    QStringList unsaid = pattern.partsBeyondPattern();
    if (!shape.unsaid.isEmpty())
        unsaid.prepend(shape.unsaid);
    set(table, f[SeriesNotSaid], unsaid.join(QStringLiteral("; ")));
    // Without a type the row becomes a single entry: this False replaces the True that InsertEntry
    // has flushed just before, and only SeriesNotSaid tells of the series.
    if (shape.type.isEmpty()) {
        set(table, f[RecurrenceType], QString());
        set(table, f[IsRecurring], false);
        return;
    }
    set(table, f[DeletedOccurrences], vCal::deletedOccurrencesText(pattern.DeletedOccurrences()));
    set(table, f[RecurrenceType], shape.type);
    // A daily series every 7 n days is a weekly one the phone writes in days.
    const QString frequency = shape.inDays ? QStringLiteral("D") : shape.type;
    set(table, f[Serie], frequency);
    set(table, f[RecurrenceFrequenz], frequency);
    set(table, f[RecurrenceIntervall], shape.interval);
    // A series counted in days has no weekdays of its own; its mask is 0 and isn't written.
    if (shape.type == u"W" && !shape.inDays)
        set(table, f[WeekDayMask], shape.weekdayMask);
    // The series keeps its end: a number of occurrences, else its last day.
    set(table, f[RecurrenceDuration], int64_t(pattern.Occurrences()));
    // A number of occurrences wins; the end date is written only when there is none and the
    // pattern has an end.
    if (pattern.Occurrences() <= 0 && pattern.PatternEndDate() != 0)
        set(table, f[RecPatternString], oledate::CStr(oledate::DatePart(pattern.PatternEndDate())));
    // Has to come before the monthly case and return: a series by position has dayOfMonth 0, which
    // would otherwise replace the instance. The second Tuesday of the month gives WeekDayMask 4,
    // DayOfMonth 2 and ModKey "P".
    if (shape.instance > 0) {
        // By position: the weekday and its place in the month.
        set(table, f[WeekDayMask], shape.weekdayMask);
        set(table, f[DayOfMonth], shape.instance);
        set(table, f[ModKey], QStringLiteral("P"));
        return;
    }
    // ModKey stays empty for the models named here; the yearly list below has K18 in addition, so
    // the two can't be merged.
    if (shape.type == u"M") {
        set(table, f[DayOfMonth], shape.dayOfMonth);
        set(table, f[ModKey], modelHasAny({"R27", "K27", "T27"}) ? QString() : QStringLiteral("D"));
    }
    if (shape.type == u"Y")
        set(table, f[ModKey], modelHasAny({"K18", "K27", "R27", "T27"}) ? QString() : QStringLiteral("D"));
}

// The text a text property holds, read in place; any other value as
// QVariant::toString gives it, in `scratch`.
inline __attribute__((always_inline)) const QString& textOf(const QVariant& value, QString& scratch)
{
    // The result refers either into `value` or into `scratch`, so it holds only until the value
    // goes away or the same scratch is used again.
    if (value.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(value.constData());
    scratch = value.toString();
    return scratch;
}

bool oneWeekday(int64_t mask)
{
    // mask & (mask - 1) drops the lowest set bit, so nothing is left of a single day: 4 & 3 = 0,
    // but 6 & 5 = 4 for two days. The first test keeps out 0, which would pass as well.
    return mask > 0 && mask < 128 && (mask & (mask - 1)) == 0;
}

} // namespace

// Where no type is set the caller has to treat the series as not sayable; `unsaid` may be empty
// even then, as for an unknown recurrence type.
SeriesShape seriesShape(const outlook::RecurrencePattern& pattern)
{
    SeriesShape shape;
    // At least 1, also because 0 % 7 is 0 and a daily pattern with interval 0 would pass as one of
    // whole weeks.
    shape.interval = std::max<int64_t>(pattern.Interval(), 1);
    switch (pattern.RecurrenceType()) {
    case outlook::olRecursDaily: {
        const int64_t mask = pattern.DayOfWeekMask() & 0x7F;
        // No day set and all seven set both mean plain daily; anything between is a choice of
        // weekdays.
        if (mask != 0 && mask != 0x7F) {
            // Every day that is one of these weekdays: weekly on them.
            if (shape.interval == 1) {
                // Monday to Friday every day has the mask 2 + 4 + 8 + 16 + 32 = 62 and becomes
                // weekly with that mask and interval 1.
                shape.type = QStringLiteral("W");
                shape.weekdayMask = mask;
            } else {
                shape.unsaid = QStringLiteral("a rule of some weekdays every %1 days").arg(shape.interval);
            }
            break;
        }
        // The interval stays in days: 14 gives type "W" with inDays and interval 14, while 10
        // gives "D" with interval 10.
        shape.inDays = shape.interval % 7 == 0;
        shape.type = shape.inDays ? QStringLiteral("W") : QStringLiteral("D");
        break;
    }
    case outlook::olRecursWeekly:
        shape.type = QStringLiteral("W");
        shape.weekdayMask = pattern.DayOfWeekMask();
        break;
    case outlook::olRecursMonthly:
        shape.type = QStringLiteral("M");
        // A pattern without a day of the month falls on the day its series starts.
        shape.dayOfMonth = pattern.DayOfMonth() > 0 ? pattern.DayOfMonth() : oledate::Day(pattern.PatternStartDate());
        break;
    case outlook::olRecursMonthNth:
    case outlook::olRecursYearNth: {
        const bool yearly = pattern.RecurrenceType() == outlook::olRecursYearNth;
        const int64_t mask = pattern.DayOfWeekMask() & 0x7F;
        // A row has one weekday and one instance, so a mask of none or of several days can't be
        // held.
        if (!oneWeekday(mask)) {
            // A MonthOfYear of 0 counts as the start's month; the row has no month field, so
            // another month would be lost.
            shape.unsaid = QStringLiteral("a rule of the n-th of several weekdays");
        } else if (yearly && pattern.MonthOfYear() > 0
                   && pattern.MonthOfYear() != oledate::Month(pattern.PatternStartDate())) {
            shape.unsaid = QStringLiteral("a yearly rule in another month than the series' first");
        } else {
            shape.type = yearly ? QStringLiteral("Y") : QStringLiteral("M");
            shape.weekdayMask = mask;
            // Kept within 1 to 5; being above 0 is what tells fillSeries that the series goes by
            // position.
            shape.instance = std::clamp(pattern.Instance(), 1, 5);
        }
        break;
    }
    case outlook::olRecursYearly:
        shape.type = QStringLiteral("Y");
        break;
    default:
        // Neither type nor reason is set, so the interval goes back to its default too.
        shape.interval = 1;
        break;
    }
    return shape;
}

// The inverse of the alarm date in InsertEntry: a lead of 15 is stored as start - 15/1440 and
// comes back as 15. An alarm at the start itself gives 0, which is a lead and not the same as
// none.
std::optional<int32_t> reminderLead(double start, double alarm)
{
    if (alarm == 0 || alarm > start)
        return std::nullopt;
    // Dates count in days, so 1440 turns the difference into minutes; rounding takes away the
    // small error of the fraction, without which the cast could give 14 for 15.
    const double minutes = std::round((start - alarm) * 1440.0);
    // Also keeps the cast below within the range of int32_t.
    if (minutes > 1e6)
        return std::nullopt;
    return static_cast<int32_t>(minutes);
}

const QString& StartTexts::of(double start)
{
    // An unset m_start differs from any number, so the first call makes the text.
    if (m_start != start) {
        // The text comes before its key: if CStr throws, the old start still stands beside the old
        // text.
        m_text = oledate::CStr(start);
        m_start = start;
    }
    return m_text;
}

// Start and format are both the key, so a changed time format makes a new text. The reference is
// to the kept member, which a call with another start or format overwrites.
const QString& StartTexts::timeOf(double start, const QString& format)
{
    if (m_timeStart != start || m_timeFormat != format) {
        m_time = oledate::Format(oledate::TimePart(start), format);
        m_timeStart = start;
        m_timeFormat = format;
    }
    return m_time;
}

// Key and kind must come out as InsertEntry and fillSeries would write them, or the search misses
// rows that exist.
CalendarSought calendarSought(outlook::AppointmentItem& item, StartTexts& startTexts)
{
    CalendarSought sought;
    sought.text = item.Subject();
    sought.typ = typText(kindOf(item.MeetingStatus(), item.Categories(), sought.text).second);
    // A series the phone has no word for is searched as a single entry.
    if (item.IsRecurring()) {
        const auto pattern = item.GetRecurrencePattern();
        sought.series = !seriesShape(*pattern).type.isEmpty();
        // A series is sought by the start of its pattern, the value fillSeries writes as
        // PimRecPattString, and not by the item's own start.
        if (sought.series)
            sought.key = startTexts.of(pattern->PatternStartDate());
    }
    if (!sought.series)
        sought.key = startTexts.of(item.Start());
    return sought;
}

std::optional<CalendarSingle> calendarSingle(outlook::AppointmentItem& item, StartTexts& startTexts)
{
    // This goes by the store's flag alone, so a series that calendarSought treats as a single
    // entry gives none here too.
    if (item.IsRecurring())
        return std::nullopt;
    CalendarSingle entry;
    entry.text = item.Subject();
    entry.typ = typText(kindOf(item.MeetingStatus(), item.Categories(), entry.text).second);
    const oledate::Date start = item.Start();
    entry.startText = startTexts.of(start);
    entry.startTime = startTexts.timeOf(start, prog().TimeFormatName);
    entry.id = item.EntryID();
    return entry;
}

// Returns True only after Update; the caller has to place the table on the row to fill beforehand.
bool InsertEntry(outlook::AppointmentItem& item, Recordset& table, StartTexts* startTexts)
{
    return trapped("Verwaltung", "InsertEntry", false, [&] {
        const auto f = calFields.in(table);
        vCal::RowWrites<kCalFields> w(table);
        try {
            // Cleared before the flag of the kind is set; the other way round would wipe a flag
            // just written.
            for (CalField k : {CelebrateStatus, ValentineStatus, AnniversaryStatus, PhoneCallStatus, MemoStatus})
                w.put(f[k], false);
            const QString subject = item.Subject();
            const auto [status, typ] = kindOf(item.MeetingStatus(), item.Categories(), subject);
            w.put(f[status], true);
            w.put(f[Typ], typText(typ));

            w.put(f[AllDayEvent], item.AllDayEvent());
            const oledate::Date start = item.Start();
            w.put(f[Start], Variant::fromDate(start));
            w.put(f[DTStart], Variant::fromDate(start));
            w.put(f[StartAsText], startTexts ? startTexts->of(start) : oledate::CStr(start));
            w.put(f[DTStartFlag], true);
            const oledate::Date startDate = oledate::DatePart(start);
            w.put(f[StartDate], Variant::fromDate(startDate));
            const QString& timeFormat = prog().TimeFormatName;
            // Both ways give the same text, since timeOf formats the same time part; the cache
            // only saves the work.
            w.put(f[StartTime], startTexts ? startTexts->timeOf(start, timeFormat)
                                           : oledate::Format(oledate::TimePart(start), timeFormat));
            const oledate::Date end = item.End();
            w.put(f[DTEnd], Variant::fromDate(end));
            w.put(f[EndDateFlag], true);
            const oledate::Date endDate = oledate::DatePart(end);
            w.put(f[EndDate], Variant::fromDate(endDate));
            w.put(f[EndTime], Variant::fromDate(oledate::TimePart(end)));
            // Counts calendar days between the date parts, not full 24 hours: 23:00 to 01:00 the
            // next day gives 1.
            w.put(f[StartEndDiff], oledate::DateDiff(QStringLiteral("d"), startDate, endDate));

            if (item.ReminderSet()) {
                // The alarm keeps the reminder's lead, so that a write brings
                // the same lead back.
                const int32_t lead = std::max(item.ReminderMinutesBeforeStart(), 0);
                w.put(f[AAlarmFlag], true);
                w.put(f[AAlarm], Variant::fromDate(start - lead / 1440.0));
                w.put(f[Alarm], true);
            }

            const bool recurring = item.IsRecurring();
            w.put(f[IsRecurring], recurring);
            if (recurring) {
                // fillSeries writes past `w`. Without this flush the IsRecurring collected above
                // would reach the row after it and undo the False set for a series that can't be
                // said.
                w.flush();
                fillSeries(*item.GetRecurrencePattern(), table, f);
            }

            w.put(f[Text], subject);
            w.put(f[Description], subject);
            w.put(f[PIMText], subject);
            w.put(f[noPhonecall], vCal::check4PhoneCallChar(subject));
            const QString id = item.EntryID();
            w.put(f[UID], id);
            w.put(f[EntryID], id);
            w.put(f[Start], Variant::fromDate(start));
            w.put(f[EntryType], int32_t(1));
            w.put(f[PIM], true);
            w.put(f[CreationDate], Variant::fromDate(item.CreationTime()));
            w.flush();
        } catch (...) {
            // What came before the failure is in the row, as field by field.
            w.flush();
            // Passed on so that `trapped` reports it and False is returned; Update is not reached.
            throw;
        }
        table.Update();
        return true;
    });
}

// Address and fax come from one side, business or home, chosen by the company; the phone numbers
// have a field each and don't depend on it.
bool vCardInsertEntry(outlook::ContactItem& item, Recordset& table)
{
    return trapped("Verwaltung", "vCardInsertEntry", false, [&] {
        const auto f = cardFields.in(table);
        // The values go into the row in one run of writes, in this order,
        // each made in its place.
        rowaccess::RowWrites<kCardFields> run(table);
        // Each value in the form the store gives back what was written to it,
        // read in place where it is already in that form.
        using Kept = Allgemein::CardField;
        using P = outlook::Prop;
        QString scratch;
        // A second buffer, because the text handed to vCardStoredText may itself lie in `scratch`
        // and must stay whole while the stored form is made.
        QString storedScratch;
        // The item's values read in one pass: most of them are read here.
        std::array<const QVariant*, outlook::PropCount> values;
        // The array starts without values, so this has to fill it before value() follows any of
        // its pointers.
        item.getEvery(values);
        const auto value = [&](P p) __attribute__((always_inline)) -> const QVariant& {
            return *values[static_cast<size_t>(p)];
        };
        // Inline: twelve of the row's values come through it.
        auto kept = [&](Kept field, P p) __attribute__((always_inline)) -> const QString& {
            return Allgemein::vCardStoredText(field, textOf(value(p), scratch), storedScratch);
        };
        // Inline: a row puts most of its values through it.
        auto both = [&](CardField field, CardField copy, const QString& value) __attribute__((always_inline)) {
            run.put(f[field], value);
            run.put(f[copy], value);
        };
        both(LastName, PIMLastName, kept(Kept::LastName, P::LastName));
        both(FirstName, PIMFirstName, kept(Kept::FirstName, P::FirstName));
        both(CUID, CEntryID, textOf(value(P::EntryID), scratch));
        run.put(f[CPIM], true);
        // Reads the type the row had before this run: 2 becomes 3, any other value becomes 1.
        run.put(f[CEntryType], int32_t(rowaccess::number(table, f[CEntryType]) == 2 ? 3 : 1));
        const QString& company = kept(Kept::Company, P::CompanyName);
        // Taken at once as a bool, since the text behind `company` may be gone after the next
        // kept(). It goes by the stored form of the name, not by the item's raw text.
        const bool business = !company.isEmpty();
        both(Company, PIMCompany, company);
        both(Phone, PIMPhone, kept(Kept::Phone, P::HomeTelephoneNumber));
        both(PhoneWork, PIMPhoneWork, kept(Kept::PhoneWork, P::BusinessTelephoneNumber));
        both(PhoneMobile, PIMPhoneMobile, kept(Kept::PhoneMobile, P::MobileTelephoneNumber));
        both(eMail, PIMeMail, kept(Kept::EMail, P::Email1Address));
        both(Street, PIMStreet, kept(Kept::Street, business ? P::BusinessAddressStreet : P::HomeAddressStreet));
        both(ZipCode, PIMZipCode,
             kept(Kept::ZipCode, business ? P::BusinessAddressPostalCode : P::HomeAddressPostalCode));
        both(City, PIMCity, kept(Kept::City, business ? P::BusinessAddressCity : P::HomeAddressCity));
        both(Country, PIMCountry, kept(Kept::Country, business ? P::BusinessAddressCountry : P::HomeAddressCountry));
        both(Fax, PIMFax, kept(Kept::Fax, business ? P::BusinessFaxNumber : P::HomeFaxNumber));
        // The page doesn't go through `both`: URL gets the stored form and PIMURL the item's own
        // text, so the two can differ.
        const QString& page = textOf(value(P::BusinessHomePage), scratch);
        run.put(f[URL], Allgemein::vCardStoredText(Kept::URL, page, storedScratch));
        run.put(f[PIMURL], page);
        static const QString vip = QStringLiteral("VIP");
        run.put(f[MobileCategoriesText], vip);
        const QString& categories = textOf(value(P::Categories), scratch);
        run.put(f[CategoriesText], categories);
        // A plain search in the text, case-sensitive: "Friends, VIP" sets the flag, and so does a
        // longer category that contains VIP.
        run.put(f[Categories], categories.contains(vip));
        run.flushAndUpdate();
        return true;
    });
}

} // namespace Verwaltung
