// Web addresses and program files as the shell takes them.

#include "platform/shell/shell.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <vector>

namespace {

// Replaces both launcher functions with recorders that report success, so a test sees what passed
// the checks while no browser or program starts.
class ShellTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        shell::setLauncher({[this](const QUrl& u) {
                                opened.push_back(u.toString());
                                return true;
                            },
                            [this](const QString& p) {
                                started.push_back(p);
                                return true;
                            }});
    }
    void TearDown() override
    {
        // The recorders capture this fixture and the launcher is static, so they are removed
        // before the fixture goes away.
        shell::setLauncher({});
        TestEnv::TearDown();
    }
    std::vector<QString> opened;
    std::vector<QString> started;
};

TEST_F(ShellTest, OnlyHttpAndHttpsAddressesWithAHostAreOpened)
{
    struct Case {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.orvanta.example/kv62.html", true},
        {"http://www.orvanta.example/", true},
        {"HTTPS://www.orvanta.example/pelmora", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@orvanta.example", false},
        {"ftp://www.orvanta.example/", false},
        {"www.orvanta.example", false},
        {"https://", false},
        {"c:\\windows\\system32\\cmd.exe", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the size checked below is 1 for an accepted address and 0 for
        // a refused one.
        opened.clear();
        EXPECT_EQ(shell::openWebAddress(QString::fromUtf8(c.address)), c.opens) << c.address;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
    }
}

TEST_F(ShellTest, OnlyAnExistingExecutableFileIsStarted)
{
    const QString program = home() + QStringLiteral("/tool");
    const QString plain = home() + QStringLiteral("/notes.txt");
    // Both files get the same content; the execute permission set on one of them afterwards is
    // what tells them apart. Each is closed when its QFile leaves the loop body.
    for (const QString& path : {program, plain}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(shell::startProgram(plain));
    // A directory usually has execute permission too, so it is the check for a regular file that
    // refuses it.
    EXPECT_FALSE(shell::startProgram(home()));
    EXPECT_FALSE(shell::startProgram(home() + QStringLiteral("/missing")));
    // The whole string is taken as one file name, and no file is called "tool --wipe"; it is not
    // split into a program and an argument.
    EXPECT_FALSE(shell::startProgram(program + QStringLiteral(" --wipe")));
    EXPECT_FALSE(shell::startProgram({}));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(shell::startProgram(program));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], program);
}

TEST_F(ShellTest, ADocumentIsOpenedByItsFileAddressOnlyWhenItIsAFile)
{
    // The spaces and the semicolon would split this name if it ever passed through a shell.
    const QString picture = home() + QStringLiteral("/a picture; rm -rf ~.bmp");
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM");
    f.close();

    EXPECT_FALSE(shell::openDocument(home()));
    EXPECT_FALSE(shell::openDocument(home() + QStringLiteral("/missing.bmp")));
    EXPECT_FALSE(shell::openDocument({}));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(shell::openDocument(picture));
    // Exactly one entry shows that the three refused calls above never reached the launcher.
    ASSERT_EQ(opened.size(), 1u);
    // The whole name stays one file address; nothing of it becomes a command.
    EXPECT_EQ(QUrl(opened[0]).toLocalFile(), picture);
    EXPECT_TRUE(started.empty());
}

} // namespace
