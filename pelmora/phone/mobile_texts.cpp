// Mobile: building the phone's vCalendar and vCard texts of a row.

#include "pelmora/phone/mobile_texts.h"

#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/unicode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/tables/vcal.h"
#include "pelmora/tables/vcard_phone.h"
#include "platform/oledate/oledate.h"

#include <cmath>

using adodb::Recordset;
using namespace rowaccess;

namespace Mobile {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuotedPrintable = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");

QString escaped(QString text)
{
    Allgemein::CheckSemicolonInToken(text);
    return text;
}

// A plain value never carries a line break into the text: the reader would
// take the rest of it for a new line.
QString plain(const QString& text)
{
    QString out = text;
    out.replace(kCrLf, QStringLiteral(" "));
    return out;
}

QString coded(const QString& text)
{
    return unicode::StringToUniToUTFToQuoted(text);
}

QString dateText(oledate::Date d)
{
    return QString::asprintf("%04d%02d%02d", oledate::Year(d), oledate::Month(d), oledate::Day(d));
}

QString timeText(oledate::Date d)
{
    return QString::asprintf("%02d%02d%02d", oledate::Hour(d), oledate::Minute(d), oledate::Second(d));
}

QString stamp(oledate::Date day, oledate::Date time)
{
    return dateText(day) + u'T' + timeText(time) + u'Z';
}

// The entry text cut to the phone's length for its kind; the phone shows
// the cut text as its description.
QString phoneText(Recordset& rs)
{
    const QString text = rowaccess::text(rs, "Text");
    const int limit = rowaccess::text(rs, "Typ") == u"3" ? Allgemein::Phonecall_Len(text) : 32;
    if (text.size() <= limit)
        return rowaccess::text(rs, "Description");
    const QString cut = text.left(limit);
    set(rs, "Text", cut);
    return cut;
}

QString ruleText(const Recordset& rs)
{
    const QString type = text(rs, "RecurrenceType");
    QString rule = text(rs, "RecurrenceFrequenz");
    const QString interval = QString::number(number(rs, "RecurrenceIntervall"));
    if (type == u"D") {
        rule += interval;
    } else if (type == u"W") {
        rule += interval;
        const int64_t mask = number(rs, "WeekDayMask");
        if (mask > 0) {
            QString words;
            Allgemein::DayOfWeekMaskToString(static_cast<int16_t>(mask & 0x7F), words);
            rule += u' ' + words;
        }
    } else if (type == u"M") {
        rule += text(rs, "ModKey") + interval + u' ' + QString::number(number(rs, "DayOfMonth"));
    } else if (type == u"Y") {
        rule += text(rs, "ModKey") + interval;
    }
    return rule + QStringLiteral(" #") + QString::number(number(rs, "RecurrenceDuration"));
}

// A DESCRIPTION or SUMMARY line: coded with its coding parameters when the
// row is in UTF-8 mode and coding changes the value, plain otherwise.
QString textLine(const QString& property, const QString& value, bool utf8)
{
    if (utf8) {
        const QString v = coded(value);
        if (v != value && v.contains(u'='))
            return property + kQuotedPrintable + escaped(v) + kCrLf;
    }
    return property + u':' + escaped(plain(value)) + kCrLf;
}

} // namespace

QString vCalendarText(Recordset& rs)
{
    vCal::PreSetActEntryFields();
    auto& p = prog().VCalendarLinePrefixes;
    const QString description = phoneText(rs);

    p.CATEGORIES = QStringLiteral("CATEGORIES:") + vCal::categoryWord(rs);
    QString out;
    out.reserve(512);
    out += p.BEGINVCalendar + kCrLf + p.VERSION + kCrLf + p.BEGINVEvent + kCrLf + p.CATEGORIES + kCrLf;

    const oledate::Date start = date(rs, "Start");
    const oledate::Date pattern = date(rs, "PIMRecPatt");
    const bool recurring = flag(rs, "IsRecurring");
    const oledate::Date day = oledate::DatePart(recurring && pattern != 0 ? pattern : start);
    const int64_t span = number(rs, "StartEndDiff");
    const oledate::Date endDay = span >= 0 ? day + double(span) : oledate::DatePart(date(rs, "DTEnd"));
    out += p.DTSTART + stamp(day, start) + kCrLf;
    out += p.DTEND + stamp(endDay, date(rs, "EndTime")) + kCrLf;

    // An alarm keeps its distance in days from the start: one on the day
    // before stays before the start.
    auto alarmDay = [&](oledate::Date alarm) {
        const oledate::Date alarmDate = oledate::DatePart(alarm);
        return alarmDate == 0 ? day : day + (alarmDate - oledate::DatePart(start));
    };
    if (flag(rs, "DAlarmFlag")) {
        const oledate::Date alarm = date(rs, "DAlarm");
        out += p.DALARM + stamp(alarmDay(alarm), alarm) + kCrLf;
    }
    if (flag(rs, "AAlarmFlag")) {
        const oledate::Date alarm = date(rs, "AAlarm");
        out += p.AALARM + stamp(alarmDay(alarm), alarm) + kCrLf;
    }
    if (recurring)
        out += p.RRULE + ruleText(rs) + kCrLf;

    const bool utf8 = flag(rs, "UTF8Flag");
    out += textLine(QStringLiteral("DESCRIPTION"), description, utf8);
    const QString summary = text(rs, "Summary");
    if (!summary.isEmpty())
        out += textLine(QStringLiteral("SUMMARY"), summary, utf8);
    out += p.ENDVEvent + kCrLf + p.ENDVCalendar + kCrLf;
    return out;
}

void vCardLenControl(Recordset& rs)
{
    trappedVoid("Mobile", "vCardLenControl", [&] {
        auto limit = [&](const char* field, qsizetype max) {
            const QString value = text(rs, field);
            if (value.size() > max)
                set(rs, field, value.left(max));
        };
        auto phone = [&](const char* field) {
            limit(field, Allgemein::vCardPhoneNumber_Len(text(rs, field), 40, 41));
        };
        limit("FirstName", 16);
        limit("LastName", 24);
        limit("Company", 16);
        phone("Phone");
        phone("PhoneWork");
        phone("PhoneMobile");
        phone("Fax");
        limit("Street", 40);
        limit("City", 16);
        limit("ZipCode", 8);
        limit("eMail", 40);
        limit("Country", 16);
        QString url = text(rs, "URL");
        if (url.size() > 64) {
            // Only a leading scheme is dropped to make room.
            if (url.startsWith(QLatin1String("http://")))
                url = url.mid(7);
            set(rs, "URL", url.left(64));
        }
    });
}

QString vCardText(Recordset& rs)
{
    vCard::vCardPreSetActEntryFields();
    vCardLenControl(rs);
    auto& p = prog().VCardLinePrefixes;
    auto prefixed = [](const char* property, bool anyCoded) {
        return QString::fromLatin1(property) + (anyCoded ? kQuotedPrintable : QStringLiteral(":"));
    };

    QString out;
    out.reserve(512);
    out += p.BEGIN + kCrLf + p.VERSION + kCrLf;

    const QString last = coded(text(rs, "LastName"));
    const QString first = coded(text(rs, "FirstName"));
    if (!last.isEmpty() || !first.isEmpty()) {
        p.N = prefixed("N", last.contains(u'=') || first.contains(u'='));
        out += p.N + escaped(last) + u';' + escaped(first) + kCrLf;
    }
    const QString company = coded(text(rs, "Company"));
    if (!company.isEmpty()) {
        p.ORG = prefixed("ORG", company.contains(u'='));
        out += p.ORG + escaped(company) + kCrLf;
    }
    // The postal code is coded with the other parts: a coded line would
    // otherwise decode a "=" of it.
    const QString address[] = {coded(text(rs, "Street")), coded(text(rs, "City")), coded(text(rs, "ZipCode")),
                               coded(text(rs, "Country"))};
    bool anyAddress = false;
    bool anyCoded = false;
    for (const QString& part : address) {
        anyAddress = anyAddress || !part.isEmpty();
        anyCoded = anyCoded || part.contains(u'=');
    }
    if (anyAddress) {
        p.ADR = prefixed("ADR", anyCoded);
        out += p.ADR + u';' + u';' + escaped(address[0]) + u';' + escaped(address[1]) + u';' + u';' +
               escaped(address[2]) + u';' + escaped(address[3]) + kCrLf;
    }
    auto plainLine = [&](const QString& prefix, const char* field) {
        const QString value = text(rs, field);
        if (!value.isEmpty())
            out += prefix + escaped(plain(value)) + kCrLf;
    };
    plainLine(p.EMAIL, "eMail");
    plainLine(p.URL, "URL");
    plainLine(p.TELHome, "Phone");
    plainLine(p.TELWork, "PhoneWork");
    plainLine(p.TELFax, "Fax");
    plainLine(p.TELCell, "PhoneMobile");
    if (flag(rs, "Categories"))
        out += p.CATEGORIES + escaped(plain(text(rs, "MobileCategoriesText"))) + kCrLf;
    out += p.END + kCrLf;
    return out;
}

} // namespace Mobile
