// Mobile: building the phone's vCalendar and vCard texts of a row. The texts
// are built in one buffer, field values read by ordinal; the row is only read.

#include "pelmora/phone/mobile_texts.h"

#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/unicode.h"
#include "pelmora/tables/phonetext_lines.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcal_categories.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/conversions.h"
#include "platform/oledate/oledate.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>

using adodb::Recordset;
using rowaccess::date;
using rowaccess::flag;
using rowaccess::number;
using rowaccess::text;

namespace Mobile {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuotedPrintable = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");

// --- Building lines --------------------------------------------------------------

// A text is built in a buffer of the thread that keeps its capacity, and
// handed out in a string of its own length: a transfer of thousands of
// entries then takes the memory its texts need instead of a generous reserve
// per text. A text begun while another is being built gets a buffer of its own.
class TextBuilder {
public:
    TextBuilder()
    {
        if (!t_busy) {
            t_busy = true;
            m_text = &t_buffer;
            m_text->truncate(0);
            m_text->reserve(512);
        } else {
            m_own.reserve(512);
            m_text = &m_own;
        }
    }
    ~TextBuilder()
    {
        if (m_text == &t_buffer)
            t_busy = false;
    }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    QString& text() { return *m_text; }
    QString take() const { return QString(m_text->constData(), m_text->size()); }

private:
    static thread_local QString t_buffer;
    static thread_local bool t_busy;
    QString m_own;
    QString* m_text = nullptr;
};

thread_local QString TextBuilder::t_buffer;
thread_local bool TextBuilder::t_busy = false;

// Escapes each ";" of what was appended since `from`.
void escapeFrom(QString& out, qsizetype from)
{
    if (QStringView(out).mid(from).indexOf(u';') < 0)
        return;
    QString part = out.mid(from);
    Allgemein::CheckSemicolonInToken(part);
    out.truncate(from);
    out += part;
}

// A plain value, escaped. It never carries a line break into the text: the
// reader would take the rest of it for a new line.
void appendPlain(QString& out, const QString& value)
{
    const qsizetype from = out.size();
    const QStringView v(value);
    qsizetype done = 0;
    for (qsizetype at = v.indexOf(u'\r'); at >= 0; at = v.indexOf(u'\r', at + 1)) {
        if (at + 1 == v.size() || v[at + 1] != u'\n')
            continue;
        out += v.mid(done, at - done);
        out += u' ';
        done = at + 2;
    }
    out += v.mid(done);
    escapeFrom(out, from);
}

// Whether a lone LF or CR of a value comes before what reads as a line of a
// text of the format: a reader, which takes such a break for a line end,
// would take the rest of the value for that line. (A CR LF goes out as a
// blank.) Such a value goes coded, and reads back whole.
bool breaksBeforeALine(QStringView value, phoneText::Format format)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const bool crlf = value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n';
        if (crlf) {
            ++i;
            continue;
        }
        if ((value[i] == u'\r' || value[i] == u'\n') && phoneText::beginsPropertyLine(value.mid(i + 1), format))
            return true;
    }
    return false;
}

// A value coded as UTF-8 quoted-printable, then escaped.
void appendCoded(QString& out, const QString& value)
{
    const qsizetype from = out.size();
    unicode::appendQuoted(out, value);
    escapeFrom(out, from);
}

void appendNumber(QString& out, int64_t n)
{
    char16_t digits[24];
    char16_t* end = digits + 24;
    char16_t* p = end;
    uint64_t rest = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    do {
        *--p = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (n < 0)
        *--p = u'-';
    out += QStringView(p, end);
}

void appendDigits(QString& out, int n, int width)
{
    char16_t digits[8];
    for (int i = width - 1; i >= 0; --i, n /= 10)
        digits[i] = static_cast<char16_t>(u'0' + n % 10);
    out += QStringView(digits, width);
}

// yyyymmdd of `day`, "T", hhmmss of `time`, "Z".
void appendStamp(QString& out, oledate::Date day, oledate::Date time)
{
    // A day out of range raises as oledate::Year does.
    if (!oledate::inRange(day))
        vb::Raise(vb::err::InvalidProcedureCall);
    const QDate d = oledate::toQDate(day);
    appendDigits(out, d.year(), 4);
    appendDigits(out, d.month(), 2);
    appendDigits(out, d.day(), 2);
    out += u'T';
    const int seconds = oledate::split(time).seconds;
    appendDigits(out, seconds / 3600, 2);
    appendDigits(out, seconds / 60 % 60, 2);
    appendDigits(out, seconds % 60, 2);
    out += u'Z';
}

void appendLine(QString& out, const QString& line)
{
    out += line;
    out += kCrLf;
}

// --- Calendar rows -----------------------------------------------------------------

namespace cal {
enum Field {
    Text,
    Typ,
    Description,
    Start,
    PIMRecPatt,
    IsRecurring,
    StartEndDiff,
    DTEnd,
    EndTime,
    DAlarmFlag,
    DAlarm,
    AAlarmFlag,
    AAlarm,
    RecurrenceType,
    RecurrenceFrequenz,
    RecurrenceIntervall,
    WeekDayMask,
    ModKey,
    DayOfMonth,
    RecurrenceDuration,
    RecPatternString,
    UTF8Flag,
    Summary,
    DeletedOccurrences,
    kCount
};
const rowaccess::FieldList<kCount> fields{{"Text",
                                           "Typ",
                                           "Description",
                                           "Start",
                                           "PIMRecPatt",
                                           "IsRecurring",
                                           "StartEndDiff",
                                           "DTEnd",
                                           "EndTime",
                                           "DAlarmFlag",
                                           "DAlarm",
                                           "AAlarmFlag",
                                           "AAlarm",
                                           "RecurrenceType",
                                           "RecurrenceFrequenz",
                                           "RecurrenceIntervall",
                                           "WeekDayMask",
                                           "ModKey",
                                           "DayOfMonth",
                                           "RecurrenceDuration",
                                           "RecPatternString",
                                           "UTF8Flag",
                                           "Summary",
                                           "DeletedOccurrences"}};
} // namespace cal

using CalOrdinals = rowaccess::FieldList<cal::kCount>::Ordinals;

void appendRule(QString& out, const Recordset& rs, const CalOrdinals& f)
{
    const QString type = text(rs, f[cal::RecurrenceType]);
    const int64_t interval = number(rs, f[cal::RecurrenceIntervall]);
    const bool byPosition = (type == u"M" || type == u"Y") && text(rs, f[cal::ModKey]) == u"P";
    if (!byPosition)
        out += text(rs, f[cal::RecurrenceFrequenz]);
    if (byPosition) {
        // The n-th (or the last) weekday of every n months; a yearly one is
        // every 12 n months from the start's month: "MP1 1+ TU", "MP12 4+ TH".
        out += QLatin1String("MP");
        appendNumber(out, std::max<int64_t>(interval, 1) * (type == u"Y" ? 12 : 1));
        const int64_t instance = number(rs, f[cal::DayOfMonth]);
        out += u' ';
        if (instance >= 5) {
            out += QLatin1String("1-");
        } else {
            appendNumber(out, std::max<int64_t>(instance, 1));
            out += u'+';
        }
        QString words;
        Allgemein::DayOfWeekMaskToString(static_cast<int16_t>(number(rs, f[cal::WeekDayMask]) & 0x7F), words);
        out += u' ';
        out += words;
    } else if (type == u"D") {
        appendNumber(out, interval);
    } else if (type == u"W") {
        appendNumber(out, interval);
        const int64_t mask = number(rs, f[cal::WeekDayMask]);
        if (mask > 0) {
            QString words;
            Allgemein::DayOfWeekMaskToString(static_cast<int16_t>(mask & 0x7F), words);
            out += u' ';
            out += words;
        }
    } else if (type == u"M") {
        out += text(rs, f[cal::ModKey]);
        appendNumber(out, interval);
        out += u' ';
        appendNumber(out, number(rs, f[cal::DayOfMonth]));
    } else if (type == u"Y") {
        out += text(rs, f[cal::ModKey]);
        appendNumber(out, interval);
    }
    // The end: a number of occurrences ("#0" none), else the last day with
    // the start's time.
    const int64_t count = number(rs, f[cal::RecurrenceDuration]);
    oledate::Date lastDay = 0;
    if (count <= 0 && oledate::tryCDate(text(rs, f[cal::RecPatternString]), lastDay)) {
        out += u' ';
        appendStamp(out, oledate::DatePart(lastDay), date(rs, f[cal::Start]));
        return;
    }
    out += QLatin1String(" #");
    appendNumber(out, std::max<int64_t>(count, 0));
}

// A DESCRIPTION or SUMMARY line: coded with its coding parameters when the
// row is in UTF-8 mode and coding changes the value, when the phone would
// refuse the value as it stands, or when a line break of it would read as a
// line end; plain otherwise.
void appendTextLine(QString& out, QLatin1StringView property, const QString& value, bool utf8)
{
    out += property;
    if ((utf8 && unicode::needsQuoting(value)) || !unicode::fitsPlainPhoneText(value) ||
        breaksBeforeALine(value, phoneText::Format::Calendar)) {
        out += kQuotedPrintable;
        appendCoded(out, value);
    } else {
        out += u':';
        appendPlain(out, value);
    }
    out += kCrLf;
}

// --- Contact rows ------------------------------------------------------------------

namespace card {
// The fields with a phone limit, in the order they are examined
// (Allgemein::CardField), then the rest.
enum Field {
    kLimited = Allgemein::kCardFieldCount,
    Categories = kLimited,
    MobileCategoriesText,
    kCount
};
const rowaccess::FieldList<kCount> fields{{"FirstName", "LastName", "Company", "Phone", "PhoneWork",
                                           "PhoneMobile", "Fax", "Street", "City", "ZipCode", "eMail",
                                           "Country", "URL", "Categories", "MobileCategoriesText"}};
} // namespace card

using CardOrdinals = rowaccess::FieldList<card::kCount>::Ordinals;

// Reads the limited fields from the first on, each as the phone holds it;
// `done` counts the fields read.
void readLimited(const Recordset& rs, const CardOrdinals& f, std::array<QString, card::kLimited>& values,
                 int& done)
{
    for (; done < card::kLimited; ++done)
        values[static_cast<size_t>(done)] = Allgemein::vCardHeldValue(
            static_cast<Allgemein::CardField>(done), text(rs, f[static_cast<size_t>(done)]));
}

} // namespace

QString vCalendarText(const Recordset& rs)
{
    vCal::PreSetActEntryFields();
    auto& p = prog().VCalendarLinePrefixes;
    const auto f = cal::fields.in(rs);

    // The phone shows the text cut to its length as the description; it is
    // sent as the phone gives it back.
    const QString entryText = text(rs, f[cal::Text]);
    const int limit = Allgemein::vcalText_Len(text(rs, f[cal::Typ]), entryText);
    const QString description =
        Allgemein::vcalHeldText(entryText.size() > limit ? entryText : text(rs, f[cal::Description]), limit);

    // The line of each kind, made once.
    static const std::array<QString, vCal::kCategoryCount> kCategoryLines = [] {
        std::array<QString, vCal::kCategoryCount> lines;
        for (std::size_t k = 0; k < vCal::kCategoryCount; ++k)
            lines[k] = QStringLiteral("CATEGORIES:") + QLatin1String(vCal::kCategories[k].word);
        return lines;
    }();
    p.CATEGORIES = kCategoryLines[vCal::categoryOf(rs)];
    TextBuilder built;
    QString& out = built.text();
    appendLine(out, p.BEGINVCalendar);
    appendLine(out, p.VERSION);
    appendLine(out, p.BEGINVEvent);
    appendLine(out, p.CATEGORIES);

    const oledate::Date start = date(rs, f[cal::Start]);
    const oledate::Date pattern = date(rs, f[cal::PIMRecPatt]);
    const bool recurring = flag(rs, f[cal::IsRecurring]);
    const oledate::Date day = oledate::DatePart(recurring && pattern != 0 ? pattern : start);
    const int64_t span = number(rs, f[cal::StartEndDiff]);
    const oledate::Date endDay = span >= 0 ? day + double(span) : oledate::DatePart(date(rs, f[cal::DTEnd]));
    out += p.DTSTART;
    appendStamp(out, day, start);
    out += kCrLf;
    out += p.DTEND;
    appendStamp(out, endDay, date(rs, f[cal::EndTime]));
    out += kCrLf;

    // An alarm keeps its distance in days from the start: one on the day
    // before stays before the start.
    auto alarmLine = [&](const QString& prefix, int alarmField) {
        const oledate::Date alarm = date(rs, f[static_cast<size_t>(alarmField)]);
        const oledate::Date alarmDate = oledate::DatePart(alarm);
        out += prefix;
        appendStamp(out, alarmDate == 0 ? day : day + (alarmDate - oledate::DatePart(start)), alarm);
        out += kCrLf;
    };
    if (flag(rs, f[cal::DAlarmFlag]))
        alarmLine(p.DALARM, cal::DAlarm);
    if (flag(rs, f[cal::AAlarmFlag]))
        alarmLine(p.AALARM, cal::AAlarm);
    if (recurring) {
        out += p.RRULE;
        appendRule(out, rs, f);
        out += kCrLf;
        // The occurrences taken out of the series.
        const QString deleted = text(rs, f[cal::DeletedOccurrences]);
        if (!deleted.isEmpty()) {
            out += QLatin1String("EXDATE:");
            const QStringList starts = deleted.split(u';', Qt::SkipEmptyParts);
            for (qsizetype i = 0; i < starts.size(); ++i) {
                if (i > 0)
                    out += u';';
                out += starts[i];
                out += u'Z';
            }
            out += kCrLf;
        }
    }

    const bool utf8 = flag(rs, f[cal::UTF8Flag]);
    appendTextLine(out, QLatin1StringView("DESCRIPTION"), description, utf8);
    const QString summary = text(rs, f[cal::Summary]);
    if (!summary.isEmpty())
        appendTextLine(out, QLatin1StringView("SUMMARY"), summary, utf8);
    appendLine(out, p.ENDVEvent);
    appendLine(out, p.ENDVCalendar);
    return built.take();
}

void vCardLenControl(Recordset& rs)
{
    trappedVoid("Mobile", "vCardLenControl", [&] {
        const auto f = card::fields.in(rs);
        for (int i = 0; i < card::kLimited; ++i) {
            const int ordinal = f[static_cast<size_t>(i)];
            const QString value = text(rs, ordinal);
            const QString kept = Allgemein::vCardLimited(static_cast<Allgemein::CardField>(i), value);
            if (kept.size() != value.size())
                rowaccess::set(rs, ordinal, kept);
        }
    });
}

QString vCardText(const Recordset& rs)
{
    vCard::vCardPreSetActEntryFields();
    auto& p = prog().VCardLinePrefixes;
    const auto f = card::fields.in(rs);

    // The values as the phone holds them; the row keeps its own. After a
    // failure the fields not yet examined go out as they are.
    std::array<QString, card::kLimited> v;
    using Field = Allgemein::CardField;
    auto value = [&v](Field field) -> const QString& { return v[static_cast<size_t>(field)]; };
    int done = 0;
    trappedVoid("Mobile", "vCardLenControl", [&] { readLimited(rs, f, v, done); });
    for (; done < card::kLimited; ++done)
        v[static_cast<size_t>(done)] = text(rs, f[static_cast<size_t>(done)]);

    static const QString kNPlain = QStringLiteral("N:");
    static const QString kNCoded = QStringLiteral("N") + kQuotedPrintable;
    static const QString kOrgPlain = QStringLiteral("ORG:");
    static const QString kOrgCoded = QStringLiteral("ORG") + kQuotedPrintable;
    static const QString kAdrPlain = QStringLiteral("ADR:");
    static const QString kAdrCoded = QStringLiteral("ADR") + kQuotedPrintable;

    TextBuilder built;
    QString& out = built.text();
    appendLine(out, p.BEGIN);
    appendLine(out, p.VERSION);

    const QString& last = value(Field::LastName);
    const QString& first = value(Field::FirstName);
    if (!last.isEmpty() || !first.isEmpty()) {
        p.N = unicode::needsQuoting(last) || unicode::needsQuoting(first) ? kNCoded : kNPlain;
        out += p.N;
        appendCoded(out, last);
        out += u';';
        appendCoded(out, first);
        out += kCrLf;
    }
    const QString& company = value(Field::Company);
    if (!company.isEmpty()) {
        p.ORG = unicode::needsQuoting(company) ? kOrgCoded : kOrgPlain;
        out += p.ORG;
        appendCoded(out, company);
        out += kCrLf;
    }
    // The postal code is coded with the other parts: a coded line would
    // otherwise decode a "=" of it.
    const QString* address[] = {&value(Field::Street), &value(Field::City), &value(Field::ZipCode), &value(Field::Country)};
    bool anyAddress = false;
    bool anyCoded = false;
    for (const QString* part : address) {
        anyAddress = anyAddress || !part->isEmpty();
        anyCoded = anyCoded || unicode::needsQuoting(*part);
    }
    if (anyAddress) {
        p.ADR = anyCoded ? kAdrCoded : kAdrPlain;
        out += p.ADR;
        out += QLatin1String(";;");
        appendCoded(out, *address[0]);
        out += u';';
        appendCoded(out, *address[1]);
        out += QLatin1String(";;");
        appendCoded(out, *address[2]);
        out += u';';
        appendCoded(out, *address[3]);
        out += kCrLf;
    }
    // A value whose lone break would end its line goes coded, its CR LF as
    // the blank a plain value has there.
    auto valueLine = [&](const QString& prefix, const QString& value) {
        if (!breaksBeforeALine(value, phoneText::Format::Card)) {
            out += prefix;
            appendPlain(out, value);
        } else {
            out += QStringView(prefix).chopped(1);
            out += kQuotedPrintable;
            appendCoded(out, QString(value).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        }
        out += kCrLf;
    };
    auto plainLine = [&](const QString& prefix, const QString& value) {
        if (!value.isEmpty())
            valueLine(prefix, value);
    };
    plainLine(p.EMAIL, value(Field::EMail));
    plainLine(p.URL, value(Field::URL));
    plainLine(p.TELHome, value(Field::Phone));
    plainLine(p.TELWork, value(Field::PhoneWork));
    plainLine(p.TELFax, value(Field::Fax));
    plainLine(p.TELCell, value(Field::PhoneMobile));
    if (flag(rs, f[card::Categories])) {
        valueLine(p.CATEGORIES, text(rs, f[card::MobileCategoriesText]));
    }
    appendLine(out, p.END);
    return built.take();
}

} // namespace Mobile
