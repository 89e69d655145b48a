// A silent complete sync killed outright (SIGKILL) at a random moment and
// then run again to its end leaves the store and the phone exactly as a run
// that was never interrupted does: nothing lost, nothing twice. Both ways:
// a full phone into an empty store, and a full store onto an empty phone.
// PLM_KILL_MOMENTS sets how many moments each way is killed at (2 by
// default); the moments come from PLM_KILL_SEED, or a random seed that is
// printed, so a failing run can be replayed.

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <iostream>
#include <random>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using programs::Ran;

constexpr int kContacts = 1500;
constexpr int kAppointments = 300;

QString cardText(int i)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:Name%1;Given%1\r\nTEL;CELL:+49 171 %1\r\n"
                          "EMAIL;INTERNET:p%1@example.org\r\nEND:VCARD\r\n")
        .arg(i);
}

// An appointment on one of the next twenty days (within the sync window).
QString appointmentText(int i, const char* version)
{
    const QDate day = QDate::currentDate().addDays(1 + i % 20);
    const QString start = day.toString(QStringLiteral("yyyyMMdd"))
                          + QStringLiteral("T%1%2").arg(8 + i % 10, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
                          + QStringLiteral("00");
    const QString end = day.toString(QStringLiteral("yyyyMMdd"))
                        + QStringLiteral("T%1%2").arg(9 + i % 10, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
                        + QStringLiteral("00");
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:%1\r\nBEGIN:VEVENT\r\n%2DTSTART:%3\r\nDTEND:%4\r\n"
                          "SUMMARY:Appointment %5\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(QLatin1String(version), qstrcmp(version, "2.0") == 0 ? QStringLiteral("UID:k%1\r\n").arg(i) : QString(),
             start, end)
        .arg(i);
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

class KilledRun : public programs::StateFolderTest {
protected:
    QString at(const QString& home, const char* name) const { return home + u'/' + QLatin1String(name); }

    // A state folder of a complete sync: the phone holds everything and the
    // store nothing, or the other way round.
    void prepare(const QString& home, bool phoneFull)
    {
        Main_Modul::ensureDemoData(home, QDate::currentDate());
        QDir(at(home, "phone")).removeRecursively();
        QFile::remove(at(home, "pim.sqlite"));
        rlx::PhoneDescription d;
        d.phonebookCapacity = 2000;
        d.calendarFirst = 1;
        d.calendarLast = 2 * kAppointments;
        rlx::PhoneImage phone = rlx::PhoneImage::create(at(home, "phone"), d);
        outlook::PimStore store(at(home, "pim.sqlite"), true);
        if (phoneFull) {
            for (int i = 0; i < kContacts; ++i)
                ASSERT_EQ(phone.addCard(cardText(i)), com::S_OK);
            for (int i = 0; i < kAppointments; ++i)
                ASSERT_EQ(phone.addCalendarEntry(i + 1, appointmentText(i, "1.0")), com::S_OK);
        } else {
            QByteArray cards, calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
            for (int i = 0; i < kContacts; ++i)
                cards += cardText(i).replace(QStringLiteral("VERSION:1.0"), QStringLiteral("VERSION:3.0")).toUtf8();
            for (int i = 0; i < kAppointments; ++i) {
                const QString text = appointmentText(i, "2.0");
                const qsizetype from = text.indexOf(QStringLiteral("BEGIN:VEVENT"));
                calendar += text.mid(from, text.indexOf(QStringLiteral("END:VCALENDAR")) - from).toUtf8();
            }
            calendar += "END:VCALENDAR\r\n";
            programs::write(at(home, "cards.vcf"), cards);
            programs::write(at(home, "calendar.ics"), calendar);
            QString error;
            ASSERT_EQ(store.importVcf(at(home, "cards.vcf"), &error), kContacts) << error.toStdString();
            ASSERT_EQ(store.importIcs(at(home, "calendar.ics"), &error), kAppointments) << error.toStdString();
        }
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        for (const auto& [name, value] : {std::pair{"SyncTyp", 4}, {"SyncTermine", 64}, {"SyncZeitraum", 4},
                                          {"SyncTageWochenMonate", 3}, {"SyncnaechstenAnzahl", 1}})
            ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QString::fromLatin1(name),
                                           reg::RegVariant(int32_t(value))));
    }

    // The store and the phone as text, without the ids each run makes anew.
    static QString sides(const QString& home)
    {
        QString phone;
        EXPECT_EQ(rlx::PhoneImage(home + QStringLiteral("/phone")).dump(&phone), com::S_OK);
        return outlook::PimStore(home + QStringLiteral("/pim.sqlite"), outlook::OpenMode::ReadOnly).dump(false)
               + QStringLiteral("\n--- phone ---\n") + phone;
    }

    static Ran both(const QString& home)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")}, home,
                             300000, programs::Screen::None);
    }

    // Another program gives a contact a new number in the store, through
    // SQLite alone, waiting for the store as long as it must.
    static void otherProgramsChange(const QString& home)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(home + QStringLiteral("/pim.sqlite")).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(db, 60000);
        const QByteArray sql = QStringLiteral("UPDATE items SET mobile_phone = '+49 160 7777777' WHERE last_name = 'Name%1'")
                                   .arg(kContacts / 2)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    static unsigned seed()
    {
        const unsigned seed = qEnvironmentVariableIsSet("PLM_KILL_SEED") ? qgetenv("PLM_KILL_SEED").toUInt()
                                                                          : std::random_device{}();
        std::cerr << "killed-run: PLM_KILL_SEED=" << seed << " replays these moments\n";
        return seed;
    }
    static int moments()
    {
        return qEnvironmentVariableIsSet("PLM_KILL_MOMENTS") ? qEnvironmentVariableIntValue("PLM_KILL_MOMENTS") : 2;
    }

    // The state folder the runs of one direction start from, made anew.
    QString freshModel(bool phoneFull)
    {
        const QString model = m_home.path() + QStringLiteral("/model");
        QDir(model).removeRecursively();
        qputenv("CORVINA_HOME", model.toLocal8Bit());
        prepare(model, phoneFull);
        return model;
    }

    // A fresh copy of the state folder `model` as `name`.
    QString copyOf(const QString& model, const char* name) const
    {
        const QString home = m_home.path() + u'/' + QLatin1String(name);
        QDir(home).removeRecursively();
        copyTree(model, home);
        return home;
    }
};

TEST_F(KilledRun, TheNextRunEndsWhereAnUninterruptedOneDoes)
{
    const int moments = KilledRun::moments();
    const unsigned seed = KilledRun::seed();
    SCOPED_TRACE(QStringLiteral("PLM_KILL_SEED=%1 replays these moments").arg(seed).toStdString());
    std::mt19937 random(seed);
    for (const bool phoneFull : {true, false}) {
        SCOPED_TRACE(phoneFull ? "phone into the store" : "store onto the phone");
        const QString model = freshModel(phoneFull);
        if (HasFatalFailure())
            return;

        // The uninterrupted run, timed: the kills fall within its length.
        const QString whole = m_home.path() + QStringLiteral("/whole");
        QDir(whole).removeRecursively();
        copyTree(model, whole);
        QElapsedTimer clock;
        clock.start();
        const Ran uninterrupted = both(whole);
        const qint64 length = clock.elapsed();
        ASSERT_EQ(uninterrupted.status, Main_Modul::Ok) << uninterrupted.err.toStdString();
        const QString expected = sides(whole);
        ASSERT_TRUE(expected.contains(QStringLiteral("Name%1").arg(kContacts - 1)));

        for (int k = 0; k < moments; ++k) {
            // A share of the run's length, so a replay on a faster or slower
            // machine kills at the same stage of the run.
            const int delay = static_cast<int>(std::uniform_real_distribution<double>(0, 1)(random) * length);
            SCOPED_TRACE(QStringLiteral("killed after %1 of %2 ms").arg(delay).arg(length).toStdString());
            const QString home = m_home.path() + QStringLiteral("/killed");
            QDir(home).removeRecursively();
            copyTree(model, home);
            QProcess run;
            programs::prepare(run, home, programs::Screen::None);
            run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
            ASSERT_TRUE(run.waitForStarted(30000));
            // The kill comes at the chosen moment of the run, or not at all
            // when the run ended before it.
            if (!run.waitForFinished(delay)) {
                ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
                ASSERT_TRUE(run.waitForFinished(30000));
            }
            const Ran again = both(home);
            EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
            const QString after = sides(home);
            EXPECT_EQ(after, expected);
            if (after != expected)
                break;
        }
    }
}

// The same on a synced home with new entries to carry, while another program
// changes a contact of it in the store: the next runs end as if that change
// had come before the run.
TEST_F(KilledRun, WithAnotherProgramsChangeTheNextRunsEndWhereTheyWouldHave)
{
    const unsigned seed = KilledRun::seed();
    SCOPED_TRACE(QStringLiteral("PLM_KILL_SEED=%1 replays these moments").arg(seed).toStdString());
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0, 1);
    for (const bool phoneFull : {true, false}) {
        SCOPED_TRACE(phoneFull ? "new cards into the store" : "new contacts onto the phone");
        const QString model = freshModel(phoneFull);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(both(model).status, Main_Modul::Ok);
        // New entries on the side the sync carries from.
        const int added = kContacts / 3;
        if (phoneFull) {
            rlx::PhoneImage phone(model + QStringLiteral("/phone"));
            for (int i = 0; i < added; ++i)
                ASSERT_EQ(phone.addCard(cardText(kContacts + i)), com::S_OK);
        } else {
            QByteArray cards;
            for (int i = 0; i < added; ++i)
                cards += cardText(kContacts + i).replace(QStringLiteral("VERSION:1.0"), QStringLiteral("VERSION:3.0")).toUtf8();
            programs::write(at(model, "more.vcf"), cards);
            QString error;
            ASSERT_EQ(outlook::PimStore(at(model, "pim.sqlite")).importVcf(at(model, "more.vcf"), &error), added)
                << error.toStdString();
        }

        const QString whole = copyOf(model, "whole");
        otherProgramsChange(whole);
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(both(whole).status, Main_Modul::Ok);
        const qint64 length = clock.elapsed();
        ASSERT_EQ(both(whole).status, Main_Modul::Ok);
        const QString expected = sides(whole);
        ASSERT_TRUE(expected.contains(QStringLiteral("7777777")));
        ASSERT_TRUE(expected.contains(QStringLiteral("N:Name%1;").arg(kContacts + added - 1)));

        for (int k = 0; k < moments(); ++k) {
            const int change = static_cast<int>(share(random) * length);
            const int kill = change + static_cast<int>(share(random) * (length - change));
            SCOPED_TRACE(QStringLiteral("changed after %1, killed after %2 of %3 ms").arg(change).arg(kill).arg(length)
                             .toStdString());
            const QString home = copyOf(model, "killed");
            QProcess run;
            programs::prepare(run, home, programs::Screen::None);
            clock.restart();
            run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
            ASSERT_TRUE(run.waitForStarted(30000));
            run.waitForFinished(change);
            otherProgramsChange(home);
            const int left = std::max<int>(0, kill - int(clock.elapsed()));
            if (run.state() != QProcess::NotRunning && !run.waitForFinished(left)) {
                ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
                ASSERT_TRUE(run.waitForFinished(30000));
            }
            for (int i = 0; i < 2; ++i) {
                const Ran again = both(home);
                EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
            }
            const QString after = sides(home);
            // Told line by line: the sides run to many thousand lines.
            const QStringList want = expected.split(u'\n'), got = after.split(u'\n');
            EXPECT_EQ(got.size(), want.size());
            for (qsizetype i = 0, shown = 0; i < std::min(got.size(), want.size()) && shown < 10; ++i)
                if (got[i] != want[i]) {
                    ADD_FAILURE() << "line " << i << ": " << got[i].toStdString() << " instead of " << want[i].toStdString();
                    ++shown;
                }
            if (after != expected)
                break;
        }
    }
}

} // namespace
