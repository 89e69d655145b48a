// A program that shares its store and phone with another one that holds the
// store's write lock while it waits for the phone (as a second Pelmora does
// in a batch of store writes) keeps no lock of the phone while it waits for
// the store, so the two never wait on each other until the store's busy
// time runs out. Two Pelmoras of two state folders on one store and one
// phone, started together, end soon one after the other with every entry
// once on each side.

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The other program: it holds the store's write lock, waits for the phone's
// lock as long as it takes, and once it had it commits and ends.
class OtherProgram {
public:
    OtherProgram(const QString& store, const QString& phone)
        : m_store(QFile::encodeName(store)), m_lock(QFile::encodeName(phone + QStringLiteral("/.lock")))
    {
    }
    ~OtherProgram() { stop(); }
    // Starts once it holds the store's write lock.
    bool start()
    {
        if (sqlite3_open(m_store.constData(), &m_db) != SQLITE_OK
            || sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        m_thread = std::thread([this] {
            const int fd = ::open(m_lock.constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
                m_hadPhone = true;
                ::flock(fd, LOCK_UN);
            }
            if (fd >= 0)
                ::close(fd);
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        });
        return true;
    }
    void stop()
    {
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    bool hadPhone() const { return m_hadPhone; }

private:
    QByteArray m_store;
    QByteArray m_lock;
    sqlite3* m_db = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_hadPhone{false};
};

class TwoPrograms : public programs::StateFolderTest {
protected:
    // A state folder of the complete sync, its demo data made.
    static void completeSyncFolder(const QString& home)
    {
        namespace reg = Registry_funktions;
        qputenv("CORVINA_HOME", QFile::encodeName(home));
        Main_Modul::ensureDemoData(home, QDate::currentDate());
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                       reg::RegVariant(int32_t(4))));
    }
};

TEST_F(TwoPrograms, AWalkLetsThePhoneGoBeforeItWaitsForTheStore)
{
    const QString home = m_home.path();
    const QString storeFile = home + QStringLiteral("/pim.sqlite");
    const QString phoneDir = home + QStringLiteral("/phone");
    { outlook::PimStore store(storeFile, true); }
    rlx::PhoneImage::create(phoneDir);
    rlx::registerServer(phoneDir);
    com::ComPtr<com::IUnknown> unknown;
    com::ComPtr<rlx::IRLXFileStore> files;
    ASSERT_EQ(com::CoCreateInstance(rlx::CLSID_RLXFileStore, nullptr, com::CLSCTX_ALL, &unknown), com::S_OK);
    ASSERT_EQ(com::QueryInterface(unknown, &files), com::S_OK);
    programs::write(home + QStringLiteral("/new.vcf"),
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name;Given;;;\r\nFN:Given Name\r\nEND:VCARD\r\n");
    // The store's own wait, shortened: a walk that kept the phone would wait
    // it out and fail.
    outlook::StoreWaits waits;
    waits.busy = std::chrono::milliseconds(3000);
    outlook::setStoreWaits(waits);
    struct PutBack {
        ~PutBack()
        {
            outlook::resetStoreWaits();
            rlx::unregisterServer();
        }
    } putBack;
    OtherProgram other(storeFile, phoneDir);
    int imported = -1;
    QString error;
    try {
        // The walk holds the phone between its calls, the other program the
        // store, and it asks for the phone; then the walk writes to the store.
        rlx::ImageWalk walk;
        com::VARIANT list;
        ASSERT_EQ(files->ListFiles(QStringLiteral("\\telecom\\pb\\*.vcf"), 0, &list), com::S_OK);
        com::VariantClear(&list);
        ASSERT_TRUE(other.start());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QFile locks(QStringLiteral("/proc/locks"));
            return locks.open(QIODevice::ReadOnly) && locks.readAll().contains(" -> FLOCK");
        }));
        imported = outlook::PimStore(storeFile).importVcf(home + QStringLiteral("/new.vcf"), &error);
    } catch (...) {
        error = QStringLiteral("the write to the store failed");
    }
    other.stop();
    EXPECT_EQ(imported, 1) << error.toStdString();
    EXPECT_TRUE(other.hadPhone());
}

QString card(const QString& name, int number)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:%1;Given\r\nTEL;CELL:+49 171 %2\r\nEND:VCARD\r\n")
        .arg(name)
        .arg(number);
}

// Two state folders on one store and one phone, each made by
// `completeSyncFolder`: the first holds them, the second's are links to
// them. Both sync both ways; `synced` cards are on both sides after two
// runs.
struct TwoHomes {
    QString first;
    QString second;
    std::optional<rlx::PhoneImage> phone;
    QString store() const { return first + QStringLiteral("/pim.sqlite"); }
    QString phoneDir() const { return first + QStringLiteral("/phone"); }
};

void makeTwoHomes(const QString& under, int synced, TwoHomes* homes, void (*completeSyncFolder)(const QString&))
{
    homes->first = under + QStringLiteral("/first");
    homes->second = under + QStringLiteral("/second");
    const QString& first = homes->first;
    const QString& second = homes->second;
    for (const QString& home : {first, second})
        ASSERT_NO_FATAL_FAILURE(completeSyncFolder(home));
    QDir(first + QStringLiteral("/phone")).removeRecursively();
    QFile::remove(first + QStringLiteral("/pim.sqlite"));
    { outlook::PimStore store(first + QStringLiteral("/pim.sqlite"), true); }
    rlx::PhoneDescription d;
    d.phonebookCapacity = 2000;
    homes->phone.emplace(rlx::PhoneImage::create(first + QStringLiteral("/phone"), d));
    for (int i = 0; i < synced; ++i)
        ASSERT_EQ(homes->phone->addCard(card(QStringLiteral("Name%1").arg(i), i)), com::S_OK);
    QDir(second + QStringLiteral("/phone")).removeRecursively();
    QFile::remove(second + QStringLiteral("/pim.sqlite"));
    ASSERT_TRUE(QFile::link(first + QStringLiteral("/phone"), second + QStringLiteral("/phone")));
    ASSERT_TRUE(QFile::link(first + QStringLiteral("/pim.sqlite"), second + QStringLiteral("/pim.sqlite")));
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(programs::run(pelmora, {QStringLiteral("BOTH")}, first).status, Main_Modul::Ok);
}

// New cards "Phone<n>" on the phone and new contacts "Store<n>" in the
// store, n from `from` to `to` - 1.
void addOnBothSides(TwoHomes& homes, const QString& scratch, int from, int to)
{
    QByteArray stored;
    for (int i = from; i < to; ++i) {
        ASSERT_EQ(homes.phone->addCard(card(QStringLiteral("Phone%1").arg(i), 1000 + i)), com::S_OK);
        stored += card(QStringLiteral("Store%1").arg(i), 2000 + i)
                      .replace(QStringLiteral("VERSION:1.0"), QStringLiteral("VERSION:3.0"))
                      .toUtf8();
    }
    programs::write(scratch + QStringLiteral("/store.vcf"), stored);
    QString error;
    ASSERT_EQ(outlook::PimStore(homes.store()).importVcf(scratch + QStringLiteral("/store.vcf"), &error), to - from)
        << error.toStdString();
}

// Each of "Name<n>" (n below `synced`), "Phone<n>" and "Store<n>" (n below
// `added`) is once in the store and once on the phone.
void expectEachOnceOnBothSides(const TwoHomes& homes, int synced, int added)
{
    QString phoneText;
    ASSERT_EQ(homes.phone->dump(&phoneText), com::S_OK);
    const QString storeText = outlook::PimStore(homes.store(), outlook::OpenMode::ReadOnly).dump(false);
    const auto count = programs::matchingLines;
    for (const QString& kind : {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Store")})
        for (int i = 0; i < (kind == u"Name" ? synced : added); ++i) {
            const QString name = kind + QString::number(i);
            EXPECT_EQ(count(storeText, QStringLiteral("^  LastName: %1$").arg(name)), 1) << name.toStdString();
            EXPECT_EQ(count(phoneText, QStringLiteral("^N:%1;").arg(name)), 1) << name.toStdString();
        }
}

TEST_F(TwoPrograms, TwoPelmorasOnOneStoreAndPhoneEndSoonWithEachEntryOnce)
{
    const int synced = 300, added = 20;
    TwoHomes homes;
    ASSERT_NO_FATAL_FAILURE(makeTwoHomes(m_home.path(), synced, &homes, completeSyncFolder));
    const QString& first = homes.first;
    const QString& second = homes.second;
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));

    // Three times: new entries on each side, then both programs at once.
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(addOnBothSides(homes, m_home.path(), round * added, (round + 1) * added));
        QProcess one, two;
        programs::prepare(one, first, programs::Screen::None);
        programs::prepare(two, second, programs::Screen::None);
        QElapsedTimer clock;
        clock.start();
        one.start(pelmora, {QStringLiteral("BOTH")});
        two.start(pelmora, {QStringLiteral("BOTH")});
        const programs::Ran ranOne = programs::finish(one);
        const programs::Ran ranTwo = programs::finish(two);
        EXPECT_EQ(ranOne.status, Main_Modul::Ok) << ranOne.err.toStdString();
        EXPECT_EQ(ranTwo.status, Main_Modul::Ok) << ranTwo.err.toStdString();
        // Alone a run of this home takes well under a second.
        EXPECT_LT(clock.elapsed(), 20000);
    }

    expectEachOnceOnBothSides(homes, synced, rounds * added);
}

// Two Pelmoras of two state folders, each with a phone of its own, share one
// store; the same new contacts are put on both phones and both programs
// start together. The first to write the store adds them; the other finds
// them there under the store's write lock and links its cards to them:
// each contact ends once in the store and once on each phone.
TEST_F(TwoPrograms, TwoPhonesOnOneStoreAddEachNewContactOnce)
{
    const QString first = m_home.path() + QStringLiteral("/first");
    const QString second = m_home.path() + QStringLiteral("/second");
    std::vector<rlx::PhoneImage> phones;
    for (const QString& home : {first, second}) {
        ASSERT_NO_FATAL_FAILURE(completeSyncFolder(home));
        QDir(home + QStringLiteral("/phone")).removeRecursively();
        QFile::remove(home + QStringLiteral("/pim.sqlite"));
        rlx::PhoneDescription d;
        d.phonebookCapacity = 1000;
        phones.push_back(rlx::PhoneImage::create(home + QStringLiteral("/phone"), d));
    }
    { outlook::PimStore store(first + QStringLiteral("/pim.sqlite"), true); }
    ASSERT_TRUE(QFile::link(first + QStringLiteral("/pim.sqlite"), second + QStringLiteral("/pim.sqlite")));
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));

    // Rounds of 30 new contacts on both phones and both programs at once;
    // then each once more on its own.
    const int rounds = 3, added = 300;
    for (int round = 0; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        for (int i = round * added; round < rounds && i < (round + 1) * added; ++i)
            for (rlx::PhoneImage& phone : phones)
                ASSERT_EQ(phone.addCard(card(QStringLiteral("New%1").arg(i), 3000 + i)), com::S_OK);
        QProcess one, two;
        programs::prepare(one, first, programs::Screen::None);
        programs::prepare(two, second, programs::Screen::None);
        one.start(pelmora, {QStringLiteral("BOTH")});
        std::optional<programs::Ran> alone;
        if (round == rounds)
            alone = programs::finish(one);
        two.start(pelmora, {QStringLiteral("BOTH")});
        const programs::Ran ranOne = alone ? *alone : programs::finish(one);
        const programs::Ran ranTwo = programs::finish(two);
        EXPECT_EQ(ranOne.status, Main_Modul::Ok) << ranOne.err.toStdString();
        EXPECT_EQ(ranTwo.status, Main_Modul::Ok) << ranTwo.err.toStdString();
        for (const programs::Ran* ran : {&ranOne, &ranTwo})
            EXPECT_TRUE(ran->err.contains(QStringLiteral("Transfer errors:\t\t0\nProgram errors:\t\t0\n")))
                << ran->err.toStdString();
        const QString storeText =
            outlook::PimStore(first + QStringLiteral("/pim.sqlite"), outlook::OpenMode::ReadOnly).dump(false);
        for (int i = 0; i < std::min(round + 1, rounds) * added; ++i) {
            const QString name = QStringLiteral("New%1").arg(i);
            EXPECT_EQ(programs::matchingLines(storeText, QStringLiteral("^  LastName: %1$").arg(name)), 1)
                << name.toStdString();
        }
        if (HasFailure())
            return;
    }
    for (const rlx::PhoneImage& phone : phones) {
        QString phoneText;
        ASSERT_EQ(phone.dump(&phoneText), com::S_OK);
        for (int i = 0; i < rounds * added; ++i) {
            const QString name = QStringLiteral("New%1").arg(i);
            EXPECT_EQ(programs::matchingLines(phoneText, QStringLiteral("^N:%1;").arg(name)), 1) << name.toStdString();
        }
    }
}

// Starts a sync of the first home and stops it (as Ctrl-Z does) once it
// writes to the phone, its hold of the phone taken. With `stopped`, a sync
// that ended first is told there instead of failing the test.
void startAndStopWhileWriting(QProcess& one, const TwoHomes& homes, const QString& pelmora, bool* stopped = nullptr)
{
    const std::optional<uint64_t> before = rlx::imageChangeCount(homes.phoneDir());
    ASSERT_TRUE(before);
    programs::prepare(one, homes.first, programs::Screen::None);
    // A session of its own: a stopped process in this process's group gets
    // SIGHUP and SIGCONT from the kernel when another process's end leaves
    // the group orphaned, as one of several test programs run at once may.
    one.setChildProcessModifier([] { ::setsid(); });
    one.start(pelmora, {QStringLiteral("BOTH")});
    ASSERT_TRUE(one.waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const std::optional<uint64_t> now = rlx::imageChangeCount(homes.phoneDir());
            return one.state() == QProcess::NotRunning || (now && *now > *before);
        },
        testsupport::kLongWaitMs, 1));
    if (stopped) {
        *stopped = one.state() == QProcess::Running && ::kill(pid_t(one.processId()), SIGSTOP) == 0;
        return;
    }
    ASSERT_EQ(one.state(), QProcess::Running) << "the sync ended before it could be stopped";
    ASSERT_EQ(::kill(pid_t(one.processId()), SIGSTOP), 0);
}

// Whether a sync holds the phone of `homes` (a lock on its folder that this
// process cannot take).
bool aSyncHoldsThePhone(const TwoHomes& homes)
{
    const int fd = ::open(QFile::encodeName(homes.phoneDir()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The bytes of the store and of every file of the phone, read past every
// lock.
QByteArray bothSidesAsFiles(const TwoHomes& homes)
{
    QByteArray all;
    QDirIterator files(homes.phoneDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList names;
    while (files.hasNext())
        names << files.next();
    names.sort();
    names << homes.store();
    for (const QString& name : names) {
        QFile file(name);
        all += name.toUtf8() + '\n';
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// Waits until `process` has ended or its error output so far (gathered in
// `err`) holds `text`.
bool endsOrSays(QProcess& process, QString& err, const QString& text)
{
    return testsupport::waitUntil([&] {
        process.waitForReadyRead(5);
        err += QString::fromLocal8Bit(process.readAllStandardError());
        return process.state() == QProcess::NotRunning || err.contains(text);
    });
}

TEST_F(TwoPrograms, ALockFileMadeAnewDuringASyncLetsNoOtherSyncOfThePhoneIn)
{
    const int synced = 50, added = 200;
    TwoHomes homes;
    ASSERT_NO_FATAL_FAILURE(makeTwoHomes(m_home.path(), synced, &homes, completeSyncFolder));
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));
    const QByteArray lock = QFile::encodeName(homes.phoneDir() + QStringLiteral("/.lock"));
    struct Case {
        const char* name;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"removed", [&] { return ::unlink(lock.constData()) == 0; }},
        {"replaced by a copy of itself",
         [&] {
             return QFile::copy(QFile::decodeName(lock), QFile::decodeName(lock + ".copy"))
                    && ::rename((lock + ".copy").constData(), lock.constData()) == 0;
         }},
    };
    int added_so_far = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(addOnBothSides(homes, m_home.path(), added_so_far, added_so_far + added));
        added_so_far += added;
        QProcess one, two;
        ASSERT_NO_FATAL_FAILURE(startAndStopWhileWriting(one, homes, pelmora));
        ASSERT_TRUE(c.change());
        // The other sync starts while the first is under way: it waits for
        // the first, which then goes on.
        programs::prepare(two, homes.second, programs::Screen::None);
        two.start(pelmora, {QStringLiteral("BOTH")});
        QString err;
        const bool waitsOrEnded = endsOrSays(two, err, QStringLiteral("Waiting for another sync"));
        ::kill(pid_t(one.processId()), SIGCONT);
        ASSERT_TRUE(waitsOrEnded);
        EXPECT_EQ(two.state(), QProcess::Running) << "the other sync ran while the first was under way";
        const programs::Ran ranOne = programs::finish(one);
        const programs::Ran ranTwo = programs::finish(two);
        EXPECT_EQ(ranOne.status, Main_Modul::Ok) << ranOne.err.toStdString();
        EXPECT_EQ(ranTwo.status, Main_Modul::Ok) << (err + ranTwo.err).toStdString();
    }
    expectEachOnceOnBothSides(homes, synced, added_so_far);
}

// The first sync stopped (Ctrl-Z) while it holds the phone: the second says
// at once that it waits, and ends at its limit having changed nothing.
TEST_F(TwoPrograms, ASyncBehindAStoppedOneSaysAtOnceThatItWaitsAndEndsAtItsLimitHavingChangedNothing)
{
    const int synced = 50, added = 200;
    TwoHomes homes;
    ASSERT_NO_FATAL_FAILURE(makeTwoHomes(m_home.path(), synced, &homes, completeSyncFolder));
    ASSERT_NO_FATAL_FAILURE(addOnBothSides(homes, m_home.path(), 0, added));
    // The second home waits three seconds instead of ten minutes.
    namespace reg = Registry_funktions;
    qputenv("CORVINA_HOME", QFile::encodeName(homes.second));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncWaitSeconds"),
                                   reg::RegVariant(int32_t(3))));
    qputenv("CORVINA_HOME", m_home.path().toLocal8Bit());
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));
    QProcess one, two;
    struct GoOn {
        QProcess& one;
        ~GoOn() { ::kill(pid_t(one.processId()), SIGCONT); }
    } goOn{one};
    // A machine under load may stop the first only as its sync has let the
    // phone go: then it finishes, and another batch is synced and stopped.
    int all = added;
    for (int tries = 0;; ++tries) {
        bool stopped = false;
        ASSERT_NO_FATAL_FAILURE(startAndStopWhileWriting(one, homes, pelmora, &stopped));
        if (stopped && aSyncHoldsThePhone(homes))
            break;
        ASSERT_LT(tries, 5) << "the first sync never held the phone when it was stopped";
        ::kill(pid_t(one.processId()), SIGCONT);
        ASSERT_EQ(programs::finish(one).status, Main_Modul::Ok);
        ASSERT_NO_FATAL_FAILURE(addOnBothSides(homes, m_home.path(), all, all + added));
        all += added;
    }
    const QByteArray before = bothSidesAsFiles(homes);
    programs::prepare(two, homes.second, programs::Screen::None);
    QElapsedTimer clock;
    clock.start();
    two.start(pelmora, {QStringLiteral("BOTH")});
    QString err;
    ASSERT_TRUE(endsOrSays(two, err, QStringLiteral("Waiting for")));
    const qint64 firstWordMs = clock.elapsed();
    EXPECT_EQ(two.state(), QProcess::Running) << "it ended before it said that it waits: " << err.toStdString();
    const programs::Ran ranTwo = programs::finish(two);
    const qint64 endedMs = clock.elapsed();
    err += ranTwo.err;
    std::printf("behind a stopped sync: the first word after %lld ms, the end after %lld ms (limit 3000 ms)\n",
                static_cast<long long>(firstWordMs), static_cast<long long>(endedMs));
    EXPECT_EQ(ranTwo.status, Main_Modul::RunErrors) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Another sync of this phone is running"))) << err.toStdString();
    EXPECT_EQ(bothSidesAsFiles(homes), before);

    // The first goes on and ends; the second's next run does its work.
    ::kill(pid_t(one.processId()), SIGCONT);
    const programs::Ran ranOne = programs::finish(one);
    EXPECT_EQ(ranOne.status, Main_Modul::Ok) << ranOne.err.toStdString();
    const programs::Ran again = programs::run(pelmora, {QStringLiteral("BOTH")}, homes.second);
    EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();
    expectEachOnceOnBothSides(homes, synced, all);
}

// A second silent run of the same state folder finds the first running: it
// says so and ends at once, with no wait for the phone the first holds.
TEST_F(TwoPrograms, ASecondSilentRunOfTheSameStateFolderEndsAtOnceAsAlreadyRunning)
{
    TwoHomes homes;
    ASSERT_NO_FATAL_FAILURE(makeTwoHomes(m_home.path(), 50, &homes, completeSyncFolder));
    ASSERT_NO_FATAL_FAILURE(addOnBothSides(homes, m_home.path(), 0, 200));
    namespace reg = Registry_funktions;
    qputenv("CORVINA_HOME", QFile::encodeName(homes.first));
    ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncWaitSeconds"),
                                   reg::RegVariant(int32_t(3))));
    qputenv("CORVINA_HOME", m_home.path().toLocal8Bit());
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));
    QProcess one;
    ASSERT_NO_FATAL_FAILURE(startAndStopWhileWriting(one, homes, pelmora));
    struct GoOn {
        QProcess& one;
        ~GoOn() { ::kill(pid_t(one.processId()), SIGCONT); }
    } goOn{one};
    const programs::Ran second = programs::run(pelmora, {QStringLiteral("BOTH")}, homes.first);
    EXPECT_EQ(second.status, Main_Modul::AlreadyRunning) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("Pelmora is already running"))) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains(QStringLiteral("Waiting for"))) << second.err.toStdString();

    ::kill(pid_t(one.processId()), SIGCONT);
    const programs::Ran ranOne = programs::finish(one);
    EXPECT_EQ(ranOne.status, Main_Modul::Ok) << ranOne.err.toStdString();
}

} // namespace
