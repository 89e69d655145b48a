/*
 * Builds made-up calendar entries and contacts for both sides of a sync, and reads back which
 * entry a text belongs to. One generator is passed by reference through the builders, so the order
 * of draws is shared state: a draw added or moved changes the entries that follow it. A text first
 * gets a length around its field's limit and is then filled character by character behind its tag.
 * The store's side comes out as structures, the phone's as finished vCalendar and vCard texts, and
 * tagOf recovers the number that lets an entry be followed from one side to the other.
 */
#pragma once
// Random entries for the twice-sync test: appointments and contacts of a PIM
// store, calendar entries and cards of a phone, from one seed. Texts run
// around every length the phone keeps, with blanks at both ends and at the
// cut, characters beyond Windows-1252, control characters and emoji; series
// of every kind, with and without an end.
//
// Every entry carries a tag that names it on either side: "#Q0007#" in an
// appointment's subject, "#P0007#" in a phone entry's text, "#C0007#" and
// "#K0007#" in a last name; a phone call's number begins with "77" (store)
// or "88" (phone) and the four digits.

#include "platform/oledate/oledate.h"
#include "platform/outlook/outlook.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <random>
#include <vector>

namespace randomentries {

// The generator's state moves on with each draw. A copy would repeat the draws of its original,
// which is why the builders take it by reference.
class Rng {
public:
    explicit Rng(uint32_t seed) : m_gen(seed) {}
    // Gives 0 to n - 1, so n must be at least 1; below(0) would ask for the range 0 to -1, which
    // the distribution does not allow. Every choice from a list comes down to this call, so no
    // list may be empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_gen); }
    // Both ends are included: between(-2, 3) calls below(6) and shifts its 0 to 5 down to -2 to 3.
    // The high end must not lie under the low one.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the list. Where the list is a temporary, the item has to be copied
    // within the same statement, as the list is gone after it.
    template <class T> const T& pick(const std::vector<T>& items) { return items[size_t(below(int(items.size())))]; }

private:
    std::mt19937 m_gen;
};

// One character of free text, most often a letter.
inline QString oneCharacter(Rng& r, bool rich)
{
    static const QString latin = QStringLiteral("äöüßéèñçÆ€„š");
    static const QString beyond = QStringLiteral("ŁőčΩ中ğ");
    static const QStringList controls = {QStringLiteral("\x01"), QStringLiteral("\x1f"), QStringLiteral("\t"),
                                         QStringLiteral("\r\n"), QStringLiteral("\n"),   QStringLiteral("\r"),
                                         QStringLiteral("\x7f"), QString(QChar(0x85))};
    // Each emoji takes two UTF-16 units and is kept as a whole string; indexing into a QString, as
    // for the letters above, would give half a character.
    static const QStringList emoji = {QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x8E\x89")};
    static const QString syntax = QStringLiteral(";:=,\\");
    // One roll picks the kind by bands. In rich text, of 100 rolls 14 give a blank, 5 a digit, 53
    // a letter, 8 a character from latin, 6 one from beyond, 5 a control, 3 an emoji and 6 a
    // syntax character.
    const int roll = r.below(100);
    if (roll < 14)
        return QStringLiteral(" ");
    if (roll < 19)
        return QString(QChar(u'0' + r.below(10)));
    // Without rich, all rolls from 19 up end here, so the text holds nothing but blanks, digits
    // and ASCII letters. The phone's uncoded lines rely on this.
    if (!rich || roll < 72)
        return QString(QChar((r.chance(50) ? u'a' : u'A') + r.below(26)));
    if (roll < 80)
        return QString(latin[r.below(int(latin.size()))]);
    if (roll < 86)
        return QString(beyond[r.below(int(beyond.size()))]);
    if (roll < 91)
        return controls[size_t(r.below(int(controls.size())))];
    if (roll < 94)
        return emoji[size_t(r.below(int(emoji.size())))];
    return QString(syntax[r.below(int(syntax.size()))]);
}

// A length near `limit` (just under, at, just over, far over) or well under it.
inline int lengthAround(Rng& r, int limit, int shortest)
{
    // With limit 32 and shortest 8, 45 rolls in 100 give 30 to 35, the next 20 give 36 to 62, and
    // the remaining 35 give 8 to 29.
    const int roll = r.below(100);
    if (roll < 45)
        return std::max(shortest, limit + r.between(-2, 3));
    if (roll < 65)
        return limit + r.between(4, 30);
    // The inner maximum keeps the range from turning upside down when the limit is less than three
    // above the shortest length.
    return r.between(shortest, std::max(shortest, limit - 3));
}

// Free text of about `length` units beginning (after blanks) with `head`;
// blanks may stand at both ends and where the phone cuts at `limit`.
inline QString freeText(Rng& r, const QString& head, int length, int limit, bool rich = true)
{
    QString text;
    // These blanks count towards the length, unlike the ones added at the end.
    if (r.chance(20))
        text += QString(r.between(1, 3), u' ');
    text += head;
    // The head is never shortened: if blanks and head already reach the length, nothing is added.
    // A two-unit piece, such as an emoji or CR LF, can carry the text one unit past the length.
    while (text.size() < length)
        text += oneCharacter(r, rich);
    if (text.size() > limit && r.chance(30)) {
        // Blanks just before the cut.
        const int blanks = r.between(1, 2);
        // Overwrites the last one or two units that fit within the limit, at 31 and 30 for a limit
        // of 32. Up to three leading blanks and the head come first, so the condition keeps the
        // blanks clear of them and the tag stays readable.
        for (int i = 1; i <= blanks && limit - i > head.size() + 3; ++i)
            text[limit - i] = u' ';
    }
    if (r.chance(20))
        text += QString(r.between(1, 3), u' ');
    return text;
}

// The number is padded to four digits, 7 giving "#Q0007#". From 10000 on it would have five, which
// tagOf does not match, so counts must stay at 9999 or below.
inline QString tag(char side, int n)
{
    return QStringLiteral("#%1%2#").arg(QLatin1Char(side)).arg(n, 4, 10, QLatin1Char('0'));
}

// A number to dial, beginning with `prefix` and `n`, of about `length` characters.
inline QString callNumber(Rng& r, const QString& prefix, int n, int length)
{
    // The plus sign, prefix and number are written whole even if the length is smaller. Entry 7
    // with prefix 77 begins "770007" or "+770007", and tagOf reads "770007" from both. The random
    // digits follow directly, so a five-digit number could not be told from a four-digit one.
    QString text = (r.chance(40) ? QStringLiteral("+") : QString()) + prefix
                   + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    while (text.size() < length)
        text += QChar(u'0' + r.below(10));
    return text;
}

// A phone number as people write them.
inline QString phoneNumber(Rng& r, int limit)
{
    static const QString digits = QStringLiteral("0123456789");
    static const QString marks = QStringLiteral(" -/()");
    QString text = r.chance(30) ? QStringLiteral("+") : QString();
    // One number in four is sized around the limit, the others have 4 to 18 characters. A leading
    // plus counts, and marks may stand anywhere, even first or side by side.
    const int length = r.chance(25) ? lengthAround(r, limit, 3) : r.between(4, 18);
    while (text.size() < length)
        text += r.chance(80) ? digits[r.below(10)] : marks[r.below(int(marks.size()))];
    return text;
}

// --- The PIM store's side ------------------------------------------------------

struct SeriesEnd {
    int32_t count = 0;     // occurrences, 0 for none
    oledate::Date until = 0; // last day, 0 for none
};

// The defaults describe a plain single appointment. The pattern has meaning only while series is
// set, and the end may equal the start.
struct StoreAppointment {
    QString subject;
    int32_t meetingStatus = 0;
    QString categories;
    oledate::Date start = 0, end = 0;
    bool allDay = false;
    // Zero is a real reminder, at the start itself, so "without" needs a negative value.
    int reminder = -1; // minutes before the start, -1 without
    bool series = false;
    outlook::PatternData pattern;
};

// A property that is missing from the list was left out on purpose; storeContacts adds each
// property at most once.
struct StoreContact {
    std::vector<std::pair<outlook::Prop, QString>> values;
};

// Appointments around `today` (days -10 to +20), of every kind the program
// knows; `call` is the category name of a phone call.
inline std::vector<StoreAppointment> storeAppointments(Rng& r, int count, oledate::Date today,
                                                       const QStringList& kindCategories, const QString& call)
{
    std::vector<StoreAppointment> out;
    for (int n = 1; n <= count; ++n) {
        StoreAppointment a;
        // Of 100 rolls, 12 make a phone call, 10 set the meeting status, 18 take one of the given
        // categories, 5 take a list of two categories, and 55 stay without either. The given
        // category list must not be empty.
        const int kind = r.below(100);
        if (kind < 12) {
            a.categories = call;
            a.subject = callNumber(r, QStringLiteral("77"), n, lengthAround(r, 40, 8));
        } else {
            a.subject = freeText(r, tag('Q', n), lengthAround(r, 32, 8), 32);
            if (kind < 22)
                a.meetingStatus = 1;
            else if (kind < 40)
                a.categories = kindCategories[size_t(r.below(int(kindCategories.size())))];
            else if (kind < 45)
                a.categories = QStringLiteral("Holiday, Work");
        }
        const oledate::Date day = today + r.between(-10, 20);
        // Dates count in days, so minutes are divided by 1440: 9:30 is 570 / 1440. Starts fall on
        // quarter hours from 6:00 to 20:45, provided today is a whole day without a time.
        a.start = day + (r.between(6, 20) * 60 + 15 * r.below(4)) / 1440.0;
        // Lasts 0 to 180 minutes, and in 15 of 100 cases one to three whole days more, so both
        // empty and multi-day appointments occur.
        a.end = a.start + (r.chance(15) ? r.between(1, 3) * 1.0 : 0) + 15 * r.between(0, 12) / 1440.0;
        a.allDay = r.chance(5);
        if (r.chance(30))
            a.reminder = r.pick(std::vector<int>{0, 15, 60, 1440});
        if (r.chance(40)) {
            a.series = true;
            auto& p = a.pattern;
            p.patternStart = oledate::DatePart(a.start);
            // Doubled case labels are weights: weekly, monthly by date and the nth-weekday kinds
            // each get two of nine rolls, the other three kinds one each.
            switch (r.below(9)) {
            case 0:
                p.type = outlook::olRecursDaily;
                p.interval = r.pick(std::vector<int32_t>{1, 2, 7, 14});
                break;
            case 1:
            case 2:
                p.type = outlook::olRecursWeekly;
                p.interval = r.pick(std::vector<int32_t>{1, 1, 2});
                // One bit for each weekday, Sunday being 1, Monday 2 and Wednesday 8. Half of the
                // weekly series meet on the start's weekday; the others take any set but the empty
                // one, which may leave out the start's own day.
                p.dayOfWeekMask = r.chance(50) ? 1 << (oledate::Weekday(day) - 1) : r.between(1, 127);
                break;
            case 3:
            case 4:
                p.type = outlook::olRecursMonthly;
                p.interval = r.pick(std::vector<int32_t>{1, 1, 2});
                p.dayOfMonth = oledate::Day(day);
                break;
            case 5:
                p.type = outlook::olRecursYearly;
                p.dayOfMonth = oledate::Day(day);
                p.monthOfYear = oledate::Month(day);
                break;
            case 6:
                // Every day that is one of some weekdays, the start's among them.
                p.type = outlook::olRecursDaily;
                // The shift binds before the or: a drawn 3, Sunday and Monday, with a start on
                // Wednesday gives 3 | 8 = 11.
                p.dayOfWeekMask = r.between(1, 127) | 1 << (oledate::Weekday(day) - 1);
                break;
            default:
                // The start's place among its weekdays of the month (5 the
                // last), monthly or in the start's month each year.
                p.type = r.chance(50) ? outlook::olRecursMonthNth : outlook::olRecursYearNth;
                p.dayOfWeekMask = 1 << (oledate::Weekday(day) - 1);
                // Days 1 to 7 give 1, day 15 gives 14 / 7 + 1 = 3, and days 29 to 31 give 5.
                p.instance = (oledate::Day(day) - 1) / 7 + 1;
                if (p.type == outlook::olRecursYearNth)
                    p.monthOfYear = oledate::Month(day);
                break;
            }
            // Removes one occurrence, one to ten days after the start at the same time of day. The
            // day is not matched with the pattern, so for a weekly series it may be one on which
            // nothing takes place.
            if (r.chance(20))
                p.deleted = {oledate::DatePart(a.start) + r.between(1, 10) + oledate::TimePart(a.start)};
            // Rolls 0 and 3 leave the series without an end. A count and an end date are never set
            // together, and the end date may be the first day itself.
            const int end = r.below(4);
            if (end == 1)
                p.occurrences = r.between(1, 12);
            else if (end == 2)
                p.patternEnd = p.patternStart + r.between(0, 60);
        }
        out.push_back(a);
    }
    return out;
}

inline std::vector<StoreContact> storeContacts(Rng& r, int count)
{
    using P = outlook::Prop;
    std::vector<StoreContact> out;
    for (int n = 1; n <= count; ++n) {
        StoreContact c;
        // Leaves the property out in a quarter of the calls, so after the chance(50) below a
        // company name appears in 37.5 of 100 contacts.
        auto text = [&](P p, int limit) {
            if (r.chance(25))
                return;
            c.values.emplace_back(p, freeText(r, QString(), lengthAround(r, limit, 1), limit));
        };
        // Added without a chance to skip it, because the last name carries the tag.
        c.values.emplace_back(P::LastName, freeText(r, tag('C', n), lengthAround(r, 24, 8), 24));
        text(P::FirstName, 16);
        if (r.chance(50))
            text(P::CompanyName, 16);
        for (P p : {P::HomeTelephoneNumber, P::BusinessTelephoneNumber, P::MobileTelephoneNumber,
                    P::HomeFaxNumber, P::BusinessFaxNumber})
            if (r.chance(50))
                c.values.emplace_back(p, phoneNumber(r, 40));
        text(P::Email1Address, 40);
        for (P p : {P::HomeAddressStreet, P::BusinessAddressStreet})
            text(p, 40);
        for (P p : {P::HomeAddressCity, P::BusinessAddressCity, P::HomeAddressCountry, P::BusinessAddressCountry})
            text(p, 16);
        for (P p : {P::HomeAddressPostalCode, P::BusinessAddressPostalCode})
            text(p, 8);
        if (r.chance(60)) {
            // The scheme comes on top of the drawn length: a text of 64 units becomes 71.
            const QString scheme = r.chance(50) ? QStringLiteral("http://") : QString();
            c.values.emplace_back(P::BusinessHomePage,
                                  scheme + freeText(r, QString(), lengthAround(r, 64, 4), 64));
        }
        if (r.chance(30))
            c.values.emplace_back(P::Categories, r.pick(std::vector<QString>{QStringLiteral("VIP"), QStringLiteral("vip"),
                                                                             QStringLiteral("Friends, VIP")}));
        out.push_back(c);
    }
    return out;
}

// --- The phone's side ----------------------------------------------------------

// A value of a phone text line: plain in Windows-1252 without control
// characters, or coded as UTF-8 quoted-printable with anything in it.
struct PhoneValue {
    QString parameters; // ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE" or empty
    QString text;       // as it stands in the line
};

// Works on the UTF-8 bytes, so "ä" becomes "=C3=A4" and a blank "=20". Line breaks turn into
// "=0D=0A", which keeps the value on one line however long it is. A "#" stays as it is, so a tag
// can be read even from the coded text.
inline QString quoted(const QString& text)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        // Plain char may be signed; without the cast, bytes from 128 up could turn negative and
        // spoil the hexadecimal digits.
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 33 && b <= 126 && b != '=' && b != ';')
            out += QChar(b);
        else if (b == ';')
            out += QStringLiteral("\\;");
        else
            out += QStringLiteral("=%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// The limit refers to the text before coding; 32 times "ä" fills 192 characters in the line. Only
// the coded half gets rich text, as the plain half has no way to carry it.
inline PhoneValue phoneValue(Rng& r, const QString& head, int length, int limit)
{
    if (r.chance(50)) {
        const QString text = freeText(r, head, length, limit, true);
        return {QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE"), quoted(text)};
    }
    QString text = freeText(r, head, length, limit, false);
    text.replace(u';', QStringLiteral("\\;"));
    return {QString(), text};
}

// T and Z are quoted and so written as plain letters; the format itself converts no time zone.
// 8:30 on 2 March 2026 reads "20260302T083000Z".
inline QString stamp(oledate::Date d)
{
    return oledate::toQDateTime(d).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

inline QStringList phoneCalendar(Rng& r, int count, oledate::Date today)
{
    static const QStringList kinds = {QStringLiteral("MISCELLANEOUS"), QStringLiteral("MEETING"),
                                      QStringLiteral("ANNIVERSARY"),   QStringLiteral("TCELEBRATE"),
                                      QStringLiteral("VALENTINE"),     QStringLiteral("PHONE CALL")};
    static const char* const days[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    QStringList out;
    for (int n = 1; n <= count; ++n) {
        const QString kind = kinds[r.below(int(kinds.size()))];
        const oledate::Date day = today + r.between(-5, 16);
        const oledate::Date start = day + (r.between(7, 21) * 60 + 30 * r.below(2)) / 1440.0;
        // Lasts 0 to 120 minutes in half-hour steps, one time in ten a day longer.
        const oledate::Date end = start + (r.chance(10) ? 1.0 : 0) + 30 * r.between(0, 4) / 1440.0;
        QStringList lines = {QStringLiteral("CATEGORIES:") + kind, QStringLiteral("DTSTART:") + stamp(start),
                             QStringLiteral("DTEND:") + stamp(end)};
        if (r.chance(25))
            lines << QStringLiteral("AALARM:") + stamp(start - 15 / 1440.0);
        if (r.chance(10))
            lines << QStringLiteral("DALARM:") + stamp(start - 5 / 1440.0);
        if (r.chance(35)) {
            const QString weekday = QString::fromLatin1(days[oledate::Weekday(day) - 1]);
            const QString dom = QString::number(oledate::Day(day));
            const int nth = (oledate::Day(day) - 1) / 7 + 1;
            // Counts from the front with a plus, or from the end with a minus. Day 10 is the
            // second of its weekday, "2+"; a fifth one, on day 29 to 31, is surely the last, so it
            // is written "1-".
            const QString place = nth == 5 ? QStringLiteral("1-") : QString::number(nth) + u'+';
            // The whole list is built for each series and one rule drawn from it, each equally
            // likely. "#0" means no end and other numbers limit the series; the rule with a stamp
            // ends at 23:00 on the tenth day after the start instead.
            const QStringList rules = {
                QStringLiteral("D1 #0"),  QStringLiteral("D1 #5"),          QStringLiteral("D2 #0"),
                QStringLiteral("D7 #0"),  QStringLiteral("D14 #3"),         QStringLiteral("W1 ") + weekday + QStringLiteral(" #0"),
                // A phone's weekly series starts on one of its days.
                QStringLiteral("W1 ") + weekday + QStringLiteral(" MO FR #6"), QStringLiteral("W2 ") + weekday + QStringLiteral(" #0"),
                QStringLiteral("MD1 ") + dom + QStringLiteral(" #0"), QStringLiteral("MD1 ") + dom + QStringLiteral(" #4"),
                QStringLiteral("YD1 #0"), QStringLiteral("D1 ") + stamp(oledate::DatePart(start) + 10 + 23.0 / 24),
                // The start's place among its weekdays of the month.
                QStringLiteral("MP1 ") + place + u' ' + weekday + QStringLiteral(" #0"),
                QStringLiteral("MP12 ") + place + u' ' + weekday + QStringLiteral(" #3")};
            lines << QStringLiteral("RRULE:") + rules[r.below(int(rules.size()))];
            if (r.chance(20))
                lines << QStringLiteral("EXDATE:") + stamp(start + r.between(1, 10));
        }
        // A call's text is its number, without parameters, and is found by its leading 88; other
        // kinds carry a P tag.
        if (kind == u"PHONE CALL") {
            lines << QStringLiteral("DESCRIPTION:") + callNumber(r, QStringLiteral("88"), n, lengthAround(r, 40, 8));
        } else {
            const PhoneValue v = phoneValue(r, tag('P', n), lengthAround(r, 32, 8), 32);
            lines << QStringLiteral("DESCRIPTION") + v.parameters + u':' + v.text;
        }
        QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n");
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        out << text + QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    return out;
}

inline QStringList phoneCards(Rng& r, int count)
{
    QStringList out;
    for (int n = 1; n <= count; ++n) {
        QStringList lines;
        // Names, organisation and address travel coded when they need it.
        auto structured = [&](const QString& property, const std::vector<QString>& parts) {
            // The parameters apply to the whole property, so a single character that needs coding
            // in one part makes all parts coded.
            bool coded = false;
            QStringList values;
            for (const QString& part : parts) {
                for (const QChar c : part)
                    coded = coded || c.unicode() > 126 || c.unicode() < 32 || c == u'=';
            }
            for (const QString& part : parts) {
                QString v = coded ? quoted(part) : part;
                if (!coded)
                    v.replace(u';', QStringLiteral("\\;"));
                values << v;
            }
            lines << property + (coded ? QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE") : QString())
                         + u':' + values.join(u';');
        };
        // Text without rich has no semicolon, so the postal code can pass through structured below
        // without being escaped twice.
        auto plain = [&](int limit) {
            QString text = freeText(r, QString(), lengthAround(r, limit, 1), limit, false);
            text.replace(u';', QStringLiteral("\\;"));
            return text;
        };
        structured(QStringLiteral("N"), {freeText(r, tag('K', n), lengthAround(r, 24, 8), 24),
                                         freeText(r, QString(), lengthAround(r, 16, 1), 16)});
        if (r.chance(40))
            structured(QStringLiteral("ORG"), {freeText(r, QString(), lengthAround(r, 16, 1), 16)});
        // Empty parts hold their places, as a part is known only by its position: two empty,
        // street, city, one empty, postal code, country.
        if (r.chance(50))
            structured(QStringLiteral("ADR"), {QString(), QString(), freeText(r, QString(), lengthAround(r, 40, 1), 40),
                                               freeText(r, QString(), lengthAround(r, 16, 1), 16), QString(),
                                               plain(8), freeText(r, QString(), lengthAround(r, 16, 1), 16)});
        if (r.chance(50))
            lines << QStringLiteral("EMAIL:") + plain(40);
        if (r.chance(30))
            lines << QStringLiteral("URL:") + plain(64);
        for (const char* tel : {"TEL;HOME:", "TEL;WORK:", "TEL;CELL:", "TEL;FAX:"})
            if (r.chance(45))
                lines << QString::fromLatin1(tel) + phoneNumber(r, 40);
        if (r.chance(25))
            lines << QStringLiteral("CATEGORIES:VIP");
        QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\n");
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        out << text + QStringLiteral("END:VCARD\r\n");
    }
    return out;
}

// The tag of an entry's text: "Q0007", "P0007", "C0007", "K0007", "770007",
// "880007"; empty when it carries none.
inline QString tagOf(const QString& text)
{
    static const QRegularExpression free(QStringLiteral("#([QPCK]\\d{4})#"));
    static const QRegularExpression call(QStringLiteral("^\\+?((77|88)\\d{4})"));
    // Tried first and anywhere in the text. Random characters never include "#", so such a tag
    // cannot arise by chance.
    if (const auto m = free.match(text); m.hasMatch())
        return m.captured(1);
    // Trimming removes blanks around the number, and the plus stays outside the capture. A
    // contact's phone number could match by chance, so this suits the text of calendar entries.
    if (const auto m = call.match(text.trimmed()); m.hasMatch())
        return m.captured(1);
    return {};
}

} // namespace randomentries
