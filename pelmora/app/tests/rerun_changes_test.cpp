// A silent run after a clean one carries every change made since, however
// it was made: through a phone folder that is a link into another state
// folder, by another program while the clean run itself was reading, or in
// place within the file system's time step.

#include "program_processes.h"

#include "pelmora/app/demo_data.h"
#include "pelmora/app/main_modul.h"
#include "pelmora/foundation/registry_funktions.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using programs::Ran;

QString phoneCard(int i, const QString& home = QString())
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:Name%1;Given%1\r\nTEL;CELL:+49 171 %2\r\n%3END:VCARD\r\n")
        .arg(i)
        .arg(1000000 + i)
        .arg(home.isEmpty() ? QString() : QStringLiteral("TEL;HOME:%1\r\n").arg(home));
}

class ReRun : public programs::StateFolderTest {
protected:
    QString at(const QString& home, const char* name) const { return home + u'/' + QLatin1String(name); }

    // A state folder with an empty store, whose phone holds `cards` cards
    // (none when `phone` is false: the caller puts one there), set to the
    // complete sync.
    void prepare(const QString& home, int cards, bool phone = true)
    {
        qputenv("CORVINA_HOME", QFile::encodeName(home));
        Main_Modul::ensureDemoData(home, QDate::currentDate());
        QDir(at(home, "phone")).removeRecursively();
        QFile::remove(at(home, "pim.sqlite"));
        outlook::PimStore store(at(home, "pim.sqlite"), true);
        if (phone) {
            rlx::PhoneDescription d;
            d.phonebookCapacity = 2000;
            rlx::PhoneImage image = rlx::PhoneImage::create(at(home, "phone"), d);
            for (int i = 0; i < cards; ++i)
                ASSERT_EQ(image.addCard(phoneCard(i)), com::S_OK);
        }
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegKeyEnsure(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, {}));
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                       reg::RegVariant(int32_t(4))));
    }

    static Ran both(const QString& home)
    {
        return programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")}, home,
                             testsupport::kLongWaitMs, programs::Screen::None);
    }
    static QString storeText(const QString& home)
    {
        return outlook::PimStore(home + QStringLiteral("/pim.sqlite"), outlook::OpenMode::ReadOnly).dump(false);
    }
};

TEST_F(ReRun, ACardAddedThroughAPhoneFolderThatIsALinkArrives)
{
    // Two state folders share one phone: the second one's phone folder is a
    // link to the first one's.
    const QString owner = at(m_home.path(), "owner");
    const QString sharer = at(m_home.path(), "sharer");
    prepare(owner, 3);
    prepare(sharer, 0, false);
    ASSERT_TRUE(QFile::link(at(owner, "phone"), at(sharer, "phone")));

    const Ran first = both(sharer);
    ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
    ASSERT_TRUE(storeText(sharer).contains(QStringLiteral("Name2")));
    const Ran again = both(sharer);
    ASSERT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();

    programs::write(at(m_home.path(), "new.vcf"), phoneCard(7).toLatin1());
    const Ran added = programs::phoneimage({QStringLiteral("add-card"), at(sharer, "phone"), at(m_home.path(), "new.vcf")},
                                           sharer);
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const Ran next = both(sharer);
    EXPECT_EQ(next.status, Main_Modul::Ok) << next.err.toStdString();
    EXPECT_TRUE(storeText(sharer).contains(QStringLiteral("Name7"))) << storeText(sharer).toStdString();
}

TEST_F(ReRun, ACardChangedByAnotherProgramWhileARunGoesOnArrivesWithTheNextRun)
{
    const QString home = at(m_home.path(), "state");
    prepare(home, 300);
    const Ran first = both(home);
    ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();

    // A change for the next run to carry; that run is watched reading
    // another card, and as soon as it has, another program writes that card
    // anew.
    programs::write(at(home, "phone/telecom/pb/1.vcf"), phoneCard(0, QStringLiteral("+49 30 5555555")).toLatin1());
    const QString card = at(home, "phone/telecom/pb/300.vcf");
    ASSERT_TRUE(QFile::exists(card));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(card).constData(), IN_CLOSE_NOWRITE), 0);
    QProcess run;
    programs::prepare(run, home, programs::Screen::None);
    run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
    ASSERT_TRUE(run.waitForStarted(testsupport::kLongWaitMs));
    pollfd read{watch, POLLIN, 0};
    const bool seen = ::poll(&read, 1, testsupport::kLongWaitMs) == 1;
    ::close(watch);
    ASSERT_TRUE(seen) << "the run never read the card";
    programs::write(card + QStringLiteral(".new"), phoneCard(299, QStringLiteral("+49 30 7777777")).toLatin1());
    ASSERT_EQ(::rename(QFile::encodeName(card + QStringLiteral(".new")).constData(), QFile::encodeName(card).constData()),
              0);
    const Ran during = programs::finish(run);
    ASSERT_EQ(during.status, Main_Modul::Ok) << during.err.toStdString();
    ASSERT_TRUE(storeText(home).contains(QStringLiteral("5555555")));

    const Ran next = both(home);
    EXPECT_EQ(next.status, Main_Modul::Ok) << next.err.toStdString();
    EXPECT_TRUE(storeText(home).contains(QStringLiteral("7777777"))) << storeText(home).toStdString();
}

TEST_F(ReRun, StoreContactsChangedByAnotherProgramThroughoutARunArriveOnceEach)
{
    // Another program changes one contact after another in the store, as
    // fast as the store lets it, for as long as a run goes on.
    const QString home = at(m_home.path(), "state");
    const int cards = 600;
    prepare(home, cards);
    for (int i = 0; i < 2; ++i) {
        const Ran synced = both(home);
        ASSERT_EQ(synced.status, Main_Modul::Ok) << synced.err.toStdString();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(at(home, "pim.sqlite")).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    QProcess run;
    programs::prepare(run, home, programs::Screen::None);
    run.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), {QStringLiteral("BOTH")});
    ASSERT_TRUE(run.waitForStarted(testsupport::kLongWaitMs));
    std::map<QString, QString> changed;
    for (int i = 0; run.state() != QProcess::NotRunning; i = (i + 37) % cards) {
        const QString number = QStringLiteral("+49 160 %1").arg(5000000 + int(changed.size()));
        const QString sql = QStringLiteral("UPDATE items SET mobile_phone = '%1' WHERE last_name = 'Name%2'").arg(number).arg(i);
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        changed[QStringLiteral("Name%1").arg(i)] = number;
        run.waitForFinished(5);
    }
    sqlite3_close(db);
    const Ran during = programs::ended(run);
    ASSERT_EQ(during.status, Main_Modul::Ok) << during.err.toStdString();
    ASSERT_FALSE(changed.empty());

    const Ran next = both(home);
    EXPECT_EQ(next.status, Main_Modul::Ok) << next.err.toStdString();
    // Every contact once on each side, each change on the phone.
    QString phone;
    ASSERT_EQ(rlx::PhoneImage(at(home, "phone")).dump(&phone), com::S_OK);
    const QString store = storeText(home);
    const auto count = programs::matchingLines;
    for (int i = 0; i < cards; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(count(store, QStringLiteral("^  LastName: Name%1$").arg(i)), 1);
        EXPECT_EQ(count(phone, QStringLiteral("^N:Name%1;").arg(i)), 1);
    }
    for (const auto& [name, number] : changed)
        EXPECT_EQ(count(phone, QStringLiteral("^N:%1;Given\\d+\\s+TEL;CELL:%2\\s").arg(name, QRegularExpression::escape(number))), 1)
            << name.toStdString() << " " << number.toStdString();
    // Nothing is left to do.
    const QString before = store + phone;
    const Ran last = both(home);
    EXPECT_EQ(last.status, Main_Modul::Ok) << last.err.toStdString();
    QString phoneAfter;
    ASSERT_EQ(rlx::PhoneImage(at(home, "phone")).dump(&phoneAfter), com::S_OK);
    EXPECT_EQ(storeText(home) + phoneAfter, before);
}

// Sets a variable of the environment the programs started from here get,
// and puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_was(qgetenv(name)), m_set(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_set)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_was;
    bool m_set;
};

TEST_F(ReRun, TwoEditsOfACardInOneStepOfAFileSystemsCoarseTimesBothArrive)
{
    // The programs see file times in whole hours, as a file system with
    // whole-second times shows them within one second: a card edited, synced
    // and edited again to the same size within that step looks to them as it
    // was after the first edit.
    const QString home = at(m_home.path(), "state");
    prepare(home, 5);
    ASSERT_EQ(both(home).status, Main_Modul::Ok);
    const ScopedEnv preload("LD_PRELOAD", QFile::encodeName(testsupport::buildPath(QStringLiteral(WHOLE_SECOND_TIMES_PATH))));
    const ScopedEnv step("PLM_FILE_TIME_STEP", "3600");
    const ScopedEnv asan("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    const QString card = at(home, "phone/telecom/pb/3.vcf");
    // Each edit gives the card's mobile number another seven digits of the
    // same length.
    const auto edit = [&](int number) {
        QFile file(card);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray text = file.readAll();
        const qsizetype at = text.indexOf("+49 171 ");
        EXPECT_GE(at, 0) << text.constData();
        text.replace(at + 8, 7, QByteArray::number(number));
        file.seek(0);
        file.write(text);
    };
    const auto hour = [] { return QDateTime::currentSecsSinceEpoch() / 3600; };
    int inOneStep = 0;
    for (int attempt = 0; attempt < 3 && inOneStep < 1; ++attempt) {
        const int first = 7000000 + attempt * 2;
        const qint64 started = hour();
        edit(first);
        const Ran synced = both(home);
        ASSERT_EQ(synced.status, Main_Modul::Ok) << synced.err.toStdString();
        ASSERT_TRUE(storeText(home).contains(QString::number(first)));
        edit(first + 1);
        if (hour() == started)
            ++inOneStep;
        const Ran next = both(home);
        ASSERT_EQ(next.status, Main_Modul::Ok) << next.err.toStdString();
        ASSERT_TRUE(storeText(home).contains(QString::number(first + 1)))
            << "attempt " << attempt << ": " << storeText(home).toStdString();
    }
    EXPECT_GE(inOneStep, 1) << "no two edits fell into one step";
}

// Two contacts of the same names, each on both sides: one of them changed on
// one side arrives on the other in its own place, under each sync type that
// carries that side's changes; neither side then holds the old version too.
TEST_F(ReRun, AChangeOfOneOfTwoContactsOfTheSameNameArrivesInItsPlace)
{
    struct Case {
        const char* name;
        int syncType;
        bool onPhone; // the change is made on the phone, else in the store
    };
    const Case cases[] = {
        {"store, sync type 2", 2, false},
        {"store, complete sync", 4, false},
        {"phone, complete sync", 4, true},
    };
    const auto card = [](const char* uid, const char* number) {
        return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:Berger;Anna;;;\r\nFN:Anna Berger\r\n"
                              "TEL;TYPE=CELL:%2\r\nEND:VCARD\r\n")
            .arg(QLatin1String(uid), QLatin1String(number))
            .toLatin1();
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = at(m_home.path(), "state") + QString::number(++n);
        prepare(home, 0);
        namespace reg = Registry_funktions;
        ASSERT_TRUE(reg::RegValueWrite(reg::HKEY_LOCAL_MACHINE, reg::SettingsKey, QStringLiteral("SyncTyp"),
                                       reg::RegVariant(int32_t(c.syncType))));
        const QString cards = at(home, "cards.vcf");
        programs::write(cards, card("c0", "+49 170 5551000") + card("c1", "+49 171 1000"));
        ASSERT_EQ(programs::pimstore({QStringLiteral("import-vcf"), at(home, "pim.sqlite"), cards}, home).status, 0);
        const Ran first = both(home);
        ASSERT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();

        if (c.onPhone) {
            QDir book(at(home, "phone/telecom/pb"));
            QString file;
            for (const QString& name : book.entryList({QStringLiteral("*.vcf")}, QDir::Files))
                if (programs::bytes(book.filePath(name)).contains("171 1000"))
                    file = book.filePath(name);
            ASSERT_FALSE(file.isEmpty());
            programs::write(file, programs::bytes(file).replace("171 1000", "171 1999"));
        } else {
            programs::write(cards, card("c1", "+49 171 1999"));
            ASSERT_EQ(programs::pimstore({QStringLiteral("import-vcf"), at(home, "pim.sqlite"), cards}, home).status, 0);
        }
        const Ran changed = both(home);
        EXPECT_EQ(changed.status, Main_Modul::Ok) << changed.err.toStdString();
        const Ran again = both(home);
        EXPECT_EQ(again.status, Main_Modul::Ok) << again.err.toStdString();

        QByteArray phone;
        QDir book(at(home, "phone/telecom/pb"));
        const QStringList files = book.entryList({QStringLiteral("*.vcf")}, QDir::Files);
        for (const QString& name : files)
            phone += programs::bytes(book.filePath(name));
        const QString store = storeText(home);
        EXPECT_EQ(files.size(), 2) << phone.toStdString();
        EXPECT_EQ(phone.count("171 1999"), 1) << phone.toStdString();
        EXPECT_EQ(phone.count("171 1000"), 0) << phone.toStdString();
        EXPECT_EQ(phone.count("5551000"), 1) << phone.toStdString();
        EXPECT_EQ(store.count(QStringLiteral("LastName: Berger")), 2) << store.toStdString();
        EXPECT_EQ(store.count(QStringLiteral("MobileTelephoneNumber: +49 171 1999")), 1) << store.toStdString();
        EXPECT_EQ(store.count(QStringLiteral("MobileTelephoneNumber: +49 171 1000")), 0) << store.toStdString();
    }
}

} // namespace
