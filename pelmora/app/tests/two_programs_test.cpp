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
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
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

TEST_F(TwoPrograms, TwoPelmorasOnOneStoreAndPhoneEndSoonWithEachEntryOnce)
{
    // The first state folder holds the store and the phone; the second's are
    // links to them. Both sync both ways.
    const QString first = m_home.path() + QStringLiteral("/first");
    const QString second = m_home.path() + QStringLiteral("/second");
    const int synced = 300, added = 20;
    for (const QString& home : {first, second})
        ASSERT_NO_FATAL_FAILURE(completeSyncFolder(home));
    QDir(first + QStringLiteral("/phone")).removeRecursively();
    QFile::remove(first + QStringLiteral("/pim.sqlite"));
    { outlook::PimStore store(first + QStringLiteral("/pim.sqlite"), true); }
    rlx::PhoneDescription d;
    d.phonebookCapacity = 2000;
    rlx::PhoneImage phone = rlx::PhoneImage::create(first + QStringLiteral("/phone"), d);
    for (int i = 0; i < synced; ++i)
        ASSERT_EQ(phone.addCard(card(QStringLiteral("Name%1").arg(i), i)), com::S_OK);
    QDir(second + QStringLiteral("/phone")).removeRecursively();
    QFile::remove(second + QStringLiteral("/pim.sqlite"));
    ASSERT_TRUE(QFile::link(first + QStringLiteral("/phone"), second + QStringLiteral("/phone")));
    ASSERT_TRUE(QFile::link(first + QStringLiteral("/pim.sqlite"), second + QStringLiteral("/pim.sqlite")));
    const QString pelmora = testsupport::buildPath(QStringLiteral(PELMORA_PATH));
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(programs::run(pelmora, {QStringLiteral("BOTH")}, first).status, Main_Modul::Ok);

    // Three times: new entries on each side, then both programs at once.
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QByteArray stored;
        for (int i = round * added; i < (round + 1) * added; ++i) {
            ASSERT_EQ(phone.addCard(card(QStringLiteral("Phone%1").arg(i), 1000 + i)), com::S_OK);
            stored += card(QStringLiteral("Store%1").arg(i), 2000 + i)
                          .replace(QStringLiteral("VERSION:1.0"), QStringLiteral("VERSION:3.0"))
                          .toUtf8();
        }
        programs::write(m_home.path() + QStringLiteral("/store.vcf"), stored);
        QString error;
        ASSERT_EQ(outlook::PimStore(first + QStringLiteral("/pim.sqlite"))
                      .importVcf(m_home.path() + QStringLiteral("/store.vcf"), &error),
                  added)
            << error.toStdString();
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

    QString phoneText;
    ASSERT_EQ(phone.dump(&phoneText), com::S_OK);
    const QString storeText =
        outlook::PimStore(first + QStringLiteral("/pim.sqlite"), outlook::OpenMode::ReadOnly).dump(false);
    const auto count = programs::matchingLines;
    for (const QString& kind : {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Store")})
        for (int i = 0; i < (kind == u"Name" ? synced : rounds * added); ++i) {
            const QString name = kind + QString::number(i);
            EXPECT_EQ(count(storeText, QStringLiteral("^  LastName: %1$").arg(name)), 1) << name.toStdString();
            EXPECT_EQ(count(phoneText, QStringLiteral("^N:%1;").arg(name)), 1) << name.toStdString();
        }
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

} // namespace
