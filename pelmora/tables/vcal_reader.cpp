// vCal: reading the phone's calendar text into a calendar row, and the line
// prefixes of the calendar writer.

#include "pelmora/tables/vcal.h"

#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/globals.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/unicode.h"
#include "pelmora/tables/phonemodel.h"
#include "pelmora/foundation/rowaccess.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"
#include "platform/oledate/oledate.h"

#include <QStringList>

#include <cmath>
#include <utility>

using adodb::Recordset;
using rowaccess::set;
using vb::Variant;

namespace vCal {

namespace {

constexpr int32_t kUnexpectedBegin = -1996;
constexpr int32_t kUnexpectedEnd = -1995;
constexpr int32_t kUnknownCategory = -1994;
constexpr int32_t kUnknownKey = -1993;

// The run's transfer log: one failed calendar-log row per format error.
void logToTransferLog(Recordset& rs, const vb::Error& error)
{
    ProgramState& p = prog();
    logModul::LogEntryTransfer(rs, error, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                               p.TransferStartText, p.TransferEndText, QString(), QString(),
                               QStringLiteral("vCal"), QStringLiteral("ParsEntryFromMobile"));
}

FormatErrorLog& formatErrorLog()
{
    static FormatErrorLog log = logToTransferLog;
    return log;
}

bool isBlockWord(const QString& value)
{
    return value == u"VCALENDAR" || value == u"VEVENT" || value == u"VTODO";
}

// A date-time value: "T" and "Z" dropped, then 14 digits yyyymmddhhnnss in
// local time; a value that is no number is read as a date text.
bool readDateTime(QString value, oledate::Date& out)
{
    value.remove(u'T');
    value.remove(u'Z');
    if (!vb::IsNumeric(value))
        return oledate::tryCDate(value, out) && oledate::inRange(out);
    if (value.size() != 14)
        return false;
    int parts[6];
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    qsizetype at = 0;
    for (int i = 0; i < 6; ++i) {
        int n = 0;
        for (int k = 0; k < widths[i]; ++k, ++at) {
            const QChar c = value[at];
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + (c.unicode() - u'0');
        }
        parts[i] = n;
    }
    const QDate day(parts[0], parts[1], parts[2]);
    if (!day.isValid() || parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
        return false;
    out =
        oledate::DateSerial(parts[0], parts[1], parts[2]) + oledate::TimeSerial(parts[3], parts[4], parts[5]);
    return oledate::inRange(out);
}

// The decimal digits at `from` (0-based), as a number; none give 0.
int64_t leadingDigits(const QString& text, qsizetype from, qsizetype* end = nullptr)
{
    int64_t n = 0;
    qsizetype i = from;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n = n * 10 + (text[i].unicode() - u'0');
        if (n > 2147483647)
            vb::Raise(vb::err::Overflow);
    }
    if (end)
        *end = i;
    return n;
}

// A number read the runtime's way from `from` on (blanks skipped, stops at
// the first character that cannot belong to it).
int64_t numberFrom(const QString& text, qsizetype from)
{
    const double d = vb::Val(text.mid(from));
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        vb::Raise(vb::err::Overflow);
    return static_cast<int64_t>(vb::roundHalfEven(d));
}

bool isDigit(const QString& text, qsizetype at)
{
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

void readRule(Recordset& rs, const QString& value, int16_t& daySum)
{
    set(rs, "RecurrenceFrequenz", value.left(1));
    set(rs, "RecurrenceDuration", int64_t(0));
    auto series = [&](const char* type, int64_t interval) {
        set(rs, "RecurrenceType", QString::fromLatin1(type));
        set(rs, "RecurrenceIntervall", interval);
        set(rs, "IsRecurring", true);
    };
    auto unsupported = [&] {
        set(rs, "RecurrenceType", QStringLiteral("D"));
        set(rs, "RecurrenceIntervall", int64_t(1));
        set(rs, "ModKey", QString());
        set(rs, "IsRecurring", false);
    };
    const QChar f = value.isEmpty() ? QChar() : value[0];
    const QChar second = value.size() > 1 ? value[1] : QChar();
    // The position of the first blank, 1-based (0 when there is none).
    const qsizetype p = value.indexOf(u' ') + 1;

    if (f == u'D') {
        // Every whole number of weeks is a weekly series in the phone's
        // day form ("D7", "D14").
        const int64_t n = leadingDigits(value, 1);
        series(n > 0 && n % 7 == 0 ? "W" : "D", n);
    } else if (f == u'W') {
        qsizetype end = 1;
        const int64_t n = leadingDigits(value, 1, &end);
        series("W", n);
        // The day words follow the interval.
        if (end < value.size())
            Allgemein::StringToDayOfWeekMask(value.mid(end), daySum);
        set(rs, "WeekDayMask", int64_t(daySum));
    } else if (f == u'M') {
        if (second == u'D') {
            if (p > 1) {
                series("M", numberFrom(value.mid(2, p - 3), 0));
                set(rs, "DayOfMonth", numberFrom(value, p));
            } else {
                series("M", numberFrom(value, 2));
                set(rs, "DayOfMonth", int64_t(0));
            }
            set(rs, "ModKey", QStringLiteral("D"));
        } else if (isDigit(value, 1)) {
            series("M", leadingDigits(value, 1));
            set(rs, "ModKey", QString());
            set(rs, "DayOfMonth", p > 1 ? numberFrom(value, p) : int64_t(0));
        } else {
            unsupported();
        }
    } else if (f == u'Y') {
        if (second == u'D' || second == u'M') {
            series("Y", numberFrom(value, 2));
            set(rs, "ModKey", phoneModelIn({"K18", "K27", "R27", "T27"}) ? QString() : QString(second));
        } else if (isDigit(value, 1)) {
            series("Y", leadingDigits(value, 1));
            set(rs, "ModKey", QString());
        } else {
            series("Y", 1);
            set(rs, "ModKey", QStringLiteral("D"));
        }
    } else {
        unsupported();
    }
}

struct Kind {
    const char* word;
    const char* typ;
    const char* flag;
};
constexpr Kind kKinds[] = {
    {"MISCELLANEOUS", "", "MemoStatus"},       {"MEETING", "1", "MeetingStatus"},
    {"ANNIVERSARY", "2", "AnniversaryStatus"}, {"PHONE CALL", "3", "PhoneCallStatus"},
    {"TCELEBRATE", "4", "CelebrateStatus"},    {"VALENTINE", "5", "ValentineStatus"},
};

// One call of the reader: the text still unread and what the lines so far
// have set.
class Reader {
public:
    Reader(Recordset& rs, const QString& text) : m_rs(rs), m_rest(text) {}

    void readLines()
    {
        do {
            const qsizetype before = m_rest.size();
            QString name = Globals::HolTeilstring(m_rest, QStringLiteral(":"));
            QString value = readValue();
            // Nothing consumed: the remainder has neither ":" nor CR LF and
            // is dropped as the last line.
            if (m_rest.size() == before)
                m_rest.clear();
            unicode::encodeString(value, name, m_decoded);
            set(m_rs, "UTF8Flag", m_decoded);
            const qsizetype semicolon = name.indexOf(u';');
            if (semicolon >= 0)
                name.truncate(semicolon);
            try {
                act(name, value);
            } catch (...) {
                // A step that fails is skipped; the field keeps its value.
            }
        } while (!m_rest.isEmpty());
    }

private:
    // The text to the next CR LF, joined with the lines that begin with a
    // blank. Continuation without a further CR LF takes the remainder.
    QString readValue()
    {
        const QString crlf = QStringLiteral("\r\n");
        QString value;
        bool first = true;
        for (;;) {
            if (!m_rest.contains(crlf)) {
                if (!first) {
                    value += m_rest;
                    m_rest.clear();
                }
                break;
            }
            value += Globals::HolTeilstring(m_rest, crlf);
            first = false;
            if (!m_rest.startsWith(u' '))
                break;
        }
        return value;
    }

    void formatError(int32_t number, const QString& description)
    {
        set(m_rs, "ValidFlag", false);
        const vb::Error error{number, description, QStringLiteral("ParsEntryFromMobile")};
        if (formatErrorLog())
            formatErrorLog()(m_rs, error);
    }

    QString tagText(const char* tag, const QString& name, const QString& value) const
    {
        return prog().LanguageTexts[753] + QLatin1String(tag) + QStringLiteral(" TAG=") + name + u':' + value;
    }

    void dateLine(const char* field, const char* flagField, const QString& value)
    {
        if (flagField)
            set(m_rs, flagField, true);
        oledate::Date d = 0;
        if (readDateTime(value, d))
            set(m_rs, field, Variant::fromDate(d));
    }

    void act(const QString& name, const QString& value)
    {
        if (name == u"BEGIN") {
            ++m_depth;
            if (!isBlockWord(value))
                formatError(kUnexpectedBegin, tagText(" BEGIN", name, value));
        } else if (name == u"END") {
            --m_depth;
            if (!isBlockWord(value))
                formatError(kUnexpectedEnd, tagText(" END", name, value));
        } else if (name == u"CATEGORIES") {
            for (const Kind& k : kKinds) {
                if (value == QLatin1String(k.word)) {
                    set(m_rs, "Typ", QString::fromLatin1(k.typ));
                    set(m_rs, k.flag, true);
                    return;
                }
            }
            set(m_rs, "Typ", QString());
            set(m_rs, "MemoStatus", true);
            formatError(kUnknownCategory,
                        tagText(" CATEGORIES", name, value) + QStringLiteral(" : ") + m_rest);
        } else if (name == u"DTSTART") {
            dateLine("DTStart", "DTStartFlag", value);
        } else if (name == u"DTEND") {
            dateLine("DTEnd", nullptr, value);
        } else if (name == u"AALARM") {
            dateLine("AAlarm", "AAlarmFlag", value);
        } else if (name == u"DALARM") {
            dateLine("DAlarm", "DAlarmFlag", value);
        } else if (name == u"DESCRIPTION") {
            const QString first = value.isEmpty() ? QString() : Allgemein::SplitESCStrings(value).value(0);
            set(m_rs, "Description", Allgemein::RemoveCTRLCharactersFromString(first));
        } else if (name == u"SUMMARY") {
            set(m_rs, "Summary", value.isEmpty() ? QString() : Allgemein::SplitESCStrings(value).value(0));
        } else if (name == u"RRULE") {
            readRule(m_rs, value, m_daySum);
        } else if (name == u"VERSION") {
            // Not checked.
        } else if (m_depth > 0) {
            formatError(kUnknownKey, tagText(" vcs key", name, value));
        } else {
            m_rest.clear();
        }
    }

    Recordset& m_rs;
    QString m_rest;
    bool m_decoded = false;
    int m_depth = 0;
    int16_t m_daySum = 0;
};

void finish(Recordset& rs)
{
    using namespace rowaccess;
    set(rs, "noPhonecall", true);
    set(rs, "Serie", text(rs, "RecurrenceType"));

    // The start is the start line's time; an alarm before it stays an alarm.
    // Only an entry without a start line takes its start from an alarm.
    const bool aFlag = flag(rs, "AAlarmFlag");
    const bool dFlag = flag(rs, "DAlarmFlag");
    const oledate::Date dtStart = date(rs, "DTStart");
    const oledate::Date aAlarm = date(rs, "AAlarm");
    const oledate::Date dAlarm = date(rs, "DAlarm");
    oledate::Date start = aAlarm;
    if (flag(rs, "DTStartFlag"))
        start = dtStart;
    else if (dFlag && aFlag)
        start = dAlarm < aAlarm ? dAlarm : aAlarm;
    else if (dFlag)
        start = dAlarm;
    set(rs, "Start", Variant::fromDate(start));

    const oledate::Date startDate = oledate::DatePart(start);
    set(rs, "StartAsText", oledate::CStr(start));
    set(rs, "MobileRecPattern", Variant::fromDate(start));
    set(rs, "StartDate", Variant::fromDate(startDate));
    set(rs, "PimRecPattString", oledate::CStr(startDate));
    set(rs, "PIMRecPatt", Variant::fromDate(startDate));
    set(rs, "StartTime", oledate::Format(oledate::TimePart(start), prog().TimeFormatName));

    oledate::Date dtEnd = date(rs, "DTEnd");
    if (dtEnd < dtStart) {
        dtEnd = dtStart;
        set(rs, "DTEnd", Variant::fromDate(dtEnd));
    }
    const oledate::Date endDate = oledate::DatePart(dtEnd);
    set(rs, "EndDate", Variant::fromDate(endDate));
    set(rs, "EndTime", Variant::fromDate(oledate::TimePart(dtEnd)));
    set(rs, "EndDateFlag", true);
    set(rs, "StartEndDiff", int64_t(oledate::DateDiff(QStringLiteral("d"), startDate, endDate)));
    set(rs, "Alarm", aFlag || dFlag);

    const QString description = text(rs, "Description");
    const QString shown = description.isEmpty() ? text(rs, "Summary") : description;
    set(rs, "Text", shown);
    set(rs, "PIMText", shown);
    set(rs, "Mobile", true);
    set(rs, "EntryType", int16_t(2));
}

} // namespace

void setFormatErrorLog(FormatErrorLog log)
{
    static const ClearOnReset clear([] { formatErrorLog() = logToTransferLog; });
    formatErrorLog() = log ? std::move(log) : FormatErrorLog(logToTransferLog);
}

bool ParsEntryFromMobile(Recordset& rs, const QString& text)
{
    return trapped("vCal", "ParsEntryFromMobile", false, [&] {
        if (prog().GlobalCommandDump)
            msgbox::MsgBox(text, msgbox::vbInformation, prog().AppTitle);
        Reader reader(rs, text);
        reader.readLines();
        finish(rs);
        return true;
    });
}

void PreSetActEntryFields()
{
    trappedVoid("vCal", "PreSetActEntryFields", [] {
        auto& p = prog().VCalendarLinePrefixes;
        p.BEGINVCalendar = QStringLiteral("BEGIN:VCALENDAR");
        p.VERSION = QStringLiteral("VERSION:1.0");
        p.BEGINVEvent = QStringLiteral("BEGIN:VEVENT");
        p.CATEGORIES = QStringLiteral("CATEGORIES:");
        p.DTSTART = QStringLiteral("DTSTART:");
        p.DTEND = QStringLiteral("DTEND:");
        p.DALARM = QStringLiteral("DALARM:");
        p.AALARM = QStringLiteral("AALARM:");
        p.RRULE = QStringLiteral("RRULE:");
        p.SUMMARY = QStringLiteral("SUMMARY:");
        p.ENDVEvent = QStringLiteral("END:VEVENT");
        p.ENDVCalendar = QStringLiteral("END:VCALENDAR");
    });
}

QString categoryWord(const Recordset& rs)
{
    const std::pair<const char*, const char*> order[] = {{"MeetingStatus", "MEETING"},
                                                         {"AnniversaryStatus", "ANNIVERSARY"},
                                                         {"PhoneCallStatus", "PHONE CALL"},
                                                         {"CelebrateStatus", "TCELEBRATE"},
                                                         {"ValentineStatus", "VALENTINE"}};
    for (const auto& [field, word] : order)
        if (rowaccess::flag(rs, field))
            return QString::fromLatin1(word);
    return QStringLiteral("MISCELLANEOUS");
}

} // namespace vCal
