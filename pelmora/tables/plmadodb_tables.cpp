// PLMADODB: schemas, start-up set-up, emptying and copying tables.

#include "pelmora/tables/plmadodb.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "platform/msgbox/msgbox.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using adodb::Recordset;

namespace PLMADODB {

namespace {

// One column of a schema, as handed to Fields().Append. The order of the specs in an array becomes
// the order of the columns, and CopyFromRecordset copies by position, so inserting or moving an
// entry changes which values line up between two tables.
struct FieldSpec {
    const char* name;
    int type;
};

constexpr int B = adodb::adBoolean;
constexpr int D = adodb::adDate;
constexpr int S = adodb::adBSTR;
constexpr int I = adodb::adInteger;
constexpr int L = adodb::adBigInt;

// RSCalendar, in schema order (a bound grid shows them as columns 1..63;
// the fields after them, a series' deleted occurrences and what its phone
// text leaves out, are not shown).
constexpr FieldSpec kCalendarFields[] = {
    {"PIM", B}, {"Mobile", B}, {"Alarm", B}, {"StartDate", D}, {"StartTime", S}, {"Typ", S},
    {"Text", S}, {"Serie", S}, {"EndDate", D}, {"EndTime", D}, {"EndDateFlag", B}, {"DTStart", D},
    {"DTStartFlag", B}, {"AAlarm", D}, {"AAlarmFlag", B}, {"AnniversaryStatus", B}, {"DAlarm", D},
    {"DAlarmFlag", B}, {"Description", S}, {"WeekDayMask", L}, {"DayOfMonth", L}, {"EntryID", S},
    {"IsRecurring", B}, {"MeetingStatus", B}, {"MemoStatus", B}, {"ModKey", S}, {"PhoneCallStatus", B},
    {"RecurrenceDuration", L}, {"RecurrenceFrequenz", S}, {"RecurrenceType", S},
    {"RecurrenceIntervall", L}, {"Start", D}, {"DTEnd", D}, {"Summary", S}, {"SubType", I},
    {"IsChanged", B}, {"ChangeString", S}, {"EntryType", I}, {"EntrySource", I}, {"UID", S},
    {"PIMText", S}, {"UTF8Flag", B}, {"Recordset", S}, {"CreationDate", D}, {"TransferMode", I},
    {"EntryPath", S}, {"EntryFile", S}, {"StartAsText", S}, {"PIMNew", B}, {"TransferNew", I},
    {"PIMRecPatt", D}, {"MobileRecPattern", D}, {"oldStartDate", D}, {"noPhonecall", B},
    {"PimRecPattString", S}, {"RecPatternString", S}, {"altesStartDate", D}, {"AllDayEvent", B},
    {"StartEndDiff", L}, {"creafromMob", B}, {"ValidFlag", B}, {"ValentineStatus", B},
    {"CelebrateStatus", B}, {"DeletedOccurrences", S}, {"SeriesNotSaid", S},
};

// RSContacts, in schema order.
constexpr FieldSpec kContactFields[] = {
    {"PIM", B}, {"Mobile", B}, {"LastName", S}, {"FirstName", S}, {"Company", S}, {"Phone", S},
    {"Street", S}, {"ZipCode", S}, {"City", S}, {"Categories", B}, {"PhoneWork", S},
    {"PhoneMobile", S}, {"Fax", S}, {"eMail", S}, {"Country", S}, {"URL", S}, {"IsChanged", B},
    {"ChangeString", S}, {"EntryType", I}, {"MobileID", S}, {"UID", S}, {"UTF8Flag", B},
    {"Recordset", S}, {"TransferMode", I}, {"EntryPath", S}, {"EntryFile", S}, {"CategoriesText", S},
    {"EntryID", S}, {"CreationDate", D}, {"PIMNew", B}, {"TransferNew", I}, {"PIMLastName", S},
    {"PIMFirstName", S}, {"PIMCompany", S}, {"PIMStreet", S}, {"PIMCity", S}, {"PIMZipCode", S},
    {"PIMCountry", S}, {"PIMeMail", S}, {"PIMURL", S}, {"PIMPhone", S}, {"PIMPhoneWork", S},
    {"PIMPhoneMobile", S}, {"PIMFax", S}, {"MobileCategoriesText", S},
};

// A list's fields as a record set of its own, made on first use.
template <const auto& Fields> const Recordset& fieldList()
{
    // The lambda runs once for each field list the template is used with, so calendar and contact
    // fields have a record set each. That record set is never opened here; it only lends its
    // fields.
    static const Recordset& list = []() -> const Recordset& {
        static Recordset made;
        for (const auto& f : Fields)
            made.Fields().Append(QString::fromLatin1(f.name), f.type, 0, adodb::adFldUpdatable);
        return made;
    }();
    return list;
}

// A table without fields copies the list made once (the look-ups make a
// scratch table per entry); any other table gets each field appended.
template <const auto& Fields> void appendAndOpen(Recordset& table)
{
    // The copy needs both conditions. A closed table that already has fields keeps them and gets
    // the schema after them: with two of its own, "PIM" becomes the third column.
    if (table.Fields().Count() == 0 && table.State() == adodb::adStateClosed) {
        table.Fields().AppendAll(fieldList<Fields>().Fields());
    } else {
        for (const auto& f : Fields)
            table.Fields().Append(QString::fromLatin1(f.name), f.type, 0, adodb::adFldUpdatable);
    }
    // The fields have to be in place first: ADO takes the fields of a record set built in memory
    // only while it is closed.
    table.Open();
}

// Not owned, and null until a window or test installs its views, so each use has to check it.
TableViews* g_views = nullptr;

QString text(int id)
{
    return prog().LanguageTexts[id];
}

} // namespace

void setTableViews(TableViews* views)
{
    // Registered once, at the first call. Nothing needs clearing before that, because the pointer
    // starts as null.
    static const ClearOnReset clear([] { g_views = nullptr; });
    // Only the address is kept: the views must live until they are replaced, set to null or
    // dropped by a reset.
    g_views = views;
}

TableViews* tableViews()
{
    return g_views;
}

void InitCalendarRS(Recordset& table)
{
    // A failure is reported under this name and not handed on, so the caller continues with its
    // next step.
    trappedVoid("PLMADODB", "InitCalendarRS", [&] { appendAndOpen<kCalendarFields>(table); });
}

void vCardInitRS(Recordset& table)
{
    trappedVoid("PLMADODB", "vCardInitRS", [&] { appendAndOpen<kContactFields>(table); });
}

bool Test4ADO()
{
    // Filled only in the catch block; the successful path returns from inside the try. Declaring
    // it out here lets the message be shown after the exception has been dealt with.
    vb::Error failure;
    try {
        // Constructing the record set is the whole test, and it is discarded on return. The flag,
        // -1 as Visual Basic's True, is set only once that has succeeded; a failure leaves it as
        // it was.
        auto probe = std::make_unique<Recordset>();
        prog().ADOAvailable = -1;
        return true;
    } catch (...) {
        const vb::Error cause = vb::toError(std::current_exception());
        const QString crlf = QStringLiteral("\r\n");
        // The cause's own number is replaced by -1989, while its description is kept as the first
        // line, followed by two language texts.
        failure = vb::Error(-1989, cause.Description + crlf + text(936) + crlf + text(937),
                            QStringLiteral("Test4ADO"));
    }
    // The failure is shown here, also in silent runs; the error handler is not involved.
    const QString crlf = QStringLiteral("\r\n");
    // The text begins "Number: -1989", then text 480 with the description, then the location. The
    // title is text 938 followed by the error's source.
    msgbox::MsgBox(QStringLiteral("Number: ") + QString::number(failure.Number) + crlf + text(480) +
                       failure.Description + crlf + QStringLiteral("Location: PLMADODB, Test4ADO"),
                   msgbox::vbInformation | msgbox::vbOKOnly, text(938) + failure.Source);
    return false;
}

bool CreateInitAndSetAllRS()
{
    // Any failure trapped here gives false, and record sets assigned before it stay assigned. The
    // two schema set-ups report their own failures, so these do not turn the result into false.
    return trapped("PLMADODB", "CreateInitAndSetAllRS", false, [] {
        if (!Test4ADO())
            return false;
        ProgramState& p = prog();
        // Each run makes new objects instead of emptying the old ones. Whoever still holds an
        // earlier pointer or reference is looking at the old table.
        p.CalendarLogRecordset = std::make_shared<Recordset>();
        p.ContactLogRecordset = std::make_shared<Recordset>();
        p.ErrorLogRecordset = std::make_shared<Recordset>();
        logModul::LogInit(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);

        p.CalendarGridRecordset = std::make_shared<Recordset>();
        p.CalendarWorkRecordset = std::make_shared<Recordset>();
        p.ContactGridRecordset = std::make_shared<Recordset>();
        p.ContactWorkRecordset = std::make_shared<Recordset>();
        p.CalendarPendingRecordset = std::make_shared<Recordset>();
        p.ContactPendingRecordset = std::make_shared<Recordset>();
        if (g_views)
            g_views->clearCellChangeLog();

        // The tables get their fields and are opened before the grids are bound below, so the
        // views receive finished tables.
        InitCalendarRS(*p.CalendarGridRecordset);
        InitCalendarRS(*p.CalendarWorkRecordset);
        vCardInitRS(*p.ContactGridRecordset);
        vCardInitRS(*p.ContactWorkRecordset);
        InitCalendarRS(*p.CalendarPendingRecordset);
        vCardInitRS(*p.ContactPendingRecordset);

        // Without views the start-up still succeeds and just binds nothing. The work and pending
        // tables are not handed to the views.
        if (g_views) {
            g_views->bindEntryGrids(*p.CalendarGridRecordset, *p.ContactGridRecordset);
            g_views->bindLogGrids(*p.CalendarLogRecordset, *p.ContactLogRecordset, *p.ErrorLogRecordset);
        }
        return true;
    });
}

void ClearRecordSet(Recordset& table)
{
    trappedVoid("PLMADODB", "ClearRecordSet", [&] {
        // Every row goes, wherever the table stands: a clear that a walk
        // left past the last row must not keep the rows.
        if (table.RecordCount() > 0)
            table.DeleteAll();
        // Also runs when there was no row to delete, so the batch is committed either way. The
        // fields stay, and the table can be filled again.
        table.UpdateBatch(adodb::adAffectAll);
    });
}

Recordset& existing(const std::shared_ptr<Recordset>& table, const QString& source)
{
    // Turns an unset pointer into a Visual Basic style error naming the source, instead of a null
    // dereference. The reference returned does not keep the table alive; the caller's pointer
    // must.
    if (!table)
        vb::Raise(vb::err::ObjectNotSet, source);
    return *table;
}

bool CopyFromRecordset(Recordset& target, Recordset& source)
{
    return trapped("PLMADODB", "CopyFromRecordset", false, [&] {
        // Field by field in order; a target with more fields than the source
        // gets the ones the source has before the copy fails.
        const int count = target.Fields().Count();
        // The shorter side sets the limit. With 5 target and 3 source fields, 3 are copied, the
        // error is raised, the batch update is skipped and the result is false. With 3 and 5, the
        // 3 are copied and the source's extra fields are ignored without an error.
        const int copied = std::min(count, source.Fields().Count());
        target.copyValuesFrom(source, size_t(copied));
        if (copied < count)
            vb::Raise(vb::err::SubscriptOutOfRange);
        target.UpdateBatch(adodb::adAffectAll);
        return true;
    });
}

bool MoveFromRecordset(Recordset& target, Recordset& source)
{
    // Only the number of fields is compared, not their names or types. Unequal tables take the
    // copying route, which also decides whether the difference is an error.
    if (target.Fields().Count() != source.Fields().Count())
        return CopyFromRecordset(target, source);
    // Reports under the copy's name, so a failure reads the same whichever route was taken.
    return trapped("PLMADODB", "CopyFromRecordset", false, [&] {
        target.moveValuesFrom(source);
        target.UpdateBatch(adodb::adAffectAll);
        return true;
    });
}

} // namespace PLMADODB
