/*
 * Fills an empty state folder with a phone image and a PIM store whose entries lie around the date
 * passed in. The tables hold days as offsets from that date, and small text builders turn their
 * rows into calendar and contact texts. ensureDemoData takes a lock file first, then looks for
 * each half and makes only what is absent. The phone receives its entries and cards one by one, in
 * the vCalendar 1.0 style; the store's texts are built whole, written to temporary files and
 * imported. Failures found here leave through vb::Raise, so no caller gets a result to check.
 */
#include "pelmora/app/demo_data.h"

#include "platform/errors/vberror.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>

#include <iterator>

namespace Main_Modul {

namespace {

// Joins a date and a table time into the basic form without a zone, so the value is a local time:
// a time of "091500" ends in T091500. The time goes in unchecked and must be six digits, HHmmss.
QString stamp(const QDate& day, const char* time)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + u'T' + QString::fromLatin1(time);
}

// Wraps the property lines of one entry in a calendar of its own. The join puts CRLF only between
// lines; the closing text brings the one after the last line. Values are not escaped, so table
// texts must hold no line break.
QString phoneEntry(const QStringList& lines)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n") + lines.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

QString phoneCard(const char* last, const char* first, const char* phone)
{
    // The three values go in through one arg() call, which replaces all the places in a single
    // pass, so a percent sign inside a name could not be taken for a later place.
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:%1;%2\r\nTEL;CELL:%3\r\nEND:VCARD\r\n")
        .arg(QString::fromUtf8(last), QString::fromUtf8(first), QString::fromLatin1(phone));
}

// One phone calendar entry: its kind, its day (days from today; -100 this
// week's Monday), its start and end times, an alarm minutes before its start
// (0 none) and a series rule.
struct PhoneEntry {
    const char* category;
    int day;
    const char* start;
    // On the same day as the start, since makePhone stamps both times with one date; an entry
    // across midnight cannot be expressed.
    const char* end;
    int alarmMinutes;
    // In the vCalendar 1.0 grammar, unlike the store's rules: "D1 #10" is daily, ten times, and
    // "#0" is a series without an end. Null for a single entry.
    const char* rule;
    const char* text;
};

// About fifteen entries around today: meetings, calls, memos and birthdays,
// a daily, a weekly and a yearly series, and alarms.
const PhoneEntry kPhoneEntries[] = {
    {"MEETING", 1, "100000", "110000", 15, nullptr, "Project review"},
    {"PHONE CALL", 2, "143000", "144500", 5, nullptr, "Call the garage"},
    {"MISCELLANEOUS", -100, "080000", "083000", 0, "W1 MO #0", "Weekly planning"},
    {"ANNIVERSARY", 5, "000000", "235900", 0, "YM1 #0", "Anna's birthday"},
    {"MISCELLANEOUS", 0, "063000", "070000", 0, "D1 #10", "Morning run"},
    {"MEETING", 3, "091500", "100000", 30, nullptr, "Dentist"},
    {"PHONE CALL", 0, "190000", "191500", 0, nullptr, "Call mum"},
    {"MISCELLANEOUS", 1, "120000", "121500", 0, nullptr, "Buy train tickets"},
    {"MEETING", 4, "123000", "133000", 10, nullptr, "Team lunch"},
    {"MEETING", 8, "180000", "193000", 60, nullptr, "Parents' evening"},
    {"MISCELLANEOUS", 10, "080000", "090000", 0, nullptr, "Car service"},
    {"MEETING", 14, "065500", "094000", 120, nullptr, "Flight to Lisbon"},
    {"PHONE CALL", 6, "110000", "113000", 0, nullptr, "Call the insurance"},
    {"ANNIVERSARY", 20, "000000", "235900", 0, "YM1 #0", "Wedding anniversary"},
    {"MISCELLANEOUS", 12, "170000", "171500", 0, nullptr, "Tax return"},
};

// Last name, first name and number, in the order of phoneCard's parameters. All three are plain
// texts, so the compiler does not notice swapped columns.
const char* const kPhoneCards[][3] = {
    {"Hoffmann", "Anna", "+49 170 1112223"},  {"Okafor", "Daniel", "+44 7700 900123"},
    {"Lindqvist", "Maja", "+46 70 123 45 67"}, {"Rossi", "Marco", "+39 333 1234567"},
    {"Nowak", "Ewa", "+48 601 234 567"},       {"Dubois", "Léa", "+33 6 12 34 56 78"},
    {"Schäfer", "Jürgen", "+49 171 2345678"},  {"García", "Lucía", "+34 612 345 678"},
    {"Jensen", "Søren", "+45 20 12 34 56"},    {"Murphy", "Siobhan", "+353 87 123 4567"},
    {"Novák", "Petr", "+420 601 123 456"},     {"Tanaka", "Yuki", "+81 90 1234 5678"},
    {"Silva", "João", "+351 912 345 678"},     {"Kowalczyk", "Piotr", "+48 602 345 678"},
    {"van Dijk", "Sanne", "+31 6 12345678"},   {"Papadopoulos", "Eleni", "+30 691 234 5678"},
    {"Müller", "Hans", "+49 172 3456789"},     {"Larsen", "Ingrid", "+47 412 34 567"},
    {"Smith", "Olivia", "+44 7700 900456"},    {"Garage", "Autohaus", "+49 30 555 0101"},
};

void makePhone(const QString& dir, const QDate& today)
{
    // The model, calendar places and phonebook capacity the phoneimage tool
    // gives a new phone.
    rlx::PhoneImage image = rlx::PhoneImage::create(dir);
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday. A Wednesday gives 1 - 3, two days
    // back; a Sunday gives 1 - 7, six days back, so the week's Monday is never after today.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    int index = 1;
    for (const PhoneEntry& e : kPhoneEntries) {
        // A weekly series starts on this week's Monday.
        const QDate first = e.day == -100 ? monday : today.addDays(e.day);
        // Needed only for the alarm below; DTSTART and DTEND take their times straight from the
        // table.
        const QDateTime start(first, QTime::fromString(QString::fromLatin1(e.start), QStringLiteral("HHmmss")));
        QStringList lines{QStringLiteral("CATEGORIES:") + QString::fromLatin1(e.category),
                          QStringLiteral("DTSTART:") + stamp(first, e.start),
                          QStringLiteral("DTEND:") + stamp(first, e.end)};
        // The phone's alarm is a point in time, not a distance as in the store: 15 minutes before
        // 10:00 is written as 09:45. Counting on a full date and time lets an alarm shortly after
        // midnight fall on the day before.
        if (e.alarmMinutes > 0)
            lines << QStringLiteral("AALARM:") +
                         start.addSecs(-60 * e.alarmMinutes).toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
        if (e.rule)
            lines << QStringLiteral("RRULE:") + QString::fromLatin1(e.rule);
        lines << QStringLiteral("DESCRIPTION:") + QString::fromUtf8(e.text);
        // Entries are numbered from 1 in table order, so moving a row changes the number its entry
        // gets.
        com::check(image.addCalendarEntry(index++, phoneEntry(lines)));
    }
    for (const auto& card : kPhoneCards)
        com::check(image.addCard(phoneCard(card[0], card[1], card[2])));
}

// Writes the text as UTF-8. The file is not opened in text mode, so the CRLF line ends reach it
// exactly as the builders made them.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        vb::Raise(75, QStringLiteral("ensureDemoData"), path);
}

// One appointment of the store: days from today, start and end times, a
// series rule, a reminder (minutes, 0 none), attendees, its subject.
struct StoreAppointment {
    // -200 is no offset but the mark for this week's Friday, which storeCalendar tests for before
    // it counts days.
    int day;
    const char* start;
    const char* end;
    // An iCalendar 2.0 rule, written unchanged after RRULE:, or null for a single appointment.
    // "FREQ=DAILY;COUNT=5" gives five days in a row; without COUNT, as in "FREQ=YEARLY", the
    // series has no end.
    const char* rule;
    int reminder;
    bool meeting;
    const char* subject;
};

// About thirty appointments, some of them series, some with text beyond
// ASCII; all of it within the phone calendar's code page, so that a first
// sync carries every one of them (the contacts' names go out coded and may
// hold any character).
const StoreAppointment kAppointments[] = {
    {1, "100000", "110000", nullptr, 15, true, "Project review"},
    {3, "091500", "100000", nullptr, 30, true, "Dentist"},
    {-200, "180000", "193000", "FREQ=WEEKLY;BYDAY=FR;COUNT=10", 0, false, "Football training"},
    {0, "120000", "130000", nullptr, 0, false, "Mittagessen mit Jörg"},
    {2, "090000", "093000", "FREQ=DAILY;COUNT=5", 0, false, "Stand-up"},
    {4, "150000", "160000", nullptr, 10, true, "Réunion d'équipe"},
    {5, "190000", "220000", nullptr, 0, false, "Théâtre: La Mouette"},
    {6, "100000", "120000", nullptr, 0, false, "Brunch at the café"},
    {7, "083000", "093000", "FREQ=MONTHLY;COUNT=6", 0, false, "Budget check"},
    {8, "140000", "150000", nullptr, 15, false, "Physiotherapy"},
    {9, "110000", "113000", nullptr, 0, true, "Interview Zoë Ångström"},
    {10, "170000", "180000", nullptr, 0, false, "Piano lesson"},
    {11, "093000", "103000", nullptr, 0, true, "Quarterly planning"},
    {12, "000000", "235900", "FREQ=YEARLY", 0, false, "Mother's birthday"},
    {13, "160000", "170000", nullptr, 0, false, "Parent-teacher meeting"},
    {14, "080000", "090000", nullptr, 60, false, "Car inspection"},
    {15, "200000", "213000", nullptr, 0, false, "Book club: Cien años de soledad"},
    {16, "130000", "140000", nullptr, 0, true, "Lunch with the Müllers"},
    {17, "100000", "103000", nullptr, 0, false, "Bank appointment"},
    {18, "190000", "200000", "FREQ=WEEKLY;BYDAY=TU,TH;COUNT=8", 0, false, "Yoga"},
    {19, "090000", "170000", nullptr, 0, false, "Workshop in Kraków"},
    {20, "150000", "153000", nullptr, 0, false, "Haircut"},
    {21, "110000", "120000", nullptr, 5, true, "Customer call: Søndergaard"},
    {22, "180000", "190000", nullptr, 0, false, "Volunteer shift"},
    {23, "074500", "081500", nullptr, 0, false, "Flight check-in"},
    {24, "100000", "110000", nullptr, 0, false, "Vet: Minou"},
    {25, "140000", "160000", nullptr, 0, true, "Board meeting"},
    {26, "200000", "220000", nullptr, 0, false, "Concert: Sinfonía"},
    {27, "090000", "100000", "FREQ=MONTHLY", 0, false, "Pay rent"},
    {28, "120000", "123000", nullptr, 0, false, "Pick up dry cleaning"},
};

const char* const kLastNames[] = {"Berger", "Moreau",  "Fischer",  "Nakamura", "Okonkwo", "Larsson", "Łukasik",
                                  "Rossi",  "Dubois",  "Schröder", "Novák",    "García",  "Jensen",  "O'Brien",
                                  "Kim",    "Haddad",  "Petrov",   "Yılmaz",   "Costa",   "Nguyen",  "Weiß",
                                  "Álvarez", "Lehmann", "Kovač",   "Smith"};
const char* const kFirstNames[] = {"Anna",  "Claire", "Jürgen", "Hiro",   "Chidi", "Åsa",    "Zofia", "Luca",  "Élodie",
                                   "Mats",  "Petra",  "José",   "Freja",  "Liam",  "Min-jun", "Yasmin", "Irina", "Emre",
                                   "Inês",  "Linh",   "Björn",  "Lucía",  "Tobias", "Ana",   "Grace"};

QString storeCalendar(const QDate& today)
{
    // Keeps the first training on the weekday its BYDAY=FR names. From a Wednesday (3) it is two
    // days ahead; from a Sunday (7) it is two days back, so the series may begin in the past.
    const QDate friday = today.addDays(5 - today.dayOfWeek());
    QString ics = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pelmora//Demo//EN\r\n");
    int uid = 0;
    for (const StoreAppointment& a : kAppointments) {
        // The weekly training starts on this week's Friday.
        const QDate day = a.day == -200 ? friday : today.addDays(a.day);
        // The number fills %1 first, then the two stamps fill %2 and %3 together. UIDs follow the
        // table order from 1, which keeps them distinct within the calendar.
        ics += QStringLiteral("BEGIN:VEVENT\r\nUID:%1@demo.pelmora\r\nDTSTAMP:20260101T000000Z\r\n"
                              "DTSTART:%2\r\nDTEND:%3\r\n")
                   .arg(++uid)
                   .arg(stamp(day, a.start), stamp(day, a.end));
        if (a.rule)
            ics += QStringLiteral("RRULE:") + QString::fromLatin1(a.rule) + QStringLiteral("\r\n");
        if (a.meeting)
            ics += QStringLiteral("ORGANIZER:mailto:me@example.org\r\nATTENDEE:mailto:team@example.org\r\n");
        // The subject goes in without escaping, so the table must avoid commas, semicolons and
        // backslashes, which iCalendar texts have to escape.
        ics += QStringLiteral("SUMMARY:") + QString::fromUtf8(a.subject) + QStringLiteral("\r\n");
        // The alarm block belongs inside its event, hence before END:VEVENT. The trigger is
        // relative to the start: a reminder of 15 becomes -PT15M.
        if (a.reminder > 0)
            ics += QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT%1M\r\n"
                                  "END:VALARM\r\n")
                       .arg(a.reminder);
        ics += QStringLiteral("END:VEVENT\r\n");
    }
    return ics + QStringLiteral("END:VCALENDAR\r\n");
}

// Fifty contacts: every last name twice, with two different first names.
QString storeCards()
{
    constexpr int kNames = int(std::size(kLastNames));
    // Both lists are indexed modulo the length of the last names; a shorter list of first names
    // would be read past its end.
    static_assert(std::size(kFirstNames) == std::size(kLastNames));
    QString vcf;
    for (int i = 0; i < 2 * kNames; ++i) {
        const QString last = QString::fromUtf8(kLastNames[i % kNames]);
        // The added i / kNames shifts the second round by one name. With 25 names, contact 0 is
        // Anna Berger and contact 25 is Claire Berger; contact 49 wraps round to Anna Smith.
        // Without the shift the second round would repeat the first.
        const QString first = QString::fromUtf8(kFirstNames[(i + i / kNames) % kNames]);
        vcf += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%1;%2;;;\r\nFN:%2 %1\r\n"
                              "TEL;TYPE=CELL:+49 170 555 %3\r\n")
                   .arg(last, first)
                   .arg(1000 + i);
        // Spreads the optional fields unevenly, so that contacts with an address, with a firm,
        // with both (6, 21 and 36) and with neither all occur.
        if (i % 3 == 0)
            vcf += QStringLiteral("EMAIL:%1@example.org\r\n").arg(QString::number(i));
        if (i % 5 == 1)
            vcf += QStringLiteral("ORG:Atelier %1\r\n").arg(last);
        vcf += QStringLiteral("END:VCARD\r\n");
    }
    return vcf;
}

void makeStore(const QString& path, const QDate& today)
{
    // Holds the two import files and is removed with them when the function is left, by an error
    // too.
    QTemporaryDir temp;
    if (!temp.isValid())
        vb::Raise(75, QStringLiteral("ensureDemoData"));
    const QString icsPath = temp.filePath(QStringLiteral("demo.ics"));
    const QString vcfPath = temp.filePath(QStringLiteral("demo.vcf"));
    // Both texts are written before the store is opened, so a failure here leaves no store file
    // behind and the next start tries again.
    writeText(icsPath, storeCalendar(today));
    writeText(vcfPath, storeCards());
    outlook::PimStore store(path, true);
    QString error;
    // A negative result is a failure, and its text goes into the raised error. The contacts are
    // not imported once the appointments have failed.
    if (store.importIcs(icsPath, &error) < 0 || store.importVcf(vcfPath, &error) < 0)
        vb::Raise(5, QStringLiteral("ensureDemoData"), error);
}

// Why the folder `home` takes no lock file (`making` failed): a file it
// cannot make, a disk without space for a file's bytes (a file of no bytes
// still fits), or the lock's own reason.
QString whyNotWritable(const QString& home, const QLockFile& making)
{
    // The X's are replaced to give a name not yet in use, and the probe file is deleted when the
    // function returns.
    QTemporaryFile probe(QDir(home).filePath(QStringLiteral("XXXXXX.probe")));
    if (!probe.open())
        return probe.errorString();
    const QByteArray bytes(64, 'x');
    // The flush matters: write() may only fill the buffer, and a full disk would then show no
    // error here.
    if (probe.write(bytes) != bytes.size() || !probe.flush()) {
        const QStorageInfo volume(home);
        // A volume that reports no size at all is not called full. With 4096 bytes or more
        // available the cause lies elsewhere, and the probe's own error is given.
        if (volume.isValid() && volume.bytesTotal() > 0 && volume.bytesAvailable() < 4096)
            return QStringLiteral(
                "the disk that holds it is full; free some space on it, then start Pelmora again");
        return probe.errorString();
    }
    return making.error() == QLockFile::PermissionError ? QStringLiteral("Permission denied")
                                                        : QStringLiteral("its lock file cannot be made");
}

} // namespace

void ensureDemoData(const QString& home, const QDate& today)
{
    // The result is not looked at: without the folder the lock file cannot be made either, and the
    // branch below raises with the reason.
    QDir().mkpath(home);
    // Two programs started at once on an empty folder: one makes the data,
    // the other waits for it and finds it made.
    QLockFile making(QDir(home).filePath(QStringLiteral("demo.lock")));
    // Waits up to 60 seconds. The lock is held until the function returns, so the two checks for
    // existing data must stay below it; made earlier, both programs could find nothing and build
    // the same files.
    if (!making.tryLock(60000)) {
        // Only a lock held by another program makes the wait time out; any
        // other failure is the folder's.
        if (making.error() == QLockFile::LockFailedError)
            vb::Raise(75, QStringLiteral("ensureDemoData"),
                      QStringLiteral("the demo data of %1 is being made by another program").arg(home));
        vb::Raise(
            75, QStringLiteral("ensureDemoData"),
            QStringLiteral("the folder %1 cannot be written: %2").arg(home, whyNotWritable(home, making)));
    }
    const QString phone = rlx::imageDirIn(home);
    // Phone and store are tested separately, so deleting one brings back that one alone, dated
    // around the new `today`.
    if (!rlx::PhoneImage(phone).exists())
        makePhone(phone, today);
    const QString store = QDir(home).filePath(QStringLiteral("pim.sqlite"));
    // Only the file's presence counts, not its content: a store whose entries were all deleted is
    // not filled again.
    if (!QFileInfo::exists(store))
        makeStore(store, today);
}

} // namespace Main_Modul
