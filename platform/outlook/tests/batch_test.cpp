// A batch beside other programs: one that only reads keeps no other
// process from writing, and one that writes lets another process's write
// in between its commits; a batch whose commit cannot be made keeps none of
// its writes and leaves the store to the next write.

#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>

namespace {

using namespace outlook;
using namespace std::chrono_literals;

class BatchTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        resetStoreWaits();
        TestEnv::TearDown();
    }

    QString path() const { return home() + QStringLiteral("/pim.sqlite"); }

    static com::ComPtr<ItemList> contacts(PimStore& store)
    {
        return store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
    }
    static void add(PimStore& store, const QString& name)
    {
        auto c = std::dynamic_pointer_cast<ContactItem>(contacts(store)->Add());
        c->setLastName(name);
        c->Save();
    }
};

// Another process saves one contact with the store's usual wait while a
// batch here goes on reading, or saving, until that process has ended; both
// with the program's own waits.
TEST_F(BatchTest, AnotherProcessWritesWhileABatchGoesOn)
{
    struct Case {
        const char* name;
        bool writes;
    };
    for (const Case c : {Case{"a batch that reads", false}, Case{"a batch that writes", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        PimStore store(path(), true);
        add(store, QStringLiteral("First"));
        // The other process starts before the batch: a process made while
        // this one holds a lock of the store would take SQLite's account of
        // it for its own.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            char byte = 0;
            if (read(go[0], &byte, 1) != 1)
                _exit(2);
            try {
                resetStoreWaits();
                PimStore other(path());
                add(other, QStringLiteral("Elsewhere"));
                _exit(0);
            } catch (...) {
                _exit(3);
            }
        }
        close(go[0]);
        WriteBatch batch(store.application());
        contacts(store)->Count();
        ASSERT_EQ(write(go[1], "x", 1), 1);
        close(go[1]);
        int status = 0;
        int calls = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (c.writes)
                add(store, QStringLiteral("Here %1").arg(calls));
            else
                contacts(store)->Count();
            ++calls;
        }
        batch.commit();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process's save failed";
        EXPECT_EQ(contacts(store)->Count(), 2 + (c.writes ? calls : 0));
    }
}

// A reader holds the store past the wait as the batch commits: the commit
// raises, none of the batch's writes is in the store, and the next save,
// once the reader has gone, is.
TEST_F(BatchTest, ACommitThatCannotBeMadeKeepsNothingAndFreesTheStore)
{
    PimStore store(path(), true);
    add(store, QStringLiteral("Before"));
    setStoreWaits({50ms, 10000ms});
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    {
        WriteBatch batch(store.application());
        add(store, QStringLiteral("In the batch"));
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        try {
            batch.commit();
            ADD_FAILURE() << "the commit did not raise";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.Description.contains(QStringLiteral("is in use by another program")))
                << e.Description.toStdString();
        }
    }
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    add(store, QStringLiteral("After"));
    const QString dump = PimStore(path(), OpenMode::ReadOnly).dump(false);
    EXPECT_TRUE(dump.contains(QStringLiteral("LastName: Before")));
    EXPECT_FALSE(dump.contains(QStringLiteral("LastName: In the batch")));
    EXPECT_TRUE(dump.contains(QStringLiteral("LastName: After")));
}

} // namespace
