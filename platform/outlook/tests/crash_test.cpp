// A writer process killed in the middle of its saves leaves a store that
// opens and holds every item whose Save had returned.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <csignal>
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

} // namespace
