// The generated phone contents: every value is built first, then coded into
// its text the way a phone codes it, so the reader's result is known.

#include "bench/phone_corpus.h"

#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/oledate/oledate.h"

#include <QByteArray>

#include <cmath>

using adodb::Recordset;

namespace corpus {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Holds the parameters and the colon that ends them, so it goes straight after a property name and
// the coded value straight after it.
const QString kCoded = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");

// UTF-8 bytes as quoted-printable text, on one line.
QString quoted(const QString& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // Where char is signed, the bytes of an umlaut are negative, and shifting them would index
        // hex below its start. The unsigned copy keeps both indexes within 0 to 15.
        const auto b = static_cast<unsigned char>(c);
        // Printable ASCII stays as it is, except '=', which opens an escape. "ü" is the bytes C3
        // BC and becomes "=C3=BC". A ';' also passes unchanged, so a value used in N or ADR must
        // not contain one, or it would split into two components.
        if (b >= 32 && b < 127 && b != '=') {
            out += QChar(b);
        } else {
            out += u'=';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 15]);
        }
    }
    return out;
}

QString two(int n)
{
    // Pads with a zero to two digits, so 7 gives "07"; a longer number is not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Builds the text from the date's own fields: 1 March 2026, 08:00 gives "20260301T080000Z". The Z
// is appended without shifting the time to another zone.
QString stamp(double d)
{
    return QString::number(oledate::Year(d)) + two(oledate::Month(d)) + two(oledate::Day(d)) + u'T' +
           two(oledate::Hour(d)) + two(oledate::Minute(d)) + two(oledate::Second(d)) + u'Z';
}

template <size_t N> const char* pick(const char* const (&pool)[N], int i)
{
    // Wraps round at the end of the pool, whose size the template takes from the array. The index
    // must not be negative, because the cast would turn it into a huge number and pick an
    // unrelated entry.
    return pool[static_cast<size_t>(i) % N];
}

} // namespace

// Everything follows from the index, so the same count gives the same entries on every run. Entry
// 8 is Zoë Schäfer8, Hauptstraße 9, 10296 Zürich, Österreich, with the mobile number 0171 3000056.
std::vector<Contact> contacts(int count)
{
    const char* const last[] = {"Müller", "Schäfer", "Groß", "Léger", "Østergaard", "Doe", "Nguyễn"};
    const char* const first[] = {"Jörg", "Zoë", "Anna", "Émile", "Jürgen", "Sören"};
    const char* const cities[] = {"München", "Köln", "Zürich", "Graz", "Malmö", "Lyon"};
    const char* const countries[] = {"Deutschland", "Österreich", "Schweiz", "Sverige", "France"};
    std::vector<Contact> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Contact c;
        // The index at the end makes each last name unique, although the pool repeats after seven
        // entries.
        c.lastName = QString::fromUtf8(pick(last, i)) + QString::number(i);
        // The divisor is the size of the last-name pool: the first name moves on only after a full
        // round of last names, which gives 42 pairs before one repeats.
        c.firstName = QString::fromUtf8(pick(first, i / 7));
        c.street = QStringLiteral("Hauptstraße %1").arg(1 + i % 180);
        c.city = QString::fromUtf8(pick(cities, i / 3));
        // The remainder is at most 89998, so the code runs from 10000 to 99998 and has five
        // digits.
        c.zipCode = QStringLiteral("%1").arg(10000 + (i * 37) % 89999);
        c.country = QString::fromUtf8(pick(countries, i / 5));
        c.phone = QStringLiteral("+49 89 %1").arg(100000 + i);
        c.mobile = QStringLiteral("0171 %1").arg(3000000 + i * 7);
        c.eMail = QStringLiteral("person.%1@example.org").arg(i);
        c.url = QStringLiteral("http://www.example.org/~p%1").arg(i);
        // The semicolons are added outside quoted() because they separate components. In ADR the
        // two leading ones leave the first two components empty, and the pair after the city
        // leaves the region empty. Phone numbers, mail and URL are plain ASCII and need no coding.
        c.text = QStringLiteral("BEGIN:VCARD") + kCrLf + QStringLiteral("VERSION:1.0") + kCrLf +
                 QStringLiteral("N") + kCoded + quoted(c.lastName) + u';' + quoted(c.firstName) + kCrLf +
                 QStringLiteral("TEL;HOME:") + c.phone + kCrLf + QStringLiteral("TEL;CELL:") + c.mobile +
                 kCrLf + QStringLiteral("EMAIL;INTERNET:") + c.eMail + kCrLf + QStringLiteral("URL:") +
                 c.url + kCrLf + QStringLiteral("ADR") + kCoded + QStringLiteral(";;") + quoted(c.street) +
                 u';' + quoted(c.city) + QStringLiteral(";;") + quoted(c.zipCode) + u';' + quoted(c.country) +
                 kCrLf + QStringLiteral("END:VCARD") + kCrLf;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Appointment> appointments(int count)
{
    // word goes into the text as the category; typ and status are what the row must show for it:
    // the value of Typ and the name of the flag field that must be set.
    struct Kind {
        const char* word;
        const char* typ;
        const char* status;
    };
    const Kind kinds[] = {{"MEETING", "1", "MeetingStatus"},
                          {"MISCELLANEOUS", "", "MemoStatus"},
                          {"PHONE CALL", "3", "PhoneCallStatus"},
                          {"ANNIVERSARY", "2", "AnniversaryStatus"},
                          {"TCELEBRATE", "4", "CelebrateStatus"}};
    const char* const coded[] = {"Gespräch mit Jörg", "Übergabe Büro", "Straßenfest", "Café à deux"};
    // mask and words must name the same days: words goes into the rule, mask is the number
    // expected in the row.
    struct Week {
        int64_t mask;
        const char* words;
    };
    // One bit per day, counted from Sunday = 1 to Saturday = 64, so "MO WE" is 2 + 8 = 10.
    const Week weeks[] = {{2 | 8, "MO WE"}, {4, "TU"}, {2 | 8 | 32, "MO WE FR"}, {1 | 64, "SU SA"}};
    std::vector<Appointment> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Kind& kind = kinds[i % 5];
        // The braces zero the members, so weekDays and dayOfMonth have a defined value in entries
        // whose rule does not set them.
        Appointment a{};
        a.typ = kind.typ;
        a.statusField = kind.status;
        // Stops at 28, so the day exists in every month and DateSerial cannot roll over into the
        // next one.
        const int day = 1 + i % 28;
        // Hours run from 8 to 17, which keeps the alarm an hour earlier and the end an hour later
        // on the same day. Entry 30 starts at 8:30, ends at 9:00 and has its alarm at 7:15.
        const int hour = 8 + i % 10;
        const double date = oledate::DateSerial(2026, 3 + i % 9, day);
        a.start = date + oledate::TimeSerial(hour, i % 60, 0);
        a.end = date + oledate::TimeSerial(hour + 1, (i + 30) % 60, 0);
        a.alarm = date + oledate::TimeSerial(hour - 1, (i + 45) % 60, 0);
        // Even entries are coded. The rule depends on i % 4, so coded descriptions fall on daily
        // and monthly rules, plain ones on weekly and yearly rules.
        a.coded = i % 2 == 0;
        // Only even entries get here, so i / 2 reaches all four texts; i itself would reach just
        // the first and third.
        a.description = a.coded ? QString::fromUtf8(pick(coded, i / 2)) + u' ' + QString::number(i)
                                : QStringLiteral("Termin %1 Raum %2").arg(i).arg(i % 40);
        // i % 4 already picks the rule, so i / 4 is what varies from one entry of a rule to the
        // next. The daily case replaces this value with one from 1 to 3.
        a.interval = 1 + (i / 4) % 2;
        QString rule;
        switch (i % 4) {
        case 0:
            a.ruleType = "D";
            a.interval = 1 + (i / 4) % 3;
            a.modKey = "";
            rule = QStringLiteral("D%1").arg(a.interval);
            break;
        case 1: {
            // Entry 5 takes the second week and interval 2, giving "W2 TU". As the interval comes
            // from i / 4 too, the first and third weeks go with interval 1, the others with 2.
            const Week& w = weeks[(i / 4) % 4];
            a.ruleType = "W";
            a.weekDays = w.mask;
            a.modKey = "";
            rule = QStringLiteral("W%1 %2").arg(a.interval).arg(QLatin1String(w.words));
            break;
        }
        case 2:
            a.ruleType = "M";
            // The rule names the day the appointment starts on: entry 2 gives "MD1 3".
            a.dayOfMonth = day;
            a.modKey = "D";
            rule = QStringLiteral("MD%1 %2").arg(a.interval).arg(day);
            break;
        default:
            a.ruleType = "Y";
            a.modKey = "D";
            rule = QStringLiteral("YD%1").arg(a.interval);
            break;
        }
        // kCoded brings its own colon; the plain form has to add one.
        const QString description = a.coded ? QStringLiteral("DESCRIPTION") + kCoded + quoted(a.description)
                                            : QStringLiteral("DESCRIPTION:") + a.description;
        // The " #0" after the rule is vCalendar 1.0's way of saying that the series has no end.
        a.text = QStringLiteral("BEGIN:VCALENDAR") + kCrLf + QStringLiteral("VERSION:1.0") + kCrLf +
                 QStringLiteral("BEGIN:VEVENT") + kCrLf + QStringLiteral("CATEGORIES:") +
                 QLatin1String(kind.word) + kCrLf + QStringLiteral("DTSTART:") + stamp(a.start) + kCrLf +
                 QStringLiteral("DTEND:") + stamp(a.end) + kCrLf + QStringLiteral("AALARM:") +
                 stamp(a.alarm) + kCrLf + QStringLiteral("RRULE:") + rule + QStringLiteral(" #0") + kCrLf +
                 description + kCrLf + QStringLiteral("END:VEVENT") + kCrLf +
                 QStringLiteral("END:VCALENDAR") + kCrLf;
        out.push_back(std::move(a));
    }
    return out;
}

// Adds one row per text. walk() pairs rows with entries by position, so texts must be read in the
// order of their entries.
void readContact(Recordset& table, const QString& text)
{
    PLMADODB::vCardCreateNewRecord(table);
    vCard::vCardParsEntryFromMobile(table, text);
    table.Update();
}

void readAppointment(Recordset& table, const QString& text)
{
    PLMADODB::vCalCreateNewRecord(table);
    vCal::ParsEntryFromMobile(table, text);
    table.Update();
}

namespace {

// Collects the first difference of a row.
class RowCheck {
public:
    // The table's cursor must already stand on the row to check; the number given here is used
    // only in the message.
    RowCheck(const Recordset& table, int row) : m_table(table), m_row(row) {}

    void text(int ordinal, const char* field, const QString& expected)
    {
        same(field, rowaccess::text(m_table, ordinal), expected);
    }
    void number(int ordinal, const char* field, int64_t expected)
    {
        same(field, QString::number(rowaccess::number(m_table, ordinal)), QString::number(expected));
    }
    void flag(int ordinal, const char* field, bool expected)
    {
        // The expected value prints as "1" or "0", and the flag read must print the same, so a set
        // flag printed as -1 would count as a difference.
        same(field, QString::number(rowaccess::flag(m_table, ordinal)), QString::number(expected));
    }
    void date(int ordinal, const char* field, double expected)
    {
        // Dates count in days, hence the factor 86400. Half a second is about 0.0000058 days, so
        // six decimals are enough for two differing dates to print differently; with fewer, same()
        // could see equal texts and record nothing.
        const double d = rowaccess::date(m_table, ordinal);
        // Half a second: the dates are whole seconds.
        if (std::fabs(d - expected) * 86400.0 > 0.5)
            same(field, QString::number(d, 'f', 6), QString::number(expected, 'f', 6));
    }
    const QString& result() const { return m_result; }

private:
    void same(const char* field, const QString& value, const QString& expected)
    {
        // Once a difference is recorded, later ones are ignored. The field and both values go in
        // with a single arg call, so a percent sign and digit inside a value is not taken for a
        // placeholder.
        if (m_result.isEmpty() && value != expected)
            m_result = QStringLiteral("row %1: %2 is \"%3\", not \"%4\"")
                           .arg(m_row)
                           .arg(QLatin1String(field), value, expected);
    }
    const Recordset& m_table;
    int m_row;
    QString m_result;
};

template <typename Entry, typename Compare>
QString walk(Recordset& table, const std::vector<Entry>& expected, Compare compare)
{
    // Equal counts keep the index into expected within range in the loop below.
    if (table.RecordCount() != static_cast<int>(expected.size()))
        return QStringLiteral("%1 rows, not %2").arg(table.RecordCount()).arg(expected.size());
    int row = 0;
    // row advances together with the cursor. The walk moves the table's current row and, when
    // nothing differs, leaves it at the end.
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext(), ++row) {
        RowCheck check(table, row);
        compare(check, expected[static_cast<size_t>(row)]);
        if (!check.result().isEmpty())
            return check.result();
    }
    return QString();
}

} // namespace

QString mismatch(Recordset& table, const std::vector<Contact>& expected)
{
    // The order must match the names in fields and, up to Url, the pointers in values. A new text
    // field belongs before Utf8 in all three.
    enum { Last, First, Street, City, Zip, Country, Phone, Mobile, Mail, Url, Utf8, kCount };
    static const rowaccess::FieldList<kCount> fields{{"LastName", "FirstName", "Street", "City", "ZipCode",
                                                      "Country", "Phone", "PhoneMobile", "eMail", "URL",
                                                      "UTF8Flag"}};
    // The field positions are looked up once for this table, before the walk, and reused for every
    // row.
    const auto f = fields.in(table);
    return walk(table, expected, [&](RowCheck& check, const Contact& c) {
        const QString* values[] = {&c.lastName, &c.firstName, &c.street, &c.city,  &c.zipCode,
                                   &c.country,  &c.phone,     &c.mobile, &c.eMail, &c.url};
        for (int i = Last; i <= Url; ++i)
            check.text(f[static_cast<size_t>(i)], fields.name(static_cast<size_t>(i)), *values[i]);
        // Expected on all contacts, since even a plain name such as Anna is sent with the UTF-8
        // charset.
        check.flag(f[Utf8], "UTF8Flag", true);
    });
}

QString mismatch(Recordset& table, const std::vector<Appointment>& expected)
{
    enum {
        Typ,
        Start,
        DTEnd,
        AlarmFlag,
        Alarm,
        Description,
        Text,
        Utf8,
        Recurring,
        RuleType,
        Interval,
        WeekDays,
        DayOfMonth,
        ModKey,
        kCount
    };
    static const rowaccess::FieldList<kCount> fields{
        {"Typ", "Start", "DTEnd", "AAlarmFlag", "AAlarm", "Description", "Text", "UTF8Flag", "IsRecurring",
         "RecurrenceType", "RecurrenceIntervall", "WeekDayMask", "DayOfMonth", "ModKey"}};
    const auto f = fields.in(table);
    return walk(table, expected, [&](RowCheck& check, const Appointment& a) {
        check.text(f[Typ], "Typ", QLatin1String(a.typ));
        // The field differs from row to row, so it is looked up by name here. Only the flag of the
        // entry's own kind is checked, not the other four.
        check.flag(table.Fields().indexOf(QLatin1String(a.statusField)), a.statusField, true);
        check.date(f[Start], "Start", a.start);
        check.date(f[DTEnd], "DTEnd", a.end);
        check.flag(f[AlarmFlag], "AAlarmFlag", true);
        check.date(f[Alarm], "AAlarm", a.alarm);
        check.text(f[Description], "Description", a.description);
        // The description is expected in two fields, Description and Text.
        check.text(f[Text], "Text", a.description);
        check.flag(f[Utf8], "UTF8Flag", a.coded);
        check.flag(f[Recurring], "IsRecurring", true);
        check.text(f[RuleType], "RecurrenceType", QLatin1String(a.ruleType));
        check.number(f[Interval], "RecurrenceIntervall", a.interval);
        // The entry holds a real value only for the parts its rule sets. Comparing weekDays on a
        // daily row, for example, would demand a zero that the text says nothing about.
        if (*a.ruleType == 'W')
            check.number(f[WeekDays], "WeekDayMask", a.weekDays);
        if (*a.ruleType == 'M')
            check.number(f[DayOfMonth], "DayOfMonth", a.dayOfMonth);
        if (*a.ruleType == 'M' || *a.ruleType == 'Y')
            check.text(f[ModKey], "ModKey", QLatin1String(a.modKey));
    });
}

} // namespace corpus
