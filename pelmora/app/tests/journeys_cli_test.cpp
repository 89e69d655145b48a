// What a user does from a shell: brings own calendar and address book into
// the store and syncs silently, starts the program twice, and takes the data
// out again. The built program and tools run as processes on a state folder
// of their own.

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "platform/outlook/store.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using programs::Ran;

// A calendar as another program exports it, around `today`: an appointment
// tomorrow, a daily series from today and one far beyond the sync window.
QByteArray myCalendar(const QDate& today)
{
    const auto day = [&](int offset) { return today.addDays(offset).toString(QStringLiteral("yyyyMMdd")); };
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//Calendar//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:dentist@elsewhere\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:%1T091500\r\nDTEND:%1T100000\r\nSUMMARY:Zahnarzt Dr. Müller\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:run@elsewhere\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:%2T070000\r\nDTEND:%2T074500\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                          "SUMMARY:Laufen am Fluss\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:zurich@elsewhere\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:%3T100000\r\nDTEND:%3T170000\r\nSUMMARY:Konferenz in Zürich\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n")
        .arg(day(1), day(0), day(90))
        .toUtf8();
}

QByteArray myCards()
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Øberg;Søren;;;\r\nFN:Søren Øberg\r\n"
                          "TEL;TYPE=CELL:+45 20 12 34 56\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nguyen;Lan;;;\r\nFN:Lan Nguyen\r\n"
                          "TEL;TYPE=HOME:+84 24 3826 1234\r\nEMAIL:lan@example.org\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dvořák;Antonín;;;\r\nFN:Antonín Dvořák\r\n"
                          "TEL;TYPE=WORK:+420 2 1234 5678\r\nORG:Nová scéna\r\nEND:VCARD\r\n")
        .toUtf8();
}

class Journey : public programs::StateFolderTest {
protected:
    QString home() const { return m_home.path(); }
    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    QString store() const { return path("pim.sqlite"); }
    QString phone() const { return path("phone"); }
    Ran pelmora(const QStringList& words) { return programs::run(QStringLiteral(PELMORA_PATH), words, home()); }
    Ran pimstore(const QStringList& words) { return programs::pimstore(words, home()); }
    QString phoneDump()
    {
        const Ran dumped = programs::phoneimage({QStringLiteral("dump"), phone()}, home());
        EXPECT_EQ(dumped.status, 0) << dumped.err.toStdString();
        return dumped.out;
    }
    QString storeDump() const { return outlook::PimStore(store()).dump(false); }
    // The log of the last run, as written ("c:" is the program's folder).
    QString log() const { return QString::fromLatin1(programs::bytes(path("drive_c/logFile.rtf"))); }

    // The demo data of a first start, then my calendar and cards imported.
    void importMine()
    {
        Main_Modul::ensureDemoData(home(), QDate::currentDate());
        programs::write(path("my.ics"), myCalendar(QDate::currentDate()));
        programs::write(path("my.vcf"), myCards());
        const Ran ics = pimstore({QStringLiteral("import-ics"), store(), path("my.ics")});
        ASSERT_EQ(ics.status, 0) << ics.err.toStdString();
        EXPECT_EQ(ics.out, QStringLiteral("3 items added, 0 updated, 0 unchanged\n"));
        const Ran vcf = pimstore({QStringLiteral("import-vcf"), store(), path("my.vcf")});
        ASSERT_EQ(vcf.status, 0) << vcf.err.toStdString();
        EXPECT_EQ(vcf.out, QStringLiteral("3 items added, 0 updated, 0 unchanged\n"));
    }
};

TEST_F(Journey, MyOwnCalendarAndAddressBookSynced)
{
    importMine();
    const QString imported = storeDump();
    for (const char* text : {"Zahnarzt Dr. Müller", "Konferenz in Zürich", "LastName: Dvořák", "LastName: Øberg"})
        EXPECT_TRUE(imported.contains(QString::fromUtf8(text))) << text;

    // A silent sync of both kinds: no window, no box, status 0.
    const Ran sync = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(sync.status, Main_Modul::Ok) << sync.err.toStdString();
    const QString firstLog = log();
    for (const char* text : {"Zahnarzt", "Laufen am Fluss", "Nguyen"})
        EXPECT_TRUE(firstLog.contains(QString::fromLatin1(text))) << text;
    // The phone holds what the settings chose: the next week's entries, the
    // series, every contact; the conference three months ahead stays off.
    const QString onPhone = phoneDump();
    // (Names beyond ASCII travel quoted-printable in the phone's cards.)
    for (const char* text : {"Zahnarzt Dr. Müller", "Laufen am Fluss", "=C3=98berg", "Nguyen", "Dvo=C5=99=C3=A1k"})
        EXPECT_TRUE(onPhone.contains(QString::fromUtf8(text))) << text << "\n" << onPhone.toStdString();
    EXPECT_FALSE(onPhone.contains(QStringLiteral("Konferenz")));
    EXPECT_EQ(onPhone.count(QStringLiteral("Laufen am Fluss")), 1);

    // Once more: nothing to transfer, both sides keep their bytes.
    const auto phoneFiles = programs::files(phone());
    const QByteArray storeBytes = programs::bytes(store());
    const Ran again = pelmora({QStringLiteral("BOTH")});
    EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
    const QString secondLog = log();
    for (const char* text : {"Zahnarzt", "Laufen am Fluss", "Nguyen"})
        EXPECT_FALSE(secondLog.contains(QString::fromLatin1(text))) << text;
    EXPECT_EQ(programs::files(phone()), phoneFiles);
    EXPECT_EQ(programs::bytes(store()), storeBytes);

    // A calendar file cut short is refused with its line; the store keeps all.
    const QByteArray whole = myCalendar(QDate::currentDate());
    programs::write(path("cut.ics"), whole.left(whole.indexOf("SUMMARY:Laufen")));
    const Ran cut = pimstore({QStringLiteral("import-ics"), store(), path("cut.ics")});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.err.contains(QStringLiteral("cut.ics: line 16: BEGIN:VEVENT is never closed"))) << cut.err.toStdString();
    EXPECT_EQ(programs::bytes(store()), storeBytes);
}

TEST_F(Journey, OneProgramAtATime)
{
    ASSERT_TRUE(programs::startAndWait(m_first, {}, home()));
    // The first start made the demo data in the empty state folder.
    EXPECT_FALSE(programs::files(phone()).isEmpty());
    const QByteArray storeBytes = programs::bytes(store());
    EXPECT_FALSE(storeBytes.isEmpty());

    // A second start hands over to the first and ends; the first runs on.
    const Ran second = pelmora({});
    EXPECT_EQ(second.status, Main_Modul::Ok) << second.err.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // A silent one shows no box, says why and ends with its own status.
    const Ran silent = pelmora({QStringLiteral("BOTH")});
    EXPECT_EQ(silent.status, Main_Modul::AlreadyRunning);
    EXPECT_NE(silent.status, 0);
    EXPECT_TRUE(silent.err.contains(QStringLiteral("already been activated"))) << silent.err.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // Neither touched the data of the running program.
    EXPECT_EQ(programs::bytes(store()), storeBytes);
}

TEST_F(Journey, MyDataOutAgain)
{
    importMine();
    const Ran ics = pimstore({QStringLiteral("export-ics"), store(), path("out.ics")});
    ASSERT_EQ(ics.status, 0) << ics.err.toStdString();
    const Ran vcf = pimstore({QStringLiteral("export-vcf"), store(), path("out.vcf")});
    ASSERT_EQ(vcf.status, 0) << vcf.err.toStdString();

    // Read back by the store's own importer into a new store: the same
    // entries, series and text.
    const QString copy = path("copy.sqlite");
    ASSERT_EQ(pimstore({QStringLiteral("create"), copy}).status, 0);
    const Ran backIcs = pimstore({QStringLiteral("import-ics"), copy, path("out.ics")});
    ASSERT_EQ(backIcs.status, 0) << backIcs.err.toStdString();
    const Ran backVcf = pimstore({QStringLiteral("import-vcf"), copy, path("out.vcf")});
    ASSERT_EQ(backVcf.status, 0) << backVcf.err.toStdString();
    // The store keeps no organiser's address, so a meeting goes out as a
    // plain appointment: its meeting mark is all that differs.
    const auto withoutMeetingMark = [](const QString& dump) {
        QStringList lines = dump.split(u'\n');
        lines.removeIf([](const QString& line) { return line.trimmed().startsWith(QStringLiteral("MeetingStatus:")); });
        return lines.join(u'\n').toStdString();
    };
    const QString readBack = outlook::PimStore(copy).dump(false);
    EXPECT_EQ(withoutMeetingMark(readBack), withoutMeetingMark(storeDump()));
    for (const char* text : {"Zahnarzt Dr. Müller", "Konferenz in Zürich", "LastName: Dvořák", "FirstName: Antonín",
                             "CompanyName: Nová scéna", "LastName: Øberg", "pattern: type=0 interval=1"})
        EXPECT_TRUE(readBack.contains(QString::fromUtf8(text))) << text;
    // The files are UTF-8 text another program reads.
    EXPECT_TRUE(programs::bytes(path("out.ics")).contains(QStringLiteral("Zürich").toUtf8()));
    EXPECT_TRUE(programs::bytes(path("out.vcf")).contains(QStringLiteral("Dvořák").toUtf8()));
}

} // namespace
