/*
 * Defines the calendar, contact and error log tables and adds their rows. LogInit() has to define
 * and open the tables before rows can go in. LogEntryTransfer() writes one row for each entry
 * transferred, updates the caller's counters and time texts, and may show a box; its own failures
 * go to the error routine. LogErrorRecord() is called by that error routine, so it swallows its
 * failures instead of reporting them. Both refresh the grids through the views pointer when one is
 * set.
 */
#include "pelmora/foundation/logmodul.h"

#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"

#include <QStringList>

#include <array>
#include <iterator>
#include <memory>

namespace logModul {

namespace {

// Borrowed and not deleted here. It is null while no views are set, so both rebinding calls test
// it first.
LogViews* g_views = nullptr;

struct LogField {
    const char* name;
    int type;
    int definedSize;
    int attributes;
};

constexpr int T = adodb::adBSTR;
constexpr int D = adodb::adDate;
constexpr int Upd = adodb::adFldUpdatable;
constexpr int MayBeNull = adodb::adFldMayBeNull;
constexpr int Unspecified = adodb::adFldUnspecified;

// ErrorDesc is declared 4 wide; the table never cuts a text to its size.
constexpr LogField kCalendarLog[] = {
    {"Transfer", T, 0, Upd},   {"Action", T, 0, Upd},     {"SynchDate", D, 0, MayBeNull},
    {"Date", D, 0, MayBeNull}, {"Time", D, 0, MayBeNull}, {"Text", T, 0, Upd},
    {"Typ", T, 0, Upd},        {"Error", T, 0, Upd},      {"ErrorDesc", T, 4, Unspecified},
};
constexpr LogField kContactLog[] = {
    {"Transfer", T, 0, Upd}, {"Action", T, 0, Upd}, {"Date", D, 0, MayBeNull},        {"Name", T, 0, Upd},
    {"Phone", T, 0, Upd},    {"Error", T, 0, Upd},  {"ErrorDesc", T, 4, Unspecified},
};
constexpr LogField kErrorLog[] = {
    {"Date", D, 0, MayBeNull}, {"ErrorNum", T, 0, Upd}, {"ErrorDesc", T, 0, Upd},
    {"Modul", T, 0, Upd},      {"Proc", T, 0, Upd},
};

// The fields are appended before Open, because a recordset built in memory takes no new fields
// once it is open. The order of the definitions becomes the order of the columns.
template <size_t N> void appendAndOpen(adodb::Recordset& table, const LogField (&fields)[N])
{
    for (const auto& f : fields)
        table.Fields().Append(QString::fromLatin1(f.name), f.type, f.definedSize, f.attributes);
    table.Open();
}

// Keeps the order of the definitions, which lets the enums below serve as indexes into the result.
template <size_t N> std::array<const char*, N> namesOf(const LogField (&fields)[N])
{
    std::array<const char*, N> names{};
    for (size_t i = 0; i < N; ++i)
        names[i] = fields[i].name;
    return names;
}

// The log fields by their ordinals (in the order of the definitions above),
// and the entry fields a transfer reads.
enum CalendarLogField { CTransfer, CAction, CSynchDate, CDate, CTime, CText, CTyp, CError, CErrorDesc };
// The names come from the table's own definition, but the enum is written by hand. A field added
// to kCalendarLog needs its enumerator at the same place, or values land in the wrong columns.
const rowaccess::FieldList<std::size(kCalendarLog)> calendarLogFields{namesOf(kCalendarLog)};
enum ContactLogField { KTransfer, KAction, KDate, KName, KPhone, KError, KErrorDesc };
const rowaccess::FieldList<std::size(kContactLog)> contactLogFields{namesOf(kContactLog)};
enum ErrorLogField { EDate, EErrorNum, EErrorDesc, EModul, EProc };
const rowaccess::FieldList<std::size(kErrorLog)> errorLogFields{namesOf(kErrorLog)};
// The enumerators follow the order of the names below, and the last one is their count, so a new
// field goes before it in both lists.
enum EntryField { Text, Typ, StartDate, StartTime, Company, PhoneWork, Phone, LastName, PhoneMobile, kEntryFields };
const rowaccess::FieldList<kEntryFields> entryFields{
    {"Text", "Typ", "StartDate", "StartTime", "Company", "PhoneWork", "Phone", "LastName", "PhoneMobile"}};

using rowaccess::set;
using rowaccess::text;

// The name of an entry kind. Kinds "4" and "5" carry the names the calendar
// grid shows for them.
QString kindName(const QString& typ)
{
    const LanguageTextTable& t = prog().LanguageTexts;
    // A missing kind has a text of its own, while a kind not listed here gives an empty name.
    if (typ.isEmpty())
        return t[761];
    if (typ == QLatin1String("1"))
        return t[812];
    if (typ == QLatin1String("2"))
        return t[525];
    if (typ == QLatin1String("3"))
        return t[526];
    if (typ == QLatin1String("4"))
        return t[961];
    if (typ == QLatin1String("5"))
        return t[960];
    return {};
}

// A new row in a log table of the run (91 when the table was never made).
adodb::Recordset& newLogRow(const std::shared_ptr<adodb::Recordset>& log)
{
    // Raising here ends the transfer row in LogEntryTransfer()'s trap, before the error count, the
    // pending flag and the time texts are touched.
    if (!log)
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("logModul"));
    log->AddNew();
    return *log;
}

// Works in a fixed order: read the entry, add the log row, note the outcome, update the times,
// refresh the grids and only then show a box. By the time the user sees the box, the row is
// written and the counters are right.
void writeTransferRow(adodb::Recordset& table, const vb::Error& error, int16_t& LogPendingFlag,
                      int32_t& TransferErrorCount, QString& TransferDateText, QString& TransferStartText,
                      QString& TransferEndText, const QString& action, const QString& transfer,
                      const QString& modul, const QString& proc)
{
    ProgramState& p = prog();
    const int32_t number = error.Number;
    // Taken once, so that the row and the time texts below carry the same moment.
    const oledate::Date now = oledate::Now();

    adodb::Recordset* logTable = nullptr;
    // The kind of entry is told by the table's layout: a fourth field (index 3) named StartDate,
    // in upper or lower case, means calendar. Moving that column would send calendar entries to
    // the contact log.
    const bool calendar =
        table.Fields().Count() > 3 &&
        table.Fields(3).Name().compare(QLatin1String("StartDate"), Qt::CaseInsensitive) == 0;
    const auto e = entryFields.in(table);
    int errorField = 0;
    int errorDescField = 0;
    // All entry values are read before newLogRow() is called, in both branches, so an entry that
    // cannot be read leaves no half-filled row behind.
    if (calendar) {
        const QString entryText = text(table, e[Text]);
        const QString kind = kindName(text(table, e[Typ]));
        // Held as a variant because it may be null; a null date is logged as 0.0 without being
        // converted.
        const vb::Variant startDate = rowaccess::value(table, e[StartDate]);
        QString startTime = text(table, e[StartTime]);
        // Stays 0 if the call below writes no time, and is then logged as such.
        oledate::Date time = 0;
        Allgemein::CreateTimeFromString(startTime, time);
        logTable = &newLogRow(p.CalendarLogRecordset);
        const auto f = calendarLogFields.in(*logTable);
        set(*logTable, f[CTransfer], transfer);
        set(*logTable, f[CAction], action);
        set(*logTable, f[CSynchDate], vb::Variant::fromDate(now));
        set(*logTable, f[CDate], vb::Variant::fromDate(startDate.isNull() ? 0.0 : startDate.toDate()));
        set(*logTable, f[CTime], vb::Variant::fromDate(time));
        set(*logTable, f[CText], entryText);
        set(*logTable, f[CTyp], kind);
        errorField = f[CError];
        errorDescField = f[CErrorDesc];
    } else {
        // With a company the work number comes first, otherwise the plain one. If a contact has a
        // company but neither of these numbers, the loop below reaches PhoneMobile. A field the
        // table lacks has a negative index and is passed over there.
        const int phoneField = text(table, e[Company]).size() > 0 ? e[PhoneWork] : e[Phone];
        QString phone = text(table, phoneField);
        // Where that number is empty, the one the contacts' grid shows in
        // its phone column: most contacts from a phone carry no other.
        for (const int other : {e[Phone], e[PhoneWork], e[PhoneMobile]})
            if (phone.isEmpty() && other >= 0)
                phone = text(table, other);
        const QString name = text(table, e[LastName]);
        logTable = &newLogRow(p.ContactLogRecordset);
        const auto f = contactLogFields.in(*logTable);
        set(*logTable, f[KTransfer], transfer);
        set(*logTable, f[KAction], action);
        set(*logTable, f[KDate], vb::Variant::fromDate(now));
        set(*logTable, f[KName], name);
        set(*logTable, f[KPhone], phone);
        errorField = f[KError];
        errorDescField = f[KErrorDesc];
    }

    // Both branches fill the same two columns through the indexes chosen above, so calendar and
    // contact rows share this code.
    if (number != 0) {
        set(*logTable, errorField, p.LanguageTexts[802]);
        set(*logTable, errorDescField, QString::number(number) + QStringLiteral(": ") + error.Description);
        LogPendingFlag = -1;
        // Stops at the top of its range rather than overflowing.
        if (TransferErrorCount < INT32_MAX)
            ++TransferErrorCount;
    } else {
        set(*logTable, errorField, p.LanguageTexts[801]);
        set(*logTable, errorDescField, QString());
        // During a transfer or an automatic synchronization a good entry must not clear the flag,
        // or it would hide the failure of an earlier entry in the same run. Only a single transfer
        // resets it.
        if (p.TransferRunning == 0 && p.AutoSyncRunning == 0)
            LogPendingFlag = 0;
    }

    const QString timeText = oledate::longTimeText(now);
    // Only the first entry sets the start, while the date and end follow every entry. With entries
    // at 10:00:00 and 10:00:05 the start stays at the first and the end moves to the second. A
    // caller that begins a new run has to empty the start text.
    if (TransferStartText.isEmpty())
        TransferStartText = timeText;
    TransferDateText = oledate::shortDateText(now);
    TransferEndText = timeText;

    // Both tables are handed over together, so both must exist, even though only one of them got a
    // row.
    if (g_views && p.CalendarLogRecordset && p.ContactLogRecordset)
        g_views->rebindTransferLogs(*p.CalendarLogRecordset, *p.ContactLogRecordset);

    // The box is for a single transfer by hand. In a run or in silent mode the failure shows only
    // in the row, the flag and the count.
    if (LogPendingFlag == -1 && number != 0 && p.GlobalCommandSilent == 0 && p.TransferRunning == 0 &&
        p.AutoSyncRunning == 0) {
        const LanguageTextTable& t = p.LanguageTexts;
        const QString crlf = QStringLiteral("\r\n");
        const QString title = t[481] + error.Source + u':' + modul;
        const QString message = t[482] + QString::number(number) + crlf + t[480] + error.Description + crlf +
                                t[483] + p.AppTitle + u':' + modul + u':' + proc;
        msgbox::MsgBox(message, msgbox::vbOKCancel | msgbox::vbExclamation, title);
    }
}

// Lets one step fail without ending the others; the error is dropped without a report.
template <class Step> void skipOnError(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

void setLogViews(LogViews* views)
{
    static const ClearOnReset clear([] { g_views = nullptr; });
    g_views = views;
}

LogViews* logViews()
{
    return g_views;
}

void LogInit(adodb::Recordset& calendarLog, adodb::Recordset& contactLog, adodb::Recordset& errorLog)
{
    // The three tables share one trap, so a failure in one leaves those after it undefined and is
    // reported once.
    trappedVoid("logModul", "LogInit", [&] {
        appendAndOpen(calendarLog, kCalendarLog);
        appendAndOpen(contactLog, kContactLog);
        appendAndOpen(errorLog, kErrorLog);
    });
}

void LogEntryTransfer(adodb::Recordset& table, const vb::Error& error, int16_t& LogPendingFlag,
                      int32_t& TransferErrorCount, QString& TransferDateText, QString& TransferStartText,
                      QString& TransferEndText, const QString& action, const QString& transfer,
                      const QString& modul, const QString& proc) noexcept
{
    // An error in writing the row goes to ErrorHandler(), which may in turn call LogErrorRecord().
    // It does not reach the caller, whose transfer goes on.
    trappedVoid("logModul", "LogEntryTransfer", [&] {
        writeTransferRow(table, error, LogPendingFlag, TransferErrorCount, TransferDateText,
                         TransferStartText, TransferEndText, action, transfer, modul, proc);
    });
}

// Must not use trappedVoid(): the error routine calls this function, so reporting a failure from
// here would lead straight back into it.
void LogErrorRecord(const vb::Error& error, const QString& text, int16_t& ProgramErrorCount,
                    const QString& modul, const QString& proc) noexcept
{
    ProgramState& p = prog();
    // Without ADO there is no row, and the error is not counted either.
    if (p.ADOAvailable == 0)
        return;
    const QString dateText = oledate::CStr(oledate::Now());
    const QString numberText = QString::number(error.Number);
    const QString& description = error.Description;

    QString stored;
    // Puts the texts on one line. "A\r\nB" with the description "C" is joined to "A\r\nB : C" and
    // stored as "A B : C ", with a space after each line. Two empty texts are skipped, since
    // splitting them would store a lone space.
    skipOnError([&] {
        const QString joined =
            text + (!text.isEmpty() && !description.isEmpty() ? QStringLiteral(" : ") : QString()) +
            description;
        if (!joined.isEmpty())
            for (const QString& line : joined.split(QStringLiteral("\r\n")))
                stored += line + u' ';
    });
    adodb::Recordset* log = p.ErrorLogRecordset.get();
    if (log) {
        bool added = false;
        skipOnError([&] {
            log->AddNew();
            added = true;
        });
        // Without a new row the values would land on an older one.
        if (added) {
            const auto f = errorLogFields.in(*log);
            // Each field is set in a step of its own, so a value that is refused costs only its
            // own column.
            skipOnError([&] { set(*log, f[EDate], dateText); });
            skipOnError([&] { set(*log, f[EErrorNum], numberText); });
            skipOnError([&] { set(*log, f[EErrorDesc], stored); });
            skipOnError([&] { set(*log, f[EModul], modul); });
            skipOnError([&] { set(*log, f[EProc], proc); });
        }
        // Runs even when no row could be added.
        skipOnError([&] {
            if (g_views)
                g_views->rebindErrorLog(*log);
        });
    }
    // The error counts even when the log table is missing or refused the row. The count stays at
    // 32767 once it gets there.
    if (ProgramErrorCount < INT16_MAX)
        ++ProgramErrorCount;
}

} // namespace logModul
