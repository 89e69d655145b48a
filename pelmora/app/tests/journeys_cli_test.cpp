// What a user does from a shell: brings own calendar and address book into
// the store and syncs silently, starts the program twice, and takes the data
// out again. The built program and tools run as processes on a state folder
// of their own.

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/forms/application.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/waiting.h"
#include "platform/testsupport/window_manager.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QRegularExpression>
#include <QStandardPaths>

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
    Ran pelmora(const QStringList& words) { return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, home()); }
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
    // The imported series keeps its five days.
    EXPECT_TRUE(onPhone.contains(QStringLiteral("RRULE:D1 #5"))) << onPhone.toStdString();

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
    // A silent one shows no box, says why on its error output and in the
    // log it leaves, and ends with its own status.
    const Ran silent = pelmora({QStringLiteral("BOTH")});
    EXPECT_EQ(silent.status, Main_Modul::AlreadyRunning);
    EXPECT_NE(silent.status, 0);
    for (const char* text : {"Pelmora is already running", "already been activated"}) {
        EXPECT_TRUE(silent.err.contains(QString::fromLatin1(text))) << silent.err.toStdString();
        EXPECT_TRUE(log().contains(QString::fromLatin1(text))) << log().toStdString();
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // Neither touched the data of the running program.
    EXPECT_EQ(programs::bytes(store()), storeBytes);

    // A copy of the state folder, lock file and all, is a store of its own:
    // its silent sync runs while the first program runs on the original.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const auto all = programs::files(home());
    ASSERT_TRUE(all.contains(QStringLiteral("pelmora.lock")));
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QString target = QDir(copy.path()).filePath(it.key());
        QDir().mkpath(QFileInfo(target).absolutePath());
        programs::write(target, it.value());
    }
    const Ran elsewhere = programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")}, copy.path());
    EXPECT_EQ(elsewhere.status, Main_Modul::Ok) << elsewhere.err.toStdString();
    EXPECT_FALSE(elsewhere.err.contains(QStringLiteral("already running"))) << elsewhere.err.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(programs::bytes(store()), storeBytes);
}

// From a terminal without a display (cron, ssh): the silent syncs do their
// work without windows, write what the summary shows to the error output
// and the log, and end with their status; the windows say why they cannot
// open.
TEST_F(Journey, SilentSyncsWithoutADisplay)
{
    importMine();
    struct Case {
        const char* word;
        const char* onPhone; // on the phone after the run
        bool nothingLeft;    // the runs before did all there was to do
    };
    const Case cases[] = {
        {"VCAL", "Zahnarzt Dr. M", false},
        {"VCARD", "Nguyen", false},
        {"BOTH", "Laufen am Fluss", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const Ran ran = programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QString::fromLatin1(c.word)}, home(), 60000,
                                      programs::Screen::None);
        EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
        for (const char* row : {"Transfered data:", "Transfer errors:\t\t0", "Program errors:\t\t0"}) {
            EXPECT_TRUE(ran.err.contains(QString::fromLatin1(row))) << ran.err.toStdString();
            EXPECT_TRUE(log().contains(QString::fromLatin1(row).section(u'\t', 0, 0)));
        }
        EXPECT_EQ(ran.err.contains(QStringLiteral("Transfered data:\t\t0\n")), c.nothingLeft) << ran.err.toStdString();
        // Line by line: the summary's heading and its rows, nothing else
        // (no note of the window toolkit's).
        const QRegularExpression summaryRow(QStringLiteral("^[A-Z][a-z ]+:\t\t[^\t]*$"));
        const QStringList lines = ran.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.front(), QStringLiteral("Summary"));
        for (const QString& line : lines.mid(1))
            EXPECT_TRUE(summaryRow.match(line).hasMatch()) << line.toStdString();
        EXPECT_TRUE(phoneDump().contains(QString::fromLatin1(c.onPhone)));
    }

    for (const QStringList& words : {QStringList{}, QStringList{QStringLiteral("OPTIONS")}}) {
        SCOPED_TRACE(words.join(u' ').toStdString());
        const Ran windows = programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, home(), 60000, programs::Screen::None);
        EXPECT_EQ(windows.status, Main_Modul::InitFailed);
        EXPECT_TRUE(windows.err.contains(QStringLiteral("no display"))) << windows.err.toStdString();
    }
}

// Two cards in vCard 3.0 as an address book exports them; Ann's number by
// the argument.
QByteArray twoCards(const char* annsNumber)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann-1\r\nN:Alpha;Ann;;;\r\nFN:Ann Alpha\r\n"
                          "TEL;TYPE=HOME:%1\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ben-1\r\nN:Beta;Ben;;;\r\nFN:Ben Beta\r\n"
                          "TEL;TYPE=HOME:+492222\r\nEND:VCARD\r\n")
        .arg(QString::fromLatin1(annsNumber))
        .toUtf8();
}

// The phone book's cards, by file name.
QMap<QString, QString> cards(const QString& phone)
{
    QMap<QString, QString> out;
    const auto all = programs::files(phone + QStringLiteral("/telecom/pb"));
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.key().endsWith(QLatin1String(".vcf")))
            out.insert(it.key(), QString::fromLatin1(it.value()));
    return out;
}

// A number changed in the store reaches the phone as a change of the card
// the first sync wrote, not as a second card; a third run changes nothing.
TEST_F(Journey, AContactChangedInTheStoreChangesItsCardOnThePhone)
{
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, home()).status, 0);
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    programs::write(path("two.vcf"), twoCards("+491111"));
    programs::write(path("two-changed.vcf"), twoCards("+499999"));
    ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("two.vcf")}).status, 0);

    const Ran first = pelmora({QStringLiteral("VCARD")});
    ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    const auto written = cards(phone());
    ASSERT_EQ(written.size(), 2) << written.keys().join(u' ').toStdString();
    QString annsFile;
    for (auto it = written.begin(); it != written.end(); ++it)
        if (it.value().contains(QStringLiteral("Alpha")))
            annsFile = it.key();
    ASSERT_FALSE(annsFile.isEmpty());

    // The snapshot pairs every card with its store contact.
    const QStringList lines = Allgemein::snapshotText(programs::bytes(path("drive_c/MobFile.txt"))).text
                                  .remove(u'"')
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 18) << line.toStdString();
        EXPECT_TRUE(written.contains(fields[0])) << line.toStdString();
        EXPECT_FALSE(fields[1].isEmpty()) << line.toStdString();
    }

    const Ran changed = pimstore({QStringLiteral("import-vcf"), store(), path("two-changed.vcf")});
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_EQ(changed.out, QStringLiteral("0 items added, 1 updated, 1 unchanged\n"));
    const Ran second = pelmora({QStringLiteral("VCARD")});
    ASSERT_EQ(second.status, Main_Modul::Ok) << second.err.toStdString();
    const auto after = cards(phone());
    EXPECT_EQ(after.keys(), written.keys());
    EXPECT_TRUE(after.value(annsFile).contains(QStringLiteral("+499999"))) << after.value(annsFile).toStdString();
    EXPECT_FALSE(after.value(annsFile).contains(QStringLiteral("+491111")));

    const auto phoneFiles = programs::files(phone());
    const QByteArray storeBytes = programs::bytes(store());
    const Ran third = pelmora({QStringLiteral("VCARD")});
    EXPECT_EQ(third.status, Main_Modul::Ok) << third.err.toStdString();
    EXPECT_EQ(programs::files(phone()), phoneFiles);
    EXPECT_EQ(programs::bytes(store()), storeBytes);
}

// A phone book too small for the store's contacts: what fits is written, and
// the run says how many did not fit, in its summary and in its log.
TEST_F(Journey, ContactsThatDoNotFitThePhoneBookAreCounted)
{
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone(), QStringLiteral("--capacity"),
                                    QStringLiteral("50")},
                                   home())
                  .status,
              0);
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    QByteArray vcf;
    for (int n = 1; n <= 80; ++n)
        vcf += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person%1;Pat;;;\r\nFN:Pat Person%1\r\n"
                              "TEL;TYPE=HOME:+4930%1\r\nEND:VCARD\r\n")
                   .arg(n, 3, 10, QLatin1Char('0'))
                   .toUtf8();
    programs::write(path("eighty.vcf"), vcf);
    ASSERT_EQ(pimstore({QStringLiteral("import-vcf"), store(), path("eighty.vcf")}).status, 0);

    const Ran ran = programs::run(QStringLiteral(PELMORA_PATH), {QStringLiteral("VCARD")}, home(), 60000,
                                  programs::Screen::None);
    EXPECT_EQ(cards(phone()).size(), 50);
    // All the phone has room for: told, but not a failed run.
    EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("Program errors:\t\t0"))) << ran.err.toStdString();
    const QString row = QStringLiteral("Contacts not on the phone (phone book full):\t\t30");
    EXPECT_TRUE(ran.err.contains(row)) << ran.err.toStdString();
    const QString note = QStringLiteral("30 contacts did not fit on the phone: its phone book holds 50 contacts");
    EXPECT_TRUE(log().contains(note)) << log().toStdString();
    EXPECT_TRUE(log().contains(row.section(u'\t', 0, 0))) << log().toStdString();
}

// A phone calendar too small for the store's appointments: what fits is
// written, and the run says how many did not fit, in its summary and in its
// log, as for a full phone book; all the phone had room for was done.
TEST_F(Journey, AppointmentsThatDoNotFitThePhoneCalendarAreCounted)
{
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone(), QStringLiteral("--range"), QStringLiteral("1"),
                                    QStringLiteral("100")},
                                   home())
                  .status,
              0);
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//Calendar//EN\r\n";
    const QDate tomorrow = QDate::currentDate().addDays(1);
    for (int n = 0; n < 101; ++n) {
        // Forty a day, a quarter of an hour apart, within the days a sync takes.
        const QString hour = QStringLiteral("%1%2").arg(6 + n % 40 / 4, 2, 10, QLatin1Char('0')).arg(n % 4 * 15, 2, 10,
                                                                                                      QLatin1Char('0'));
        ics += QStringLiteral("BEGIN:VEVENT\r\nUID:visit%1@elsewhere\r\nDTSTAMP:20260101T000000Z\r\n"
                              "DTSTART:%2T%3\r\nDTEND:%2T%4\r\nSUMMARY:Visit %1\r\nEND:VEVENT\r\n")
                   .arg(QString::number(n), tomorrow.addDays(n / 40).toString(QStringLiteral("yyyyMMdd")),
                        hour + QStringLiteral("00"), hour + QStringLiteral("10"))
                   .toUtf8();
    }
    ics += "END:VCALENDAR\r\n";
    programs::write(path("visits.ics"), ics);
    const Ran imported = pimstore({QStringLiteral("import-ics"), store(), path("visits.ics")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();

    // The next run writes nothing and tells the same.
    QMap<QString, QByteArray> written;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const Ran ran = programs::run(QStringLiteral(PELMORA_PATH), {QStringLiteral("VCAL")}, home(), 60000,
                                      programs::Screen::None);
        const auto onPhone = programs::files(phone() + QStringLiteral("/telecom/cal"));
        EXPECT_EQ(onPhone.size(), 100);
        if (run == 2) {
            EXPECT_EQ(onPhone, written);
        }
        written = onPhone;
        EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("Transfer errors:\t\t0"))) << ran.err.toStdString();
        const QString row = QStringLiteral("Appointments not on the phone (calendar full):\t\t1");
        EXPECT_TRUE(ran.err.contains(row)) << ran.err.toStdString();
        const QString note = QStringLiteral("1 appointments did not fit on the phone: its calendar holds 100 entries");
        EXPECT_TRUE(log().contains(note)) << log().toStdString();
    }
}

// Contacts whose cards name them by FN alone (no N), as phones and RFC
// 2426's own example write them: the import names them by it, and they reach
// the phone. A contact that still has no name (a company's card) cannot go
// to the phone: the run names it in its log and counts it in its summary.
TEST_F(Journey, AContactNamedByItsFormattedNameReachesThePhoneAndANamelessOneIsTold)
{
    ASSERT_EQ(programs::phoneimage({QStringLiteral("create"), phone()}, home()).status, 0);
    ASSERT_EQ(pimstore({QStringLiteral("create"), store()}).status, 0);
    programs::write(path("fn.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank Dawson\r\nTEL;TYPE=CELL:+1 415 555 0101\r\n"
                                    "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dawson-Smith, Mary Ann\r\n"
                                    "TEL;TYPE=HOME:+1 415 555 0102\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\n"
                                    "FN:Acme Ltd\r\nORG:Acme Ltd\r\nTEL;TYPE=WORK:+1 415 555 0103\r\nEND:VCARD\r\n");
    const Ran imported = pimstore({QStringLiteral("import-vcf"), store(), path("fn.vcf")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    const QString stored = storeDump();
    for (const char* name : {"  FirstName: Frank\n  LastName: Dawson\n", "  FirstName: Mary Ann\n  LastName: Dawson-Smith\n"})
        EXPECT_TRUE(stored.contains(QString::fromUtf8(name))) << name << "\n" << stored.toStdString();

    const Ran ran = programs::run(QStringLiteral(PELMORA_PATH), {QStringLiteral("VCARD")}, home(), 60000,
                                  programs::Screen::None);
    EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
    const auto onPhone = cards(phone());
    EXPECT_EQ(onPhone.size(), 2);
    QString all;
    for (const QString& card : onPhone)
        all += card;
    for (const char* line : {"N:Dawson;Frank\r\n", "N:Dawson-Smith;Mary Ann\r\n"})
        EXPECT_TRUE(all.contains(QLatin1String(line))) << line << "\n" << all.toStdString();
    const QString row = QStringLiteral("Contacts not on the phone (no name):\t\t1");
    EXPECT_TRUE(ran.err.contains(row)) << ran.err.toStdString();
    const QString note = QStringLiteral("The contact \"Acme Ltd\" of the PIM store has no name (neither a last nor a "
                                        "first name) and is not carried to the phone.");
    EXPECT_TRUE(log().contains(note)) << log().toStdString();
}

// On a real X server (the xvfb run of the window journeys; skipped where
// there is none): keys reach the program through the server, as a user's do.
// Each step waits for what the server shows of it (a window mapped, framed,
// given its place), never for a fixed time.
class OnADisplay : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        const auto missing = [](const char* tool) {
            return QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
        };
        if (qEnvironmentVariableIsEmpty("DISPLAY") || missing("xdotool") || missing("xprop"))
            GTEST_SKIP() << "needs an X server (DISPLAY), xdotool and xprop";
    }
    static Ran tool(const QString& program, const QStringList& words)
    {
        QProcess process;
        process.start(program, words);
        return programs::finish(process, testsupport::kLongWaitMs);
    }
    static Ran xdotool(const QStringList& words) { return tool(QStringLiteral("xdotool"), words); }
    // The named properties of a window as xprop prints them ("NAME:  not
    // found." for one it does not have).
    static QString properties(const QString& window, const QStringList& names)
    {
        return testsupport::xprop(QStringList{QStringLiteral("-id"), window} + names);
    }
    // The shown windows of the process `pid` whose name matches `name`
    // (any name when empty; the match ignores case).
    static QStringList shown(qint64 pid, const QString& name = {})
    {
        return testsupport::shownWindows(pid, name);
    }
    // The first window shown by the process `pid` that matches `name` and
    // for whose id `wanted` holds; empty when none came within the long wait.
    static QString window(qint64 pid, const QString& name = {},
                          const std::function<bool(const QString& id)>& wanted = {})
    {
        QString found;
        testsupport::waitUntil(
            [&] {
                for (const QString& id : shown(pid, name))
                    if (!wanted || wanted(id)) {
                        found = id;
                        return true;
                    }
                return false;
            },
            testsupport::kLongWaitMs, 200);
        return found;
    }
    // The program's main window: the shown window named Pelmora that stands
    // for no other (the progress window of the start bears the same name
    // but belongs to the main window). With `framed`, once the window
    // manager has framed it.
    static QString mainWindow(qint64 pid, bool framed = false)
    {
        return window(pid, QStringLiteral("^Pelmora$"), [&](const QString& id) {
            const QString said =
                properties(id, {QStringLiteral("WM_TRANSIENT_FOR"), QStringLiteral("_NET_FRAME_EXTENTS")});
            return said.contains(QStringLiteral("WM_TRANSIENT_FOR:  not found")) &&
                   (!framed || said.contains(QStringLiteral("_NET_FRAME_EXTENTS(")));
        });
    }
    // A menu of the process `pid` shown on the screen.
    static bool menuShown(qint64 pid)
    {
        for (const QString& id : shown(pid))
            if (properties(id, {QStringLiteral("_NET_WM_WINDOW_TYPE")}).contains(QStringLiteral("_MENU")))
                return true;
        return false;
    }
    // Gives the window the keyboard and types `keys` into it.
    static void type(const QString& window, const QStringList& keys)
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        for (const QString& key : keys)
            xdotool({QStringLiteral("key"), key});
    }
    // Where the server shows the window: its position and size as xdotool
    // prints them, empty when the window is gone.
    static QString geometry(const QString& window)
    {
        return xdotool({QStringLiteral("getwindowgeometry"), window}).out.section(u'\n', 1);
    }
};

// The summary at the end of a silent run closes with Enter and with Esc,
// and the run ends with its status.
TEST_F(OnADisplay, SilentRunSummaryClosesByKeys)
{
    importMine();
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        QProcess run;
        programs::prepare(run, home(), programs::Screen::XServer);
        run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
        ASSERT_TRUE(run.waitForStarted(testsupport::kLongWaitMs));
        const QString summary = window(run.processId(), QStringLiteral("Pelmora log summary"));
        ASSERT_FALSE(summary.isEmpty()) << "no summary window";
        EXPECT_EQ(run.state(), QProcess::Running) << "the summary waits for its user";
        type(summary, {QString::fromLatin1(key)});
        const Ran ended = programs::finish(run, testsupport::kLongWaitMs);
        EXPECT_EQ(ended.status, Main_Modul::Ok) << ended.err.toStdString();
    }
}

// Alt+O opens the Organiser menu of the running program, and its End
// command ends it normally.
TEST_F(OnADisplay, OrganiserMenuOpensByKeysAndEndsTheProgram)
{
    ASSERT_TRUE(programs::startAndWait(m_first, {}, home(), programs::Screen::XServer));
    const qint64 pid = m_first.processId();
    const QString main = mainWindow(pid);
    ASSERT_FALSE(main.isEmpty());
    const auto running = [&] { return m_first.state() == QProcess::Running; };
    // The window shows before its start has finished: meanwhile its
    // progress window takes the keys, and End is refused and asked again.
    const Ran ended = programs::untilEnded(m_first, [&] {
        testsupport::waitUntil([&] { return shown(pid) == QStringList{main} || !running(); },
                               testsupport::kLongWaitMs, 100);
        type(main, {QStringLiteral("alt+o")});
        // The menu, or the progress window that came first and took the key.
        testsupport::waitUntil([&] { return shown(pid).size() > 1 || !running(); }, testsupport::kLongWaitMs, 100);
        if (!menuShown(pid))
            return;
        EXPECT_TRUE(running()) << "the menu's opening ended the program";
        type(main, {QStringLiteral("n")});
    });
    EXPECT_EQ(ended.status, Main_Modul::Ok) << ended.err.toStdString();
}

// Under a window manager (openbox, started for the test) the main window
// comes back where and as large as it was left, start after start: the
// settings keep its outer geometry and the next start gives it the same.
TEST_F(OnADisplay, TheMainWindowKeepsItsGeometryAcrossStarts)
{
    if (!testsupport::WindowManager::available())
        GTEST_SKIP() << "needs openbox (scripts/deps.sh installs it)";
    testsupport::WindowManager manager;
    ASSERT_TRUE(manager.start()) << "openbox did not take the screen";
    // The window's geometry as saved, each value's stored line.
    const auto saved = [&] {
        QStringList lines;
        const QString text = QString::fromLatin1(programs::bytes(path("registry.txt")));
        for (const char* name : {"WindowState", "Width", "Height", "Top", "Left"}) {
            const QRegularExpression line(QStringLiteral("^V\\t%1\\t.*$").arg(QString::fromLatin1(name)),
                                          QRegularExpression::MultilineOption);
            lines << line.match(text).captured(0);
        }
        return lines;
    };
    QStringList first;
    QString firstShown;
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        QProcess program;
        ASSERT_TRUE(programs::startAndWait(program, {}, home(), programs::Screen::XServer));
        const QString main = mainWindow(program.processId(), true);
        ASSERT_FALSE(main.isEmpty()) << "the main window was not shown framed";
        // A later start places the window as the first one left it: waited
        // for, as the manager may still be placing it.
        QString shown = geometry(main);
        if (start > 0)
            testsupport::waitUntil([&] { return (shown = geometry(main)) == firstShown; },
                                   testsupport::kLongWaitMs, 100);
        EXPECT_FALSE(shown.isEmpty()) << "the main window's geometry";
        // The geometry the window has when it is closed: once activated, the
        // manager has done with placing and framing it (a first start may
        // still be sized on its way to the screen when first looked at).
        QString closing;
        const Ran ended = programs::untilEnded(program, [&] {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
            if (closing.isEmpty())
                closing = geometry(main);
            xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        });
        EXPECT_EQ(ended.status, Main_Modul::Ok) << ended.err.toStdString();
        const QStringList now = saved();
        for (const QString& value : now)
            EXPECT_FALSE(value.isEmpty()) << now.join(u'|').toStdString();
        if (start == 0) {
            first = now;
            firstShown = closing;
            EXPECT_FALSE(firstShown.isEmpty()) << "the main window's geometry when closed";
            continue;
        }
        EXPECT_EQ(now, first);
        EXPECT_EQ(shown, firstShown);
        EXPECT_EQ(closing, firstShown);
    }
}

// A language whose texts are not installed, chosen in the settings as
// regtool sets it.
void chooseALanguageNotInstalled()
{
    namespace reg = Registry_funktions;
    ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("Sprache"),
                                   reg::RegVariant(QStringLiteral("0407"))));
}

// With the texts of its language not installed, the first start says so in
// a box; a second start on the same state folder hands over to the first
// and ends without a window of its own: it does not say it again.
TEST_F(OnADisplay, ASecondStartHandsOverWithoutABoxOfItsOwn)
{
    chooseALanguageNotInstalled();
    programs::prepare(m_first, home(), programs::Screen::XServer);
    m_first.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {});
    ASSERT_TRUE(m_first.waitForStarted(testsupport::kLongWaitMs));
    const QString notice = window(m_first.processId(), QStringLiteral("^Pelmora$"));
    ASSERT_FALSE(notice.isEmpty()) << "the first start showed no window";
    type(notice, {QStringLiteral("Return")});
    ASSERT_FALSE(mainWindow(m_first.processId()).isEmpty());
    ASSERT_TRUE(programs::linkAnswers(5000));

    QProcess second;
    programs::prepare(second, home(), programs::Screen::XServer);
    second.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {});
    ASSERT_TRUE(second.waitForStarted(testsupport::kLongWaitMs));
    QStringList itsOwn;
    testsupport::waitUntil(
        [&] {
            itsOwn = shown(second.processId());
            return !itsOwn.isEmpty() || second.waitForFinished(20);
        },
        testsupport::kLongWaitMs, 50);
    EXPECT_EQ(itsOwn, QStringList()) << "the second start showed a window of its own";
    for (const QString& id : itsOwn)
        type(id, {QStringLiteral("Return")});
    const Ran ended = second.state() == QProcess::NotRunning ? programs::ended(second) : programs::finish(second);
    EXPECT_EQ(ended.status, Main_Modul::Ok) << ended.err.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// Under a window manager that offers a minimise button on every window, the
// start's box minimised while the program waits for it comes back at once;
// once it is answered the main window shows.
TEST_F(OnADisplay, TheStartsBoxComesBackWhenMinimised)
{
    if (!testsupport::WindowManager::available())
        GTEST_SKIP() << "needs openbox (scripts/deps.sh installs it)";
    testsupport::WindowManager manager;
    ASSERT_TRUE(manager.start()) << "openbox did not take the screen";
    // The test's own connection to the screen, for its picture.
    forms::ensureApplication();
    chooseALanguageNotInstalled();
    programs::prepare(m_first, home(), programs::Screen::XServer);
    m_first.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {});
    ASSERT_TRUE(m_first.waitForStarted(testsupport::kLongWaitMs));
    const QString notice = window(m_first.processId(), QStringLiteral("^Pelmora$"), [&](const QString& id) {
        return properties(id, {QStringLiteral("_NET_FRAME_EXTENTS")}).contains(QStringLiteral("_NET_FRAME_EXTENTS("));
    });
    ASSERT_FALSE(notice.isEmpty()) << "the start showed no box";
    // Each change of the box's state as the window manager sets it.
    testsupport::WindowStates states(notice);
    ASSERT_TRUE(states.seen("Normal")) << states.said().toStdString();
    xdotool({QStringLiteral("windowminimize"), notice});
    // Minimised, then back, shown again and waiting for its answer.
    EXPECT_TRUE(states.wentAndCameBack("Iconic", "Normal"))
        << "the box was not minimised or stayed minimised: " << states.said().toStdString();
    EXPECT_EQ(shown(m_first.processId()), QStringList{notice});
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        testsupport::screenshotPath(QStringLiteral("x_server_start_box_back_after_minimise")), "PNG");
    type(notice, {QStringLiteral("Return")});
    EXPECT_FALSE(mainWindow(m_first.processId()).isEmpty()) << "no main window after the box";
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
