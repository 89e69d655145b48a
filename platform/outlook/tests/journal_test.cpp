// The store keeps no shared-memory file beside it: a store an earlier version
// left in write-ahead mode is converted by the first open for writing, and
// goes on working in that mode while another program still has it open so.
// Readers open it in either mode.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

using namespace outlook;

class JournalTest : public testsupport::TestEnv {
protected:
    QString path() const { return home() + QStringLiteral("/pim.sqlite"); }
    // The files beside the store.
    QStringList beside() const
    {
        return QDir(home()).entryList({QStringLiteral("pim.sqlite-*")}, QDir::Files, QDir::Name);
    }
    void addContact(PimStore& store, const QString& name)
    {
        auto c = std::dynamic_pointer_cast<ContactItem>(
            store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items()->Add());
        c->setLastName(name);
        c->Save();
    }
    // Another program's connection, as an earlier version had it.
    struct Connection {
        sqlite3* db = nullptr;
        explicit Connection(const QString& file) { sqlite3_open(file.toUtf8().constData(), &db); }
        ~Connection() { sqlite3_close(db); }
        QString one(const char* sql) const
        {
            sqlite3_stmt* s = nullptr;
            QString out;
            if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
            return out;
        }
    };
    QString journalMode() const { return Connection(path()).one("PRAGMA journal_mode"); }
};

TEST_F(JournalTest, ANewStoreWritesWithoutFilesLeftBeside)
{
    {
        PimStore store(path(), true);
        addContact(store, QStringLiteral("Neu"));
        EXPECT_EQ(beside(), QStringList{});
    }
    EXPECT_EQ(journalMode(), QStringLiteral("delete"));
    EXPECT_EQ(beside(), QStringList{});
}

TEST_F(JournalTest, AnEarlierVersionsStoreIsConvertedWhenNobodyElseHoldsIt)
{
    {
        PimStore store(path(), true);
        addContact(store, QStringLiteral("Vorher"));
    }
    {
        // The earlier version's program, still running with the store open.
        Connection earlier(path());
        ASSERT_EQ(earlier.one("PRAGMA journal_mode=WAL"), QStringLiteral("wal"));
        ASSERT_EQ(earlier.one("SELECT count(*) FROM items"), QStringLiteral("1"));
        // A reader and a writer meanwhile: both work, the store stays as the
        // other program has it.
        EXPECT_TRUE(PimStore(path(), OpenMode::ReadOnly).dump(false).contains(QStringLiteral("Vorher")));
        PimStore writer(path());
        addContact(writer, QStringLiteral("Daneben"));
        EXPECT_EQ(earlier.one("SELECT count(*) FROM items"), QStringLiteral("2"));
        EXPECT_EQ(earlier.one("PRAGMA journal_mode"), QStringLiteral("wal"));
    }
    // A reader alone converts nothing.
    const QString dump = PimStore(path(), OpenMode::ReadOnly).dump(false);
    EXPECT_TRUE(dump.contains(QStringLiteral("Daneben")));
    EXPECT_EQ(journalMode(), QStringLiteral("wal"));

    {
        PimStore store(path());
        EXPECT_EQ(beside(), QStringList{});
        addContact(store, QStringLiteral("Danach"));
    }
    EXPECT_EQ(journalMode(), QStringLiteral("delete"));
    EXPECT_EQ(beside(), QStringList{});
    const QString after = PimStore(path(), OpenMode::ReadOnly).dump(false);
    for (const char* name : {"Vorher", "Daneben", "Danach"})
        EXPECT_TRUE(after.contains(QLatin1String(name))) << name;
}

// The store opened again on its conversion reads a folder's items and
// follows its own saves as any store does.
TEST_F(JournalTest, AConvertedStoreReadsItsFolders)
{
    {
        PimStore store(path(), true);
        addContact(store, QStringLiteral("Vorher"));
    }
    ASSERT_EQ(Connection(path()).one("PRAGMA journal_mode=WAL"), QStringLiteral("wal"));

    PimStore store(path());
    EXPECT_EQ(journalMode(), QStringLiteral("delete"));
    auto items = store.application()
                     ->GetNamespace(QStringLiteral("MAPI"))
                     ->GetDefaultFolder(olFolderContacts)
                     ->Items();
    auto found =
        std::dynamic_pointer_cast<ContactItem>(items->Find(QStringLiteral("[LastName] = \"Vorher\"")));
    ASSERT_TRUE(found);
    found->setLastName(QStringLiteral("Danach"));
    found->Save();
    EXPECT_FALSE(items->Find(QStringLiteral("[LastName] = \"Vorher\"")));
    EXPECT_TRUE(items->Find(QStringLiteral("[LastName] = \"Danach\"")));
}

} // namespace
