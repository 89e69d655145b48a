// The link between instances: commands from another process, refusals,
// malformed messages and commands from another user.

#include "platform/dde/dde.h"
#include "platform/dde/testing/send_process.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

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
        return dde::testing::sendFromOtherProcess(QStringLiteral(PLM_DDE_SEND), title + QStringLiteral("|DDE"),
                                                  command);
    }
    // Writes raw bytes and pumps events until the source closes the link.
    void sendRaw(const QByteArray& bytes)
    {
        QLocalSocket s;
        s.connectToServer(dde::socketName(title, QStringLiteral("DDE")));
        ASSERT_TRUE(s.waitForConnected(2000));
        s.write(bytes);
        s.flush();
        for (int i = 0; i < 100 && s.state() == QLocalSocket::ConnectedState; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            s.waitForReadyRead(10);
        }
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

TEST_F(DdeTest, SecondSourceOfTheSameTitleIsRefused)
{
    dde::Source second;
    EXPECT_FALSE(second.listen(title, QStringLiteral("DDE")));
}

} // namespace
