// vCal: reading the phone's calendar text into a calendar row.

#include "pelmora/tables/vcal.h"

#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/globals.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/phonemodel.h"
#include "pelmora/tables/phonetext_lines.h"
#include "pelmora/tables/vcal_categories.h"
#include "pelmora/tables/vcal_row_writes.h"
#include "platform/errors/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/format.h"
#include "platform/oledate/oledate.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using adodb::Recordset;
using phoneText::is;
using rowaccess::set;
using vb::Variant;

namespace vCal {

namespace {

namespace AppErrorCode = ErrorsCode::AppErrorCode;

// The fields the reader fills; the kinds' flags first, in the order of
// kCategories.
enum CalField {
    MemoStatus,
    MeetingStatus,
    AnniversaryStatus,
    PhoneCallStatus,
    CelebrateStatus,
    ValentineStatus,
    UTF8Flag,
    ValidFlag,
    Typ,
    DTStart,
    DTStartFlag,
    DTEnd,
    AAlarm,
    AAlarmFlag,
    DAlarm,
    DAlarmFlag,
    Description,
    Summary,
    RecurrenceFrequenz,
    RecurrenceDuration,
    RecPatternString,
    RecurrenceType,
    RecurrenceIntervall,
    IsRecurring,
    ModKey,
    WeekDayMask,
    DayOfMonth,
    NoPhonecall,
    Serie,
    Start,
    StartAsText,
    MobileRecPattern,
    StartDate,
    PimRecPattString,
    PIMRecPatt,
    StartTime,
    EndDate,
    EndTime,
    EndDateFlag,
    StartEndDiff,
    Alarm,
    Text,
    PIMText,
    Mobile,
    EntryType,
    DeletedOccurrences,
    kCalFields
};
static_assert(kCategoryCount == UTF8Flag, "one flag field per kind");

const rowaccess::FieldList<kCalFields> calFields{{
    kCategories[0].flag,
    kCategories[1].flag,
    kCategories[2].flag,
    kCategories[3].flag,
    kCategories[4].flag,
    kCategories[5].flag,
    "UTF8Flag",
    "ValidFlag",
    "Typ",
    "DTStart",
    "DTStartFlag",
    "DTEnd",
    "AAlarm",
    "AAlarmFlag",
    "DAlarm",
    "DAlarmFlag",
    "Description",
    "Summary",
    "RecurrenceFrequenz",
    "RecurrenceDuration",
    "RecPatternString",
    "RecurrenceType",
    "RecurrenceIntervall",
    "IsRecurring",
    "ModKey",
    "WeekDayMask",
    "DayOfMonth",
    "noPhonecall",
    "Serie",
    "Start",
    "StartAsText",
    "MobileRecPattern",
    "StartDate",
    "PimRecPattString",
    "PIMRecPatt",
    "StartTime",
    "EndDate",
    "EndTime",
    "EndDateFlag",
    "StartEndDiff",
    "Alarm",
    "Text",
    "PIMText",
    "Mobile",
    "EntryType",
    "DeletedOccurrences",
}};
using Ordinals = rowaccess::FieldList<kCalFields>::Ordinals;

// How much of the following text an unknown kind's error text quotes.
constexpr qsizetype kQuotedRest = 1024;

// The run's transfer log: one failed calendar-log row per format error. The
// transfer text is the one the transfer log's callers share, as it stands.
void logToTransferLog(Recordset& rs, const vb::Error& error)
{
    ProgramState& p = prog();
    logModul::LogEntryTransfer(rs, error, p.LogPendingFlag, p.TransferErrorCount, p.TransferDateText,
                               p.TransferStartText, p.TransferEndText, p.LanguageTexts[827],
                               p.LogTransferText, QStringLiteral("vCal"),
                               QStringLiteral("ParsEntryFromMobile"));
}

FormatErrorLog& formatErrorLog()
{
    static FormatErrorLog log = logToTransferLog;
    return log;
}

bool isBlockWord(QStringView value)
{
    return is(value, u"VCALENDAR") || is(value, u"VEVENT") || is(value, u"VTODO");
}

// The date and time of 14 digits yyyymmddhhnnss, in local time.
bool dateFromDigits(const char16_t (&digits)[14], oledate::Date& out)
{
    int parts[6];
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    int at = 0;
    for (int i = 0; i < 6; ++i) {
        int n = 0;
        for (int k = 0; k < widths[i]; ++k, ++at)
            n = n * 10 + (digits[at] - u'0');
        parts[i] = n;
    }
    const QDate day(parts[0], parts[1], parts[2]);
    if (!day.isValid() || parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
        return false;
    out =
        oledate::DateSerial(parts[0], parts[1], parts[2]) + oledate::TimeSerial(parts[3], parts[4], parts[5]);
    return oledate::inRange(out);
}

// A date-time value: "T" and "Z" dropped, then 14 digits yyyymmddhhnnss in
// local time; a value that is no number is read as a date text.
bool readDateTime(QStringView value, oledate::Date& out)
{
    // The phone's own form is read without a copy.
    char16_t digits[14];
    int count = 0;
    bool onlyDigits = true;
    for (const QChar c : value) {
        if (c == u'T' || c == u'Z')
            continue;
        if (c < u'0' || c > u'9' || count == 14) {
            onlyDigits = false;
            break;
        }
        digits[count++] = c.unicode();
    }
    if (onlyDigits && count == 14)
        return dateFromDigits(digits, out);

    QString rest = value.toString();
    rest.remove(u'T');
    rest.remove(u'Z');
    if (!vb::IsNumeric(rest))
        return oledate::tryCDate(rest, out) && oledate::inRange(out);
    if (rest.size() != 14)
        return false;
    for (qsizetype i = 0; i < 14; ++i) {
        if (rest[i] < u'0' || rest[i] > u'9')
            return false;
        digits[i] = rest[i].unicode();
    }
    return dateFromDigits(digits, out);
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

// The number at `from` on, read as Val reads one (blanks skipped, stops at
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

// The end of a rule, its last word: "#" and the number of occurrences (0
// without end), or the date-time of its last day. A series keeps it: the
// count in RecurrenceDuration, the day as text in RecPatternString. The
// rest of the rule is handed back.
QString readRuleEnd(Recordset& rs, const Ordinals& f, const QString& value)
{
    set(rs, f[RecurrenceDuration], int64_t(0));
    set(rs, f[RecPatternString], QString());
    const qsizetype blank = value.lastIndexOf(u' ');
    if (blank < 0)
        return value;
    const QString word = value.mid(blank + 1);
    oledate::Date until = 0;
    if (word.startsWith(u'#')) {
        set(rs, f[RecurrenceDuration], leadingDigits(word, 1));
    } else if (word.size() >= 8 && isDigit(word, 0) && readDateTime(word, until)) {
        set(rs, f[RecPatternString], oledate::CStr(oledate::DatePart(until)));
    } else {
        return value;
    }
    return value.left(blank).trimmed();
}

// The weekday bit (Sunday 1 ... Saturday 64) of a day word, 0 for none.
int64_t weekdayBit(QStringView word)
{
    static const char16_t* const kWords[] = {u"SU", u"MO", u"TU", u"WE", u"TH", u"FR", u"SA"};
    for (int i = 0; i < 7; ++i)
        if (word.compare(QStringView(kWords[i]), Qt::CaseInsensitive) == 0)
            return int64_t(1) << i;
    return 0;
}

// "MP" n, one place ("1+" to "4+", or "1-" the last) and one weekday: the
// n-th weekday of every n months, or with n a multiple of 12 of every n / 12
// years in the start's month. The row holds it as ModKey "P" with the place
// in DayOfMonth (5 the last). False for what the store's series can't hold
// (several places or weekdays, the fifth, the second to last).
bool readByPosition(Recordset& rs, const Ordinals& f, const QString& value)
{
    qsizetype end = 2;
    const int64_t n = leadingDigits(value, 2, &end);
    const QStringList words = value.mid(end).split(u' ', Qt::SkipEmptyParts);
    if (n <= 0 || words.size() != 2)
        return false;
    const QString& place = words[0];
    const int64_t bit = weekdayBit(words[1]);
    int64_t instance = 0;
    if (place == u"1-")
        instance = 5;
    else if (place.size() == 2 && place[1] == u'+' && place[0] >= u'1' && place[0] <= u'4')
        instance = place[0].unicode() - u'0';
    if (instance == 0 || bit == 0)
        return false;
    const bool yearly = n % 12 == 0;
    set(rs, f[RecurrenceType], yearly ? QStringLiteral("Y") : QStringLiteral("M"));
    set(rs, f[RecurrenceIntervall], yearly ? n / 12 : n);
    set(rs, f[IsRecurring], true);
    set(rs, f[ModKey], QStringLiteral("P"));
    set(rs, f[WeekDayMask], bit);
    set(rs, f[DayOfMonth], instance);
    return true;
}

// The starts an EXDATE line names, as the row keeps them.
void readDeleted(Recordset& rs, const Ordinals& f, const QString& value)
{
    std::vector<oledate::Date> starts;
    QString list = value;
    list.replace(u',', u';');
    for (const QString& part : list.split(u';', Qt::SkipEmptyParts)) {
        oledate::Date d = 0;
        if (readDateTime(part.trimmed(), d))
            starts.push_back(d);
    }
    std::sort(starts.begin(), starts.end());
    set(rs, f[DeletedOccurrences], deletedOccurrencesText(starts));
}

void readRule(Recordset& rs, const Ordinals& f, const QString& whole, int16_t& daySum)
{
    set(rs, f[RecurrenceFrequenz], whole.left(1));
    const QString value = readRuleEnd(rs, f, whole);
    auto series = [&](const char* type, int64_t interval) {
        set(rs, f[RecurrenceType], QString::fromLatin1(type));
        set(rs, f[RecurrenceIntervall], interval);
        set(rs, f[IsRecurring], true);
    };
    auto unsupported = [&] {
        set(rs, f[RecurrenceType], QStringLiteral("D"));
        set(rs, f[RecurrenceIntervall], int64_t(1));
        set(rs, f[ModKey], QString());
        set(rs, f[IsRecurring], false);
    };
    const QChar first = value.isEmpty() ? QChar() : value[0];
    const QChar second = value.size() > 1 ? value[1] : QChar();
    // The position of the first blank, 1-based (0 when there is none).
    const qsizetype p = value.indexOf(u' ') + 1;

    if (first == u'D') {
        // Every whole number of weeks is a weekly series in the phone's
        // day form ("D7", "D14").
        const int64_t n = leadingDigits(value, 1);
        series(n > 0 && n % 7 == 0 ? "W" : "D", n);
    } else if (first == u'W') {
        qsizetype end = 1;
        const int64_t n = leadingDigits(value, 1, &end);
        series("W", n);
        // The day words follow the interval.
        if (end < value.size())
            Allgemein::StringToDayOfWeekMask(value.mid(end), daySum);
        set(rs, f[WeekDayMask], int64_t(daySum));
    } else if (first == u'M') {
        if (second == u'D') {
            if (p > 1) {
                series("M", numberFrom(value.mid(2, p - 3), 0));
                set(rs, f[DayOfMonth], numberFrom(value, p));
            } else {
                series("M", numberFrom(value, 2));
                set(rs, f[DayOfMonth], int64_t(0));
            }
            set(rs, f[ModKey], QStringLiteral("D"));
        } else if (isDigit(value, 1)) {
            series("M", leadingDigits(value, 1));
            set(rs, f[ModKey], QString());
            set(rs, f[DayOfMonth], p > 1 ? numberFrom(value, p) : int64_t(0));
        } else if (second == u'P' && readByPosition(rs, f, value)) {
            // By position.
        } else {
            unsupported();
        }
    } else if (first == u'Y') {
        if (second == u'D' || second == u'M') {
            series("Y", numberFrom(value, 2));
            set(rs, f[ModKey], phoneModelIn({"K18", "K27", "R27", "T27"}) ? QString() : QString(second));
        } else if (isDigit(value, 1)) {
            series("Y", leadingDigits(value, 1));
            set(rs, f[ModKey], QString());
        } else {
            series("Y", 1);
            set(rs, f[ModKey], QStringLiteral("D"));
        }
    } else {
        unsupported();
    }
}

// One call of the reader: the text still unread and what the lines so far
// have set.
class Reader {
public:
    Reader(Recordset& rs, const QString& text)
        : m_rs(rs), m_f(calFields.in(rs)), m_text(text), m_rest(text),
          m_ends(phoneText::lineEndOf(text), phoneText::Format::Calendar)
    {
    }

    const Ordinals& fields() const { return m_f; }
    // Whether a line of the text was one of the format's.
    bool anyProperty() const { return m_anyProperty; }

    void readLines()
    {
        do {
            const qsizetype before = m_rest.size();
            QStringView name = cut(u":", m_nextColon);
            // Without a further ":" the rest of the text is all name.
            const bool allName = m_rest.size() == before && !has(u":", m_nextColon);
            if (allName) {
                name = m_rest;
                m_rest = {};
            }
            QStringView value = allName ? QStringView() : readValue(name);
            // Nothing consumed: the line steps cannot take the remainder.
            if (m_rest.size() == before)
                m_rest = {};
            // Most values decode as themselves and are read in place; a
            // value is made only to be decoded.
            if (!phoneText::decodesAsItself(value, name)) {
                m_decodedValue = value.toString();
                phoneText::decodeValue(m_decodedValue, name, m_decoded);
                value = m_decodedValue;
            }
            // The flag is written on the first line and when it turns: a
            // write of the value the field holds changes nothing.
            if (m_decodedWritten != m_decoded) {
                set(m_rs, m_f[UTF8Flag], m_decoded);
                m_decodedWritten = m_decoded;
            }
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
    // Where the next separator stands in the whole text, at or after the
    // unread part (-1: nowhere). Each search starts where the last one
    // ended, so that no part of the text is searched twice.
    qsizetype next(QStringView separator, qsizetype& known) const
    {
        const qsizetype at = m_text.size() - m_rest.size();
        if (known == kUnsearched || (known >= 0 && known < at))
            known = phoneText::find(m_text, separator, at);
        return known;
    }

    bool has(QStringView separator, qsizetype& known) const { return next(separator, known) >= 0; }

    // Where the next line end stands in the whole text, at or after the
    // unread part, and its length (-1: nowhere); searched as next() is.
    qsizetype nextLineEnd(qsizetype& length)
    {
        const qsizetype at = m_text.size() - m_rest.size();
        if (m_nextLineEnd == kUnsearched || (m_nextLineEnd >= 0 && m_nextLineEnd < at))
            m_nextLineEnd = m_ends.find(m_text, at, m_lineEndLength);
        length = m_lineEndLength;
        return m_nextLineEnd;
    }

    // Globals::HolTeilstring on the unread text, looking only as far as the
    // next separator.
    QStringView cut(QStringView separator, qsizetype& known) { return cutAt(next(separator, known), separator); }

    // The same to the next line end.
    QStringView cutLine()
    {
        qsizetype length = 0;
        const qsizetype found = nextLineEnd(length);
        return cutAt(found, found < 0 ? QStringView() : m_text.mid(found, length));
    }

    // The cut at `found` in the whole text, where `separator` stands.
    QStringView cutAt(qsizetype found, QStringView separator)
    {
        if (found < 0)
            return {};
        const qsizetype position = found - (m_text.size() - m_rest.size());
        const QStringView head = m_rest.left(position);
        m_rest = m_rest.mid(position + separator.size());
        return head;
    }

    // The text to the next line end (the last line to the end of the text),
    // joined with the lines folded onto it (they begin with a blank or a
    // tab) and, in a coded value, with the lines that follow a soft line
    // break. A value of one line is a view of the text; a joined one is
    // made in a buffer kept from line to line, valid to the next call.
    QStringView readValue(QStringView parameters)
    {
        qsizetype length = 0;
        if (nextLineEnd(length) < 0) {
            const QStringView last = m_rest;
            m_rest = {};
            return last;
        }
        const qsizetype before = m_rest.size();
        const QStringView first = cutLine();
        if (m_rest.size() == before || (!(first.endsWith(u'=') && phoneText::isQuotedPrintable(parameters)) &&
                                        !m_rest.startsWith(u' ') && !m_rest.startsWith(u'\t')))
            return first;
        m_joined.resize(0);
        m_joined += first;
        for (;;) {
            phoneText::joinSoftLineBreaks(parameters, m_joined, m_rest, m_ends);
            if (!m_rest.startsWith(u' ') && !m_rest.startsWith(u'\t'))
                break;
            if (nextLineEnd(length) < 0) {
                m_joined += m_rest;
                m_rest = {};
                break;
            }
            const qsizetype at = m_rest.size();
            m_joined += cutLine();
            if (m_rest.size() == at)
                break;
        }
        return m_joined;
    }

    void formatError(int32_t number, const QString& description)
    {
        set(m_rs, m_f[ValidFlag], false);
        const vb::Error error{number, description, QStringLiteral("ParsEntryFromMobile")};
        if (formatErrorLog())
            formatErrorLog()(m_rs, error);
    }

    QString tagText(const char* tag, QStringView name, QStringView value) const
    {
        return prog().LanguageTexts[753] + QLatin1String(tag) + QStringLiteral(" TAG=") + name.toString() +
               u':' + value.toString();
    }

    void dateLine(CalField field, CalField flagField, QStringView value)
    {
        if (flagField != kCalFields)
            set(m_rs, m_f[flagField], true);
        oledate::Date d = 0;
        if (readDateTime(value, d))
            set(m_rs, m_f[field], Variant::fromDate(d));
    }

    void act(QStringView name, QStringView value)
    {
        m_anyProperty =
            m_anyProperty ||
            phoneText::isOneOf(name, {u"BEGIN", u"END", u"CATEGORIES", u"DTSTART", u"DTEND", u"AALARM",
                                      u"DALARM", u"DESCRIPTION", u"SUMMARY", u"RRULE", u"EXDATE", u"VERSION"});
        if (is(name, u"BEGIN")) {
            ++m_depth;
            if (!isBlockWord(value))
                formatError(AppErrorCode::BeginLineMismatch, tagText(" BEGIN", name, value));
        } else if (is(name, u"END")) {
            --m_depth;
            if (!isBlockWord(value))
                formatError(AppErrorCode::EndLineMismatch, tagText(" END", name, value));
        } else if (is(name, u"CATEGORIES")) {
            for (std::size_t k = 0; k < kCategoryCount; ++k) {
                if (value == QLatin1String(kCategories[k].word)) {
                    set(m_rs, m_f[Typ], QString::fromLatin1(kCategories[k].typ));
                    set(m_rs, m_f[MemoStatus + static_cast<int>(k)], true);
                    return;
                }
            }
            set(m_rs, m_f[Typ], QString());
            set(m_rs, m_f[MemoStatus], true);
            // The text that follows is quoted up to a bound, so that a text of
            // many such lines still reads in time linear in its length.
            formatError(AppErrorCode::UnknownCalendarCategories, tagText(" CATEGORIES", name, value) +
                                                                     QStringLiteral(" : ") +
                                                                     m_rest.left(kQuotedRest).toString());
        } else if (is(name, u"DTSTART")) {
            dateLine(DTStart, DTStartFlag, value);
        } else if (is(name, u"DTEND")) {
            dateLine(DTEnd, kCalFields, value);
        } else if (is(name, u"AALARM")) {
            dateLine(AAlarm, AAlarmFlag, value);
        } else if (is(name, u"DALARM")) {
            dateLine(DAlarm, DAlarmFlag, value);
        } else if (is(name, u"DESCRIPTION")) {
            set(m_rs, m_f[Description],
                Allgemein::RemoveCTRLCharactersFromString(Allgemein::ESCElements(value).at(0)));
        } else if (is(name, u"SUMMARY")) {
            set(m_rs, m_f[Summary], Allgemein::ESCElements(value).at(0));
        } else if (is(name, u"RRULE")) {
            readRule(m_rs, m_f, value.toString(), m_daySum);
        } else if (is(name, u"EXDATE")) {
            readDeleted(m_rs, m_f, value.toString());
        } else if (is(name, u"VERSION")) {
            // Not checked.
        } else if (m_depth > 0) {
            formatError(AppErrorCode::UnknownCalendarProperty, tagText(" vcs key", name, value));
        } else {
            m_rest = {};
        }
    }

    Recordset& m_rs;
    const Ordinals m_f;
    const QStringView m_text;
    QStringView m_rest;
    // Where lines end: as the first line does, and where another break
    // begins a line of the format.
    const phoneText::LineEnds m_ends;
    qsizetype m_lineEndLength = 0;
    bool m_anyProperty = false;
    static constexpr qsizetype kUnsearched = -2;
    qsizetype m_nextColon = kUnsearched;
    qsizetype m_nextLineEnd = kUnsearched;
    // The buffers of a joined value and of a decoded one, kept from line to
    // line.
    QString m_joined;
    QString m_decodedValue;
    bool m_decoded = false;
    std::optional<bool> m_decodedWritten;
    int m_depth = 0;
    int16_t m_daySum = 0;
};

void finish(Recordset& rs, const Ordinals& f)
{
    using namespace rowaccess;
    // Each value read here is of a field not written here before it.
    RowWrites<24> w(rs);
    try {
        w.put(f[NoPhonecall], true);
        w.put(f[Serie], text(rs, f[RecurrenceType]));

        // The start is the start line's time; an alarm before it stays an
        // alarm. Only an entry without a start line takes its start from an
        // alarm.
        const bool aFlag = flag(rs, f[AAlarmFlag]);
        const bool dFlag = flag(rs, f[DAlarmFlag]);
        const oledate::Date dtStart = date(rs, f[DTStart]);
        const oledate::Date aAlarm = date(rs, f[AAlarm]);
        const oledate::Date dAlarm = date(rs, f[DAlarm]);
        oledate::Date start = aAlarm;
        if (flag(rs, f[DTStartFlag]))
            start = dtStart;
        else if (dFlag && aFlag)
            start = dAlarm < aAlarm ? dAlarm : aAlarm;
        else if (dFlag)
            start = dAlarm;
        w.put(f[Start], Variant::fromDate(start));

        const oledate::Date startDate = oledate::DatePart(start);
        QString dayText;
        w.put(f[StartAsText], oledate::CStr(start, dayText));
        w.put(f[MobileRecPattern], Variant::fromDate(start));
        w.put(f[StartDate], Variant::fromDate(startDate));
        w.put(f[PimRecPattString], dayText);
        w.put(f[PIMRecPatt], Variant::fromDate(startDate));
        w.put(f[StartTime], oledate::Format(oledate::TimePart(start), prog().TimeFormatName));

        oledate::Date dtEnd = date(rs, f[DTEnd]);
        if (dtEnd < dtStart) {
            dtEnd = dtStart;
            w.put(f[DTEnd], Variant::fromDate(dtEnd));
        }
        const oledate::Date endDate = oledate::DatePart(dtEnd);
        w.put(f[EndDate], Variant::fromDate(endDate));
        w.put(f[EndTime], Variant::fromDate(oledate::TimePart(dtEnd)));
        w.put(f[EndDateFlag], true);
        w.put(f[StartEndDiff], int64_t(oledate::DateDiff(QStringLiteral("d"), startDate, endDate)));
        w.put(f[Alarm], aFlag || dFlag);

        const QString description = text(rs, f[Description]);
        const QString shown = description.isEmpty() ? text(rs, f[Summary]) : description;
        w.put(f[Text], shown);
        w.put(f[PIMText], shown);
        w.put(f[Mobile], true);
        w.put(f[EntryType], int16_t(2));
        w.flush();
    } catch (...) {
        w.flush();
        throw;
    }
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
        if (!reader.anyProperty())
            phoneText::refuseText(text, "vCalendar entry", "BEGIN:VCALENDAR, DTSTART:");
        finish(rs, reader.fields());
        return true;
    });
}

} // namespace vCal
