// The link between instances: commands from another process, refusals,
// malformed messages, commands from another user, a source of another user,
// the private folder of the sockets and a squatter at the old public name.

#include "platform/dde/dde.h"
#include "platform/dde/testing/send_process.h"

#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The source answers from the event loop of an application object.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "dde_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

class DdeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        title = QStringLiteral("Pelmora-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        source.Log = [this](const QString& s) { logged << s; };
        source.LinkExecute = [this](const QString& command, int16_t& cancel) {
            commands << command;
            if (command.compare(QStringLiteral("KILL"), Qt::CaseInsensitive) == 0)
                cancel = 0;
        };
        ASSERT_TRUE(source.listen(title, QStringLiteral("DDE")));
    }
    int send(const QString& command)
    {
        return dde::testing::sendFromOtherProcess(testsupport::buildPath(QStringLiteral(PLM_DDE_SEND)), title + QStringLiteral("|DDE"),
                                                  command);
    }
    // Writes raw bytes and pumps events until the source closes the link.
    void sendRaw(const QByteArray& bytes)
    {
        QLocalSocket s;
        s.connectToServer(dde::socketPath(title, QStringLiteral("DDE")));
        ASSERT_TRUE(s.waitForConnected(testsupport::kLongWaitMs));
        s.write(bytes);
        s.flush();
        EXPECT_TRUE(testsupport::waitUntil([&] { return s.state() != QLocalSocket::ConnectedState; }))
            << "the source kept the link";
    }

    QString title;
    dde::Source source;
    QStringList logged;
    QStringList commands;
};

TEST_F(DdeTest, CommandFromAnotherProcessIsAcceptedOrRefused)
{
    EXPECT_EQ(send(QStringLiteral("kill")), 0);
    EXPECT_EQ(send(QStringLiteral("FORMAT C:")), 1);
    EXPECT_EQ(commands, (QStringList{QStringLiteral("kill"), QStringLiteral("FORMAT C:")}));
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(DdeTest, NoSourceMeansNoLink)
{
    source.close();
    EXPECT_EQ(send(QStringLiteral("KILL")), 2);
}

TEST_F(DdeTest, MalformedMessagesAreIgnoredAndLogged)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"no verb", QByteArrayLiteral("KILL\n")},
        {"no tab", QByteArrayLiteral("EXECUTE DDE KILL\n")},
        {"other topic", QByteArrayLiteral("EXECUTE SYSTEM\tKILL\n")},
        {"too long", QByteArray(5000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        sendRaw(c.bytes);
        EXPECT_EQ(logged.size(), 1);
    }
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(DdeTest, CommandFromAnotherUserIsIgnoredAndLogged)
{
    source.setServedUser(uint32_t(getuid()) + 1);
    EXPECT_EQ(send(QStringLiteral("KILL")), 2);
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("another user")));
}

// A closed source ends the links still waiting for their command, removes
// its socket and answers no one.
TEST_F(DdeTest, ClosingTheSourceEndsTheLinksThatWait)
{
    const QString path = dde::socketPath(title, QStringLiteral("DDE"));
    QLocalSocket waiting;
    waiting.connectToServer(path);
    ASSERT_TRUE(waiting.waitForConnected(testsupport::kLongWaitMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    source.close();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return waiting.state() != QLocalSocket::ConnectedState;
    }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(send(QStringLiteral("KILL")), 2);
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(DdeTest, SecondSourceOfTheSameTitleIsRefused)
{
    dde::Source second;
    EXPECT_FALSE(second.listen(title, QStringLiteral("DDE")));
}

// The name the link once had in the shared temporary folder, which any
// local user could bind before the program started.
QString oldPublicName(const QString& title)
{
    const QString key = title + QStringLiteral("|DDE|") + platform::stateHome();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("corvina-dde-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

TEST_F(DdeTest, ASquatterAtTheOldPublicNameChangesNothing)
{
    source.close();
    QLocalServer squatter;
    QLocalServer::removeServer(oldPublicName(title));
    ASSERT_TRUE(squatter.listen(oldPublicName(title)));
    // The program still listens, and a second start's command reaches it.
    ASSERT_TRUE(source.listen(title, QStringLiteral("DDE")));
    EXPECT_EQ(send(QStringLiteral("KILL")), 0);
    EXPECT_EQ(commands, QStringList{QStringLiteral("KILL")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(squatter.hasPendingConnections());
}

// While it lives, the runtime folder and the temporary folder are the ones
// given; then they are as before.
class SocketPlaces {
public:
    SocketPlaces(const QString& runtime, const QString& tmp)
        : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_tmp(qgetenv("TMPDIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(tmp));
    }
    ~SocketPlaces()
    {
        for (const auto& [name, old] :
             {std::pair{"XDG_RUNTIME_DIR", m_runtime}, std::pair{"TMPDIR", m_tmp}}) {
            if (old.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, old);
        }
    }
    SocketPlaces(const SocketPlaces&) = delete;
    SocketPlaces& operator=(const SocketPlaces&) = delete;

private:
    QByteArray m_runtime;
    QByteArray m_tmp;
};

// Where the sockets live: the first of the runtime folder, a folder of ours
// in the temporary folder and one in the state folder that only this user
// can enter; a folder that others can enter, or a link, is passed over.
TEST_F(DdeTest, TheSocketLivesInAFolderOnlyTheUserCanEnter)
{
    source.close();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("rt")), tmp = dir.filePath(QStringLiteral("tmp"));
    const QString ours = tmp + QStringLiteral("/corvina-%1").arg(getuid());
    const QString state = platform::stateHome() + QStringLiteral("/run");
    auto folder = [](const QString& path, mode_t mode) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString expected;
    };
    const Case cases[] = {
        {"the runtime folder", [&] { folder(runtime, 0700); }, runtime},
        {"a runtime folder others can enter", [&] { folder(runtime, 0755); }, ours},
        {"our folder made by another with open access", [&] { folder(runtime, 0755); folder(ours, 0777); }, state},
        {"a link in our folder's place",
         [&] {
             folder(runtime, 0755);
             folder(tmp + QStringLiteral("/elsewhere"), 0700);
             QFile::link(tmp + QStringLiteral("/elsewhere"), ours);
         },
         state},
    };
    const SocketPlaces places(runtime, tmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& p : {runtime, tmp, state})
            QDir(p).removeRecursively();
        QDir().mkpath(tmp);
        c.prepare();
        EXPECT_EQ(dde::socketFolder(), c.expected);
        ASSERT_TRUE(source.listen(title, QStringLiteral("DDE")));
        EXPECT_TRUE(QFileInfo(dde::socketPath(title, QStringLiteral("DDE"))).absolutePath() == c.expected);
        commands.clear();
        EXPECT_EQ(send(QStringLiteral("KILL")), 0);
        EXPECT_EQ(commands, QStringList{QStringLiteral("KILL")});
        source.close();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.expected).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
}

// While it lives, the calling thread (and a thread it starts) runs as the
// effective user `uid` with the real user root, as a set-user-id program
// does. The raw call changes the calling thread alone, not the process.
class EffectiveUserThread {
public:
    explicit EffectiveUserThread(uid_t uid) : m_set(::syscall(SYS_setresuid, -1, uid, -1) == 0) {}
    ~EffectiveUserThread()
    {
        if (m_set)
            ::syscall(SYS_setresuid, -1, 0, -1);
    }
    EffectiveUserThread(const EffectiveUserThread&) = delete;
    EffectiveUserThread& operator=(const EffectiveUserThread&) = delete;
    explicit operator bool() const { return m_set; }

private:
    bool m_set;
};

// A program whose effective user is not its real one links through a
// folder of the effective user, the one that owns what it makes: the real
// user's runtime folder is not its own, and a command from the same
// effective user reaches it.
TEST_F(DdeTest, AnEffectiveUserOtherThanTheRealOneLinksThroughAFolderOfItsOwn)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to take another effective user";
    source.close();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The real user's runtime folder; a shared temporary folder anyone may use.
    const QString runtime = dir.filePath(QStringLiteral("rt")), tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(tmp));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
    const SocketPlaces places(runtime, tmp);
    constexpr uid_t nobody = 65534;
    {
        EffectiveUserThread as(nobody);
        ASSERT_TRUE(as);
        const QString ours = tmp + QStringLiteral("/corvina-%1").arg(nobody);
        EXPECT_EQ(dde::socketFolder(), ours);
        dde::Source other;
        other.LinkExecute = [this](const QString& command, int16_t& cancel) {
            commands << command;
            cancel = 0;
        };
        if (other.listen(title, QStringLiteral("DDE"))) {
            std::atomic<int> result{-1};
            std::thread client([&] {
                result = int(dde::execute(title + QStringLiteral("|DDE"), QStringLiteral("KILL"), 10000));
            });
            const QDeadlineTimer deadline(20000);
            while (result == -1 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            client.join();
            EXPECT_EQ(result, int(dde::ExecuteResult::Accepted));
            EXPECT_EQ(commands, QStringList{QStringLiteral("KILL")});
            other.close();
        } else {
            ADD_FAILURE() << "no link made";
        }
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(ours).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
    }
}

// A command goes only to a source of the user's own: the client looks at the
// source's user before it sends anything.
TEST_F(DdeTest, ASourceOfAnotherUserGetsNoCommand)
{
    EXPECT_EQ(dde::execute(title + QStringLiteral("|DDE"), QStringLiteral("KILL"), 2000, uint32_t(getuid()) + 1),
              dde::ExecuteResult::NoLink);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(commands.isEmpty());
}

// The same with a real process of another user listening at the link's
// place (only a run as root can make one).
TEST_F(DdeTest, ASourceRunByAnotherUserGetsNoCommand)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    source.close();
    const QByteArray path = QFile::encodeName(dde::socketPath(title, QStringLiteral("DDE")));
    ::unlink(path.constData());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bound as root in the private folder, listening as "nobody": the
        // listener's user is what a client sees.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setgid(65534) != 0
            || ::setuid(65534) != 0 || ::listen(fd, 1) != 0)
            _exit(10);
        if (::write(ready[1], "r", 1) != 1)
            _exit(11);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            _exit(12);
        const int conn = ::accept(fd, nullptr, nullptr);
        char buf[64];
        pollfd q{conn, POLLIN, 0};
        // Whatever arrives before the client hangs up.
        ssize_t got = 0;
        while (::poll(&q, 1, 2000) == 1) {
            const ssize_t n = ::read(conn, buf, sizeof buf);
            if (n <= 0)
                break;
            got += n;
        }
        _exit(got == 0 ? 0 : 1);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(dde::execute(title + QStringLiteral("|DDE"), QStringLiteral("KILL"), 2000), dde::ExecuteResult::NoLink);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's process received the command";
    ::unlink(path.constData());
}

} // namespace
