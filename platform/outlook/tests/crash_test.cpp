// A writer process killed in the middle of its saves leaves a store that
// opens and holds every item whose Save had returned; one killed while its
// write had begun to change the file leaves a store that even a reader
// opens, with what it held before that write.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace outlook;

class CrashTest : public testsupport::TestEnv {};

TEST_F(CrashTest, KilledWriterLosesNothingSaved)
{
    const QString path = home() + QStringLiteral("/pim.sqlite");
    { PimStore create(path, true); }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        try {
            PimStore store(path);
            auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
            for (int i = 0;; ++i) {
                auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
                c->setLastName(QStringLiteral("Name %1").arg(i));
                c->setFileAs(QString(200, u'x')); // some bulk for each write
                c->Save();
                const QByteArray line = c->EntryID().toLatin1() + '\n';
                if (write(fds[1], line.constData(), static_cast<size_t>(line.size())) != line.size())
                    _exit(2);
            }
        } catch (...) {
            _exit(3);
        }
    }
    close(fds[1]);
    // Read the ids of some finished saves, then kill the writer mid-stream.
    QByteArray received;
    char buffer[4096];
    while (received.count('\n') < 200) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        received.append(buffer, n);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    while (true) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    close(fds[0]);

    PimStore store(path);
    auto ns = store.application()->GetNamespace(QStringLiteral("MAPI"));
    const QList<QByteArray> ids = received.left(received.lastIndexOf('\n')).split('\n');
    ASSERT_GE(ids.size(), 200);
    for (const QByteArray& id : ids)
        EXPECT_TRUE(ns->GetItemFromID(QString::fromLatin1(id))) << id.constData();
    // Items are whole: the saved count is the returned saves, or one more
    // whose Save had committed when the kill came.
    const int32_t count = ns->GetDefaultFolder(olFolderContacts)->Items()->Count();
    EXPECT_GE(count, ids.size());
    EXPECT_LE(count, ids.size() + 1);
}

TEST_F(CrashTest, AWriteCutOffMidwayIsUndoneForAReader)
{
    const QString path = home() + QStringLiteral("/pim.sqlite");
    {
        PimStore create(path, true);
        auto items = create.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
        for (int i = 0; i < 3; ++i) {
            auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
            c->setLastName(QStringLiteral("Kept %1").arg(i));
            c->Save();
        }
    }
    const QString before = PimStore(path, OpenMode::ReadOnly).dump(false);
    // A writer whose cache is too small for its write: the file takes the
    // changed pages before the commit, and the journal the old ones.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK
            || sqlite3_exec(db,
                            "PRAGMA cache_size=2; BEGIN; DELETE FROM items; CREATE TABLE filler(x);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                            "INSERT INTO filler SELECT randomblob(1000) FROM n;",
                            nullptr, nullptr, nullptr)
                   != SQLITE_OK)
            _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(QFile(path + QStringLiteral("-journal")).size(), 0) << "the cut-off write left no journal";

    EXPECT_EQ(PimStore(path, OpenMode::ReadOnly).dump(false), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

} // namespace
