// A sync beside other programs that use the store. One that holds the
// store's write lock past the sync's wait, from before the run or taken as
// it waits (SQLite's own way) while the walk writes: the entries the walk
// could not write are told as failed transfers, no entry it wrote is, the
// next run writes the rest, each once, and the store is sound. One that
// writes while a long sync writes (the store tool's import, a process of its
// own with its usual wait) has its turn while the sync goes on.

#include "autosync_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace autosynctest {
namespace {

using namespace std::chrono_literals;

// The progress window; each of its checks, between two entries of a walk,
// runs `between` first.
struct SteppingProgress : Progress {
    std::function<void()> between;
    bool GetState() override
    {
        if (between)
            between();
        return Progress::GetState();
    }
};

// A look at the store through SQLite alone.
class Watcher {
public:
    explicit Watcher(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~Watcher() { sqlite3_close(m_db); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Moves with every commit of another connection.
    int64_t othersCommits() { return single("PRAGMA data_version").toLongLong(); }
    QString integrity() { return single("PRAGMA integrity_check"); }
    // Whether another connection holds the write lock now (it is taken and
    // let go at once when free).
    bool writeLockHeld()
    {
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return true;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    QString single(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        QString out;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }

    sqlite3* m_db = nullptr;
};

// Another program writing to the store through SQLite alone, on a thread of
// its own: it waits for the write lock with SQLite's busy handler (10 s),
// holds it until let go, and commits.
class OtherWriter {
public:
    explicit OtherWriter(const QString& path) : m_path(path.toUtf8()) {}
    ~OtherWriter()
    {
        letGo();
        if (m_thread.joinable())
            m_thread.join();
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    void startWaiting()
    {
        m_thread = std::thread([this] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(db, 10000);
                if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    notify(m_holds);
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_release.load(); });
                    lock.unlock();
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                }
            }
            sqlite3_close(db);
            notify(m_ended);
        });
    }
    // Waits until it holds the lock, or has given up.
    bool waitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_holds.load() || m_ended.load(); });
        return m_holds;
    }
    bool holds() const { return m_holds && !m_ended; }
    void letGo() { notify(m_release); }
    // Whether it held the lock and has let it go.
    bool done()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_holds && m_ended;
    }

private:
    void notify(std::atomic<bool>& flag)
    {
        {
            std::lock_guard lock(m_mutex);
            flag = true;
        }
        m_changed.notify_all();
    }

    QByteArray m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_holds{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_release{false};
};

class StoreBesideOthers : public AutoSyncTest {
protected:
    rlx::PhoneDescription description() const override { return phoneWithRoom(4, 1000); }

    // The store of the last fresh(name).
    QString storePath() const { return home() + u'/' + m_name + QStringLiteral("/pim.sqlite"); }
    void freshAs(const QString& name)
    {
        m_name = name;
        fresh(name);
    }

    void addPhoneCards(const QString& name, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(image->addCard(card(QStringLiteral("%1%2").arg(name).arg(i), QStringLiteral("P"),
                                          QStringLiteral("0171 %1").arg(i))),
                      com::S_OK);
    }

    // How many contacts of the store have a last name of `name` and a number,
    // and how many of those names are there more than once.
    struct Count {
        int contacts = 0;
        int twice = 0;
    };
    Count inStore(const QString& name) const
    {
        const QRegularExpression line(QStringLiteral("^  LastName: (%1\\d+)$").arg(name),
                                      QRegularExpression::MultilineOption);
        QSet<QString> seen;
        Count count;
        for (auto it = line.globalMatch(storeDump()); it.hasNext();) {
            const QString found = it.next().captured(1);
            ++count.contacts;
            count.twice += seen.contains(found) ? 1 : 0;
            seen.insert(found);
        }
        return count;
    }

    // A silent contacts run that writes the phone's cards the store lacks,
    // with the store's waits as `waits` and `between` at each check of its
    // progress.
    // A silent sync of the contacts, or the main window's (`inWindow`).
    void syncContacts(const outlook::StoreWaits& waits, const std::function<void()>& between, bool inWindow = false)
    {
        reopen();
        outlook::setStoreWaits(waits);
        auto& p = prog();
        p.SyncTyp = 4;
        stepping.between = between;
        Mobile::setProgressWindow(&stepping);
        if (!inWindow) {
            AutoSync::SilentAutoSyncvCard();
            return;
        }
        p.GlobalCommandSilent = 0;
        p.ContactsViewFlag = 1;
        AutoSync::setRunWindow(&window);
        ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
        AutoSync::SyncMain();
    }

    // The transfer log of the run, a line per row.
    static QString transferLog()
    {
        QString log;
        for (adodb::Recordset* table : {prog().CalendarLogRecordset.get(), prog().ContactLogRecordset.get()})
            for (int row = 1; row <= table->RecordCount(); ++row) {
                for (int field = 0; field < table->Fields().Count(); ++field)
                    log += table->valueAt(row, field).toString() + u'|';
                log += u'\n';
            }
        return log;
    }

    SteppingProgress stepping;
    QString m_name = QStringLiteral("run");
};

TEST_F(StoreBesideOthers, AProgramHoldingTheStorePastTheWaitFailsOnlyTheEntriesNotWritten)
{
    struct Case {
        const char* name;
        bool fromTheStart; // else it starts waiting once the walk has committed
    };
    const Case cases[] = {{"held from before the run", true}, {"taken as the walk writes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshAs(QString::fromLatin1(c.name).replace(u' ', u'-'));
        addPhoneCards(QStringLiteral("Phone"), 100);
        Watcher watcher(storePath());
        OtherWriter other(storePath());
        if (c.fromTheStart) {
            other.startWaiting();
            ASSERT_TRUE(other.waitUntilHolding());
        }
        const int64_t before = watcher.othersCommits();
        bool waiting = c.fromTheStart;
        // It lets go once two of the walk's writes have failed for it. The
        // walk waits 50 ms for the lock, commits every millisecond and leaves
        // the store free for 10 ms as it does every second.
        syncContacts({50ms, 1ms, 10ms}, [&] {
            if (!waiting && watcher.othersCommits() != before) {
                other.startWaiting();
                waiting = true;
            }
            if (other.holds() && prog().TransferErrorCount >= 2)
                other.letGo();
        });
        other.letGo();
        ASSERT_TRUE(other.done()) << "the other program never had the store";

        // Each card is in the store or told as a failed transfer, never both.
        const Count written = inStore(QStringLiteral("Phone"));
        const QString log = transferLog();
        EXPECT_EQ(written.twice, 0);
        EXPECT_EQ(written.contacts + prog().TransferErrorCount, 100) << log.toStdString();
        EXPECT_GE(prog().TransferErrorCount, 2);
        EXPECT_FALSE(log.contains(QStringLiteral("cannot commit"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("is in use by another program"))) << log.toStdString();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(watcher.integrity(), QStringLiteral("ok"));

        // The next run writes the rest, each once.
        syncContacts({}, {});
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(prog().TransferErrorCount, 0) << transferLog().toStdString();
        const Count all = inStore(QStringLiteral("Phone"));
        EXPECT_EQ(all.contacts, 100);
        EXPECT_EQ(all.twice, 0);
    }
}

TEST_F(StoreBesideOthers, AnotherProgramsImportDuringALongSyncHasItsTurn)
{
    addPhoneCards(QStringLiteral("Phone"), 400);
    QByteArray cards;
    for (int i = 0; i < 3; ++i)
        cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Imported%1;I;;;\r\nFN:I Imported%1\r\nEND:VCARD\r\n")
                     .arg(i)
                     .toUtf8();
    const QString file = home() + QStringLiteral("/cards.vcf");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(cards);
    }
    Watcher watcher(storePath());
    const int64_t before = watcher.othersCommits();
    QProcess import;
    QElapsedTimer waited;
    qint64 importMs = -1;
    int leftToWrite = 0; // of the phone's cards, when the import had ended
    // The import starts once the walk has committed. While it runs, the
    // walk lasts: each step between its entries that finds the walk holding
    // the store's write lock waits a little for the import (so that the
    // store is never left free by the test). The walk commits every 5 ms,
    // and leaves the store free for a turn as it does every second.
    syncContacts({10000ms, 5ms, 120ms}, [&] {
        if (!waited.isValid()) {
            if (watcher.othersCommits() != before) {
                import.start(testsupport::buildPath(QStringLiteral(PIMSTORE_PATH)),
                             {QStringLiteral("import-vcf"), storePath(), file});
                waited.start();
            }
            return;
        }
        if (importMs < 0 && import.waitForFinished(watcher.writeLockHeld() ? 10 : 0)) {
            importMs = waited.elapsed();
            leftToWrite = 400 - inStore(QStringLiteral("Phone")).contacts;
        }
    });
    ASSERT_TRUE(waited.isValid()) << "the walk never committed";
    if (importMs < 0)
        import.waitForFinished(60000);
    EXPECT_GT(leftToWrite, 0) << "the import ended only after the walk, " << waited.elapsed() << " ms after its start";
    EXPECT_EQ(import.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    RecordProperty("import_ms", int(importMs));

    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    EXPECT_EQ(prog().TransferErrorCount, 0) << transferLog().toStdString();
    EXPECT_EQ(inStore(QStringLiteral("Phone")).contacts, 400);
    EXPECT_EQ(inStore(QStringLiteral("Imported")).contacts, 3);
    EXPECT_EQ(watcher.integrity(), QStringLiteral("ok"));
}

} // namespace
} // namespace autosynctest

namespace autosynctest {
namespace {

// A silent run and the main window's alike.
TEST_F(StoreBesideOthers, AnotherStoreRenamedOverTheStoreDuringARunFailsIt)
{
    for (const bool inWindow : {false, true}) {
        SCOPED_TRACE(inWindow ? "the main window's run" : "a silent run");
        freshAs(inWindow ? QStringLiteral("renamed-window") : QStringLiteral("renamed"));
        addPhoneCards(QStringLiteral("Phone"), 30);
        const QString other = home() + u'/' + m_name + QStringLiteral("-other.sqlite");
        outlook::PimStore(other, true);
        // Once the walk has written some of the cards, another program puts
        // its own store in the store's place; the walk writes the rest on.
        bool renamed = false;
        // The main window tells it in a box.
        if (inWindow)
            boxes.expect(QStringLiteral("was replaced or removed by another program during this run"));
        syncContacts(
            {},
            [&] {
                if (!renamed && inStore(QStringLiteral("Phone")).contacts >= 10)
                    renamed = std::rename(QFile::encodeName(other).constData(),
                                          QFile::encodeName(storePath()).constData()) == 0;
            },
            inWindow);
        ASSERT_TRUE(renamed);
        EXPECT_GE(errorRows(), 1);
        EXPECT_TRUE(errorText().contains(QStringLiteral("was replaced or removed by another program during this run")))
            << errorText().toStdString();
    }
}

} // namespace
} // namespace autosynctest

namespace autosynctest {
namespace {

// Another program reading the store on a thread of its own: it holds its
// read (and so keeps the store from taking a commit) until let go.
class OtherReader {
public:
    explicit OtherReader(const QString& path) : m_path(path.toUtf8()) {}
    ~OtherReader()
    {
        letGo();
        if (m_thread.joinable())
            m_thread.join();
    }
    OtherReader(const OtherReader&) = delete;
    OtherReader& operator=(const OtherReader&) = delete;

    void start()
    {
        m_thread = std::thread([this] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM items;", nullptr, nullptr, nullptr) == SQLITE_OK) {
                std::unique_lock lock(m_mutex);
                m_reading = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_release; });
                lock.unlock();
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
            std::lock_guard lock(m_mutex);
            m_ended = true;
            m_changed.notify_all();
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_reading || m_ended; });
    }
    bool reading()
    {
        std::lock_guard lock(m_mutex);
        return m_reading && !m_ended;
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_release = true;
        m_changed.notify_all();
    }

private:
    QByteArray m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reading = false;
    bool m_release = false;
    bool m_ended = false;
};

TEST_F(StoreBesideOthers, AReaderKeepingALongSyncFromItsCommitCostsNoEntry)
{
    freshAs(QStringLiteral("reader"));
    addPhoneCards(QStringLiteral("Phone"), 60);
    Watcher watcher(storePath());
    const int64_t before = watcher.othersCommits();
    OtherReader reader(storePath());
    int checksWhileReading = 0;
    // Once the walk has committed, the reader keeps the store from its next
    // commits (each waits 20 ms, and the walk commits every millisecond)
    // for twenty of its steps; the walk goes on writing meanwhile.
    syncContacts({20ms, 1ms, 1ms}, [&] {
        if (checksWhileReading == 0 && watcher.othersCommits() != before) {
            reader.start();
            ASSERT_TRUE(reader.reading());
        }
        if (checksWhileReading < 20 && reader.reading() && ++checksWhileReading == 20)
            reader.letGo();
    });
    reader.letGo();
    EXPECT_EQ(checksWhileReading, 20);
    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
    EXPECT_EQ(prog().TransferErrorCount, 0) << transferLog().toStdString();
    const Count written = inStore(QStringLiteral("Phone"));
    EXPECT_EQ(written.contacts, 60);
    EXPECT_EQ(written.twice, 0);
    EXPECT_EQ(watcher.integrity(), QStringLiteral("ok"));
}

} // namespace
} // namespace autosynctest
