#include "pelmora/app/demo_data.h"

#include "platform/errors/vberror.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace Main_Modul {

namespace {

QString stamp(const QDate& day, const char* time)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + u'T' + QString::fromLatin1(time);
}

QString phoneEntry(const QStringList& lines)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n") + lines.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

QString phoneCard(const char* last, const char* first, const char* phone)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:%1;%2\r\nTEL;CELL:%3\r\nEND:VCARD\r\n")
        .arg(QString::fromUtf8(last), QString::fromUtf8(first), QString::fromLatin1(phone));
}

void makePhone(const QString& dir, const QDate& today)
{
    rlx::PhoneImage image = rlx::PhoneImage::create(dir);
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QStringList entries[] = {
        {QStringLiteral("CATEGORIES:MEETING"), QStringLiteral("DTSTART:") + stamp(today.addDays(1), "100000"),
         QStringLiteral("DTEND:") + stamp(today.addDays(1), "110000"), QStringLiteral("DESCRIPTION:Project review")},
        {QStringLiteral("CATEGORIES:PHONE CALL"), QStringLiteral("DTSTART:") + stamp(today.addDays(2), "143000"),
         QStringLiteral("DTEND:") + stamp(today.addDays(2), "144500"), QStringLiteral("DESCRIPTION:Call the garage")},
        {QStringLiteral("CATEGORIES:MISCELLANEOUS"), QStringLiteral("DTSTART:") + stamp(monday, "080000"),
         QStringLiteral("DTEND:") + stamp(monday, "083000"), QStringLiteral("RRULE:W1 MO #0"),
         QStringLiteral("DESCRIPTION:Weekly planning")},
        {QStringLiteral("CATEGORIES:ANNIVERSARY"), QStringLiteral("DTSTART:") + stamp(today.addDays(5), "000000"),
         QStringLiteral("DTEND:") + stamp(today.addDays(5), "235900"), QStringLiteral("DESCRIPTION:Anna's birthday")},
    };
    int index = 1;
    for (const QStringList& lines : entries)
        com::check(image.addCalendarEntry(index++, phoneEntry(lines)));
    com::check(image.addCard(phoneCard("Berger", "Anna", "+49 170 1112223")));
    com::check(image.addCard(phoneCard("Okafor", "Daniel", "+44 7700 900123")));
    com::check(image.addCard(phoneCard("Lindqvist", "Maja", "+46 70 123 45 67")));
}

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        vb::Raise(75, QStringLiteral("ensureDemoData"), path);
}

void makeStore(const QString& path, const QDate& today)
{
    QTemporaryDir temp;
    if (!temp.isValid())
        vb::Raise(75, QStringLiteral("ensureDemoData"));
    const QString event = QStringLiteral("BEGIN:VEVENT\r\nUID:%1@demo.pelmora\r\nDTSTAMP:20260101T000000Z\r\n"
                                         "DTSTART:%2\r\nDTEND:%3\r\n%4SUMMARY:%5\r\nEND:VEVENT\r\n");
    const QDate friday = today.addDays(5 - today.dayOfWeek());
    const QString ics = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pelmora//Demo//EN\r\n") +
                        event.arg(QStringLiteral("review"), stamp(today.addDays(1), "100000"),
                                  stamp(today.addDays(1), "110000"),
                                  QStringLiteral("ORGANIZER:mailto:me@example.org\r\n"
                                                 "ATTENDEE:mailto:team@example.org\r\n"),
                                  QStringLiteral("Project review")) +
                        event.arg(QStringLiteral("dentist"), stamp(today.addDays(3), "091500"),
                                  stamp(today.addDays(3), "100000"), QString(), QStringLiteral("Dentist")) +
                        event.arg(QStringLiteral("sport"), stamp(friday, "180000"), stamp(friday, "193000"),
                                  QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=FR;COUNT=10\r\n"),
                                  QStringLiteral("Football training")) +
                        QStringLiteral("END:VCALENDAR\r\n");
    const QString vcf = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berger;Anna;;;\r\nFN:Anna Berger\r\n"
                                       "TEL;TYPE=CELL:+49 170 1112223\r\nEMAIL:anna@example.org\r\nEND:VCARD\r\n"
                                       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Moreau;Claire;;;\r\nFN:Claire Moreau\r\n"
                                       "TEL;TYPE=WORK:+33 1 23 45 67 89\r\nORG:Atelier Moreau\r\nEND:VCARD\r\n");
    const QString icsPath = temp.filePath(QStringLiteral("demo.ics"));
    const QString vcfPath = temp.filePath(QStringLiteral("demo.vcf"));
    writeText(icsPath, ics);
    writeText(vcfPath, vcf);
    outlook::PimStore store(path, true);
    QString error;
    if (store.importIcs(icsPath, &error) < 0 || store.importVcf(vcfPath, &error) < 0)
        vb::Raise(5, QStringLiteral("ensureDemoData"), error);
}

} // namespace

void ensureDemoData(const QString& home, const QDate& today)
{
    QDir().mkpath(home);
    const QString phone = QDir(home).filePath(QStringLiteral("phone"));
    if (!rlx::PhoneImage(phone).exists())
        makePhone(phone, today);
    const QString store = QDir(home).filePath(QStringLiteral("pim.sqlite"));
    if (!QFileInfo::exists(store))
        makeStore(store, today);
}

} // namespace Main_Modul
