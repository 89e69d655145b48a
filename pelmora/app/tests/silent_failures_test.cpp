// Silent runs that cannot do their work, run as processes as a scheduler
// runs them: each ends by itself with a status other than 0 and says why on
// its error output; none waits for a box. Two silent runs started at the
// same moment on an empty state folder both end, without a registry error.
// Another program cutting the files beside the store short during a run
// kills nothing; nor does one that puts a write-ahead log of its own beside
// the store while a run writes to it.

#include "program_processes.h"
#include "unopened_stores.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/system/testing/plain_user.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using programs::Ran;

class SilentFailures : public programs::StateFolderTest {
protected:
    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    // A run that waits on a box never ends: 60 s is ample for these runs.
    Ran pelmora(const QStringList& words)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path(), 60000);
    }
    void demoData() { Main_Modul::ensureDemoData(m_home.path(), QDate::currentDate()); }
    // A folder where the program writes a file: it cannot be written.
    void folderInPlaceOf(const char* name)
    {
        QFile::remove(path(name));
        ASSERT_TRUE(QDir().mkpath(path(name)));
        ASSERT_TRUE(QFile::copy(path("phone/phone.ini"), path(name) + QStringLiteral("/inside")));
    }
};

TEST_F(SilentFailures, EachEndsWithItsReasonAndAStatusOtherThanZero)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* said; // on the error output
    };
    const Case cases[] = {
        {"registry file is a folder", [this] { folderInPlaceOf("registry.txt"); },
         "Registry Error 0:   registry file"},
        {"phone's file store cannot be created",
         [this] {
             const Ran fault = programs::phoneimage(
                 {QStringLiteral("fault"), path("phone"), QStringLiteral("add"),
                  QStringLiteral("create class=RLXFileStore hr=0x80004005")},
                 m_home.path());
             ASSERT_EQ(fault.status, 0) << fault.err.toStdString();
         },
         "The phone's file store cannot be created"},
        {"log file is a folder", [this] { folderInPlaceOf("drive_c/logFile.rtf"); },
         "logFile.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(m_home.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(m_home.path()));
        demoData();
        // A first run makes the settings and the log, as a user's first day.
        const Ran first = pelmora({QStringLiteral("BOTH")});
        ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
        c.spoil();

        const Ran ran = pelmora({QStringLiteral("BOTH")});
        EXPECT_NE(ran.status, -1) << "the run did not end by itself";
        EXPECT_NE(ran.status, Main_Modul::Ok);
        EXPECT_TRUE(ran.err.contains(QString::fromUtf8(c.said))) << ran.err.toStdString();
    }
}

// The phone failing at each of its first reads of the phone book's info
// (as a lock file made a folder during the run makes it): the run tells
// that failure, never a phone book too full for the store's contacts.
TEST_F(SilentFailures, APhoneThatFailsDuringTheRunIsNotToldAsAFullPhoneBook)
{
    demoData();
    const Ran first = pelmora({QStringLiteral("VCARD")});
    ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    QByteArray vcf;
    for (int n = 1; n <= 30; ++n)
        vcf += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person%1;Pat;;;\r\nFN:Pat Person%1\r\nEND:VCARD\r\n")
                   .arg(n)
                   .toUtf8();
    programs::write(path("thirty.vcf"), vcf);
    ASSERT_EQ(programs::pimstore({QStringLiteral("import-vcf"), path("pim.sqlite"), path("thirty.vcf")}, m_home.path())
                  .status,
              0);
    for (int passed = 0; passed < 4; ++passed) {
        SCOPED_TRACE(passed);
        const QString rule = QStringLiteral("OpenFile file=info.log after=%1 hr=ATC_E_PHONEFAILURE").arg(passed);
        ASSERT_EQ(programs::phoneimage({QStringLiteral("fault"), path("phone"), QStringLiteral("clear")}, m_home.path())
                      .status,
                  0);
        ASSERT_EQ(
            programs::phoneimage({QStringLiteral("fault"), path("phone"), QStringLiteral("add"), rule}, m_home.path())
                .status,
            0);
        const Ran ran = pelmora({QStringLiteral("VCARD")});
        EXPECT_NE(ran.status, -1) << "the run did not end by itself";
        EXPECT_FALSE(ran.err.contains(QStringLiteral("phone book full"))) << ran.err.toStdString();
        EXPECT_FALSE(ran.err.contains(QStringLiteral("did not fit on the phone"))) << ran.err.toStdString();
    }
}

// Both runs see an empty state folder and make the settings at once; one of
// them syncs and the other finds it running.
TEST_F(SilentFailures, TwoSilentRunsStartedTogetherOnAnEmptyFolderBothEnd)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QDir(m_home.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_home.path()));
        QProcess a, b;
        programs::prepare(a, m_home.path());
        programs::prepare(b, m_home.path());
        a.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
        b.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
        for (QProcess* p : {&a, &b}) {
            if (!p->waitForFinished(60000)) {
                p->kill();
                p->waitForFinished(5000);
                ADD_FAILURE() << "a run did not end by itself";
                continue;
            }
            const QString err = QString::fromUtf8(p->readAllStandardError());
            EXPECT_FALSE(err.contains(QStringLiteral("Registry Error"))) << err.toStdString();
            EXPECT_TRUE(p->exitCode() == Main_Modul::Ok || p->exitCode() == Main_Modul::AlreadyRunning)
                << p->exitCode() << ": " << err.toStdString();
        }
    }
}

// A state folder the user may not write: the run says so, not that
// another program is busy with it.
TEST_F(SilentFailures, AStateFolderThatCannotBeWrittenIsToldAsSuch)
{
    demoData();
    const Ran first = pelmora({QStringLiteral("BOTH")});
    ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(m_home.path(), readOnly));
    QProcess run;
    programs::prepare(run, m_home.path());
    // File modes count as for any user, also where the tests run as root.
    systemtesting::startAsPlainUser(run);
    run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
    const Ran ran = programs::finish(run, 60000);
    QFile::setPermissions(m_home.path(), readOnly | QFileDevice::WriteOwner);
    EXPECT_EQ(ran.status, Main_Modul::InitFailed) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("the folder %1 cannot be written").arg(m_home.path())))
        << ran.err.toStdString();
    EXPECT_FALSE(ran.err.contains(QStringLiteral("another program"))) << ran.err.toStdString();
}

// A store that does not open: the run ends with the folder's status and
// says why under the calendar folder's text, on its error output and in
// its log.
TEST_F(SilentFailures, AStoreThatDoesNotOpenIsToldWithItsReason)
{
    const QString store = path("pim.sqlite");
    for (const unopened::Store& c : unopened::kStores) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(m_home.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(m_home.path()));
        demoData();
        const unopened::Spoiled spoiled(c, store);

        const Ran ran = pelmora({QStringLiteral("BOTH")});
        EXPECT_EQ(ran.status, Main_Modul::FolderFailed) << ran.err.toStdString();
        const QString reason = QStringLiteral("%1 %2").arg(store, QLatin1String(c.reason));
        EXPECT_TRUE(ran.err.contains(QStringLiteral("Default Calendar Folder not available!\r\n") + reason))
            << ran.err.toStdString();
        const QString log = QString::fromUtf8(programs::bytes(path("drive_c/logFile.rtf")));
        EXPECT_TRUE(log.contains(reason)) << log.toStdString();
    }
}

// What SQLite finds checking the whole file: "ok" for a sound one.
QString integrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

// Another program cuts every file beside the store (pim.sqlite-*) to 0
// bytes, again and again, while a silent run syncs a store of 3,000
// contacts both ways with a phone of 300 cards it lacks: the run ends by
// itself, not by a signal, and does all its work as it would without the
// cuts (no error; the phone's cards in the store, the phone book filled),
// and the store is sound with its contacts.
TEST_F(SilentFailures, FilesBesideTheStoreCutShortDuringARunKillNothing)
{
    {
        rlx::PhoneDescription d;
        d.phonebookCapacity = 1000;
        rlx::PhoneImage phone = rlx::PhoneImage::create(path("phone"), d);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(phone.addCard(QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:Handy%1;Nur\r\nTEL;CELL:+49 171 %1\r\n"
                                                   "END:VCARD\r\n")
                                        .arg(i)),
                      com::S_OK);
    }
    demoData();
    QByteArray cards;
    for (int i = 0; i < 3000; ++i)
        cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nachname%1;Vorname%1;;;\r\nFN:Vorname%1 Nachname%1\r\n"
                                "TEL;TYPE=HOME:+49 30 %1\r\nEND:VCARD\r\n")
                     .arg(i)
                     .toUtf8();
    programs::write(path("cards.vcf"), cards);
    // A complete two-way sync: the phone's cards go into the store.
    namespace reg = Registry_funktions;
    ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                   reg::RegVariant(int32_t(4))));
    const QString store = path("pim.sqlite");
    {
        QString error;
        ASSERT_EQ(outlook::PimStore(store).importVcf(path("cards.vcf"), &error), 3000) << error.toStdString();
    }

    std::atomic<bool> running{true};
    std::atomic<int> cuts{0};
    std::thread cutter([&] {
        while (running) {
            for (const QString& name : QDir(m_home.path()).entryList({QStringLiteral("pim.sqlite-*")}, QDir::Files))
                if (::truncate(path(name.toUtf8().constData()).toUtf8().constData(), 0) == 0)
                    ++cuts;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QProcess run;
    programs::prepare(run, m_home.path());
    run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
    const bool ended = run.waitForFinished(120000);
    running = false;
    cutter.join();
    if (!ended) {
        run.kill();
        run.waitForFinished(5000);
        FAIL() << "the run did not end by itself";
    }

    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << "ended by a signal; status " << run.exitCode();
    const Ran ran = programs::ended(run);
    // Done, with no error of the phone's or the program's: the phone book
    // being full is a notice, not a failure.
    EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
    for (const char* row : {"Transfer errors:\t\t0", "Program errors:\t\t0"})
        EXPECT_TRUE(ran.err.contains(QString::fromLatin1(row))) << ran.err.toStdString();
    EXPECT_GT(cuts, 0) << "no file beside the store was seen to cut";
    EXPECT_EQ(integrityOf(store), QStringLiteral("ok"));
    const QString dump = outlook::PimStore(store, outlook::OpenMode::ReadOnly).dump(false);
    EXPECT_TRUE(dump.contains(QStringLiteral("Nachname2999"))) << "the store lost its contacts";
    // Both ways: every card of the phone reached the store, and the store's
    // contacts filled the phone book.
    QSet<QString> fromPhone;
    static const QRegularExpression handy(QStringLiteral("^  LastName: (Handy\\d+)$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = handy.globalMatch(dump); it.hasNext();)
        fromPhone.insert(it.next().captured(1));
    EXPECT_EQ(fromPhone.size(), 300);
    EXPECT_EQ(QDir(path("phone/telecom/pb")).entryList({QStringLiteral("*.vcf")}, QDir::Files).size(), 1000);
}

// Whether the process `pid` has the file `path` open.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (fds.hasNext())
        if (QFileInfo(fds.next()).symLinkTarget() == target)
            return true;
    return false;
}

// Writes `size` random bytes over the file at `path` (made when missing).
void writeRandom(const QString& path, std::mt19937& random, int size)
{
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0);
    ::close(fd);
}

// Another program puts a write-ahead log of random bytes beside the store
// while a silent run writes the phone's 1,500 cards into it: once (and cuts
// the shared-memory file that SQLite would make for the log to 0 bytes), or
// anew every half millisecond. The run goes on with its rollback journal: it
// ends by itself as done, makes no shared-memory file, and the store is sound
// with every card; the next run finds nothing to do.
TEST_F(SilentFailures, AWriteAheadLogPutBesideTheStoreDuringARunChangesNothing)
{
    struct Case {
        const char* name;
        bool rewrite; // the log written anew until the run ends
    };
    const Case cases[] = {{"a log put there once", false}, {"a log written anew again and again", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(m_home.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(m_home.path()));
        {
            rlx::PhoneDescription d;
            d.phonebookCapacity = 2000;
            rlx::PhoneImage phone = rlx::PhoneImage::create(path("phone"), d);
            for (int i = 0; i < 1500; ++i)
                ASSERT_EQ(phone.addCard(QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:Handy%1;Nur\r\n"
                                                       "TEL;CELL:+49 171 %1\r\nEND:VCARD\r\n")
                                            .arg(i)),
                          com::S_OK);
        }
        demoData();
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                       reg::RegVariant(int32_t(4))));
        const QString store = path("pim.sqlite");
        const QString log = store + QStringLiteral("-wal");
        const QString shm = store + QStringLiteral("-shm");

        QProcess run;
        programs::prepare(run, m_home.path());
        run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
        ASSERT_TRUE(run.waitForStarted(30000));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return run.state() != QProcess::Running || holdsOpen(run.processId(), store); }, 60000));
        std::atomic<bool> running{true};
        std::atomic<bool> sharedMemory{false};
        std::thread other([&] {
            std::mt19937 random(7);
            writeRandom(log, random, 4096);
            while (running) {
                if (c.rewrite)
                    writeRandom(log, random, 4096);
                if (QFileInfo::exists(shm)) {
                    sharedMemory = true;
                    [[maybe_unused]] const int cut = ::truncate(shm.toUtf8().constData(), 0);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        const bool ended = run.waitForFinished(120000);
        running = false;
        other.join();
        if (!ended) {
            run.kill();
            run.waitForFinished(5000);
            FAIL() << "the run did not end by itself";
        }
        if (run.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "ended by the signal " << run.exitCode();
            continue;
        }
        const Ran ran = programs::ended(run);
        EXPECT_EQ(ran.status, Main_Modul::Ok) << ran.err.toStdString();
        EXPECT_FALSE(sharedMemory) << "the run made a shared-memory file for the log";

        // The log stays where the other program put it for the next run.
        const QString after = outlook::PimStore(store, outlook::OpenMode::ReadOnly).dump(false);
        for (const char* name : {"Handy0", "Handy1499"})
            EXPECT_TRUE(after.contains(QLatin1String(name))) << name;
        const Ran next = pelmora({QStringLiteral("BOTH")});
        EXPECT_EQ(next.status, Main_Modul::Ok) << next.err.toStdString();
        EXPECT_EQ(outlook::PimStore(store, outlook::OpenMode::ReadOnly).dump(false), after);
        EXPECT_TRUE(QFile::exists(log));
        ASSERT_TRUE(QFile::remove(log));
        EXPECT_EQ(integrityOf(store), QStringLiteral("ok"));
        EXPECT_EQ(after.count(QStringLiteral("LastName: Handy")), 1500) << "a card missing or twice";
    }
}

} // namespace
