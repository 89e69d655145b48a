// The private temporary folder: made for this user alone, given up when its
// place no longer holds it as made, and "no folder" where none can be made.

#include "platform/system/private_folder.h"

#include "platform/system/testing/plain_user.h"
#include "platform/system/testing/state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using platform::PrivateFolder;

class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        m_oldTmp = qgetenv("TMPDIR");
        tmp = home() + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(tmp));
        qputenv("TMPDIR", QFile::encodeName(tmp));
    }
    void TearDown() override
    {
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QString home() const { return state.path(); }

    systemtesting::StateFolder state;
    QString tmp;

private:
    QByteArray m_oldTmp;
};

TEST_F(PrivateFolderTest, AFolderOfItsOwnForThisUserAloneWhileItsOwnerLives)
{
    QString made;
    {
        PrivateFolder a(QStringLiteral("unit"));
        PrivateFolder b(QStringLiteral("unit"));
        const std::optional<QString> folder = a.path();
        ASSERT_TRUE(folder);
        made = *folder;
        EXPECT_TRUE(made.startsWith(tmp + QStringLiteral("/unit-"))) << made.toStdString();
        EXPECT_TRUE(made.endsWith(u'/'));
        EXPECT_EQ(a.path(), made) << "the same folder while it stays";
        EXPECT_NE(b.path(), made);
        const QFileInfo info(made);
        EXPECT_TRUE(info.isDir());
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::WriteOther | QFile::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_TRUE(platform::isPrivateFolder(made));
        touch(made + QStringLiteral("file"));
    }
    EXPECT_FALSE(QFileInfo::exists(made)) << "removed with its files";
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

// Nothing is made anywhere else when the temporary folder cannot hold it.
TEST_F(PrivateFolderTest, NoFolderWhereTheTemporaryFolderIsUnusable)
{
    const QString file = home() + QStringLiteral("/a-file");
    touch(file);
    const QString locked = home() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    struct Case {
        const char* name;
        QString root;
    } const cases[] = {
        {"a file", file},
        {"missing", home() + QStringLiteral("/missing")},
        {"not writable", locked},
    };
    const QStringList before = QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("TMPDIR", QFile::encodeName(c.root));
        systemtesting::PlainUserThread plain;
        PrivateFolder folder(QStringLiteral("unit"));
        EXPECT_EQ(folder.path(), std::nullopt);
        EXPECT_EQ(folder.path(), std::nullopt);
    }
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QDir(locked).isEmpty());
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A folder that went is made again; one whose place holds a link, another
// user's folder or a folder others may enter is never used nor emptied.
TEST_F(PrivateFolderTest, AFolderNoLongerAsMadeIsGivenUp)
{
    const QString victim = home() + QStringLiteral("/victim");
    ASSERT_TRUE(QDir().mkpath(victim));
    touch(victim + QStringLiteral("/precious"));
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        // Changes the folder at `path` (without its closing "/").
        std::function<void(const QString&)> change;
        bool needsRoot = false;
    } const cases[] = {
        {"removed", [](const QString& p) { ASSERT_TRUE(QDir(p).removeRecursively()); }},
        {"a link in its place",
         [&](const QString& p) {
             ASSERT_TRUE(QDir().rename(p, p + QStringLiteral("-moved")));
             ASSERT_TRUE(QFile::link(victim, p));
         }},
        {"open to others", [](const QString& p) { ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0777), 0); }},
        {"another user's", [](const QString& p) { ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue; // only root can give a folder away
        QString renewed;
        {
            PrivateFolder folder(QStringLiteral("unit"));
            const std::optional<QString> first = folder.path();
            ASSERT_TRUE(first);
            c.change(first->chopped(1));
            const std::optional<QString> next = folder.path();
            ASSERT_TRUE(next);
            EXPECT_NE(*next, *first);
            EXPECT_TRUE(platform::isPrivateFolder(*next));
            renewed = *next;
            // Its place changed again before its owner goes: nothing is
            // removed through it.
            c.change(renewed.chopped(1));
        }
        EXPECT_TRUE(QFileInfo::exists(victim + QStringLiteral("/precious")));
        EXPECT_FALSE(platform::isPrivateFolder(renewed));
    }
}

// The folders that ended processes left under the temporary folder go when
// a new one is made; a living process's, another user's, a link named like
// one and a folder of another name stay.
TEST_F(PrivateFolderTest, FoldersLeftByEndedProcessesGoWhenAFolderIsMade)
{
    const QString victim = home() + QStringLiteral("/victim");
    ASSERT_TRUE(QDir().mkpath(victim));
    touch(victim + QStringLiteral("/precious"));
    // A folder as a process makes it, with a file in it.
    const auto folder = [&](const char* name) {
        const QString path = tmp + u'/' + QString::fromLatin1(name);
        EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0) << name;
        touch(path + QStringLiteral("/work"));
        return path;
    };
    // Its owner's mark, open; locked while its process lives.
    const auto mark = [](const QString& path) {
        return ::open(QFile::encodeName(path + u'/' + PrivateFolder::markName()).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    };
    int living = -1;
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<QString()> leave;
        bool stays;
        bool needsRoot = false;
    } const cases[] = {
        {"its process ended", [&] { const QString p = folder("unit-ENDED1"); ::close(mark(p)); return p; }, false},
        {"its process lives",
         [&] {
             const QString p = folder("unit-LIVING");
             living = mark(p);
             EXPECT_EQ(::flock(living, LOCK_EX | LOCK_NB), 0);
             return p;
         },
         true},
        {"no mark, two hours old",
         [&] {
             const QString p = folder("unit-OLDONE");
             const struct timeval old[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
             EXPECT_EQ(::utimes(QFile::encodeName(p).constData(), old), 0);
             return p;
         },
         false},
        {"no mark, just made", [&] { return folder("unit-JUSTMD"); }, true},
        {"another user's",
         [&] {
             const QString p = folder("unit-OTHERS");
             ::close(mark(p));
             EXPECT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
             return p;
         },
         true, true},
        {"a link named like one",
         [&] {
             const QString p = tmp + QStringLiteral("/unit-LINKED");
             EXPECT_TRUE(QFile::link(victim, p));
             return p;
         },
         true},
        {"another name", [&] { const QString p = folder("misc-ENDED1"); ::close(mark(p)); return p; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue; // only root can give a folder away
        const QString left = c.leave();
        {
            PrivateFolder made(QStringLiteral("unit"));
            ASSERT_TRUE(made.path());
        }
        EXPECT_EQ(QFileInfo::exists(left), c.stays);
    }
    EXPECT_TRUE(QFileInfo::exists(victim + QStringLiteral("/precious")));
    ::close(living);
}


// Group writing rights matter only where the group holds someone else: a
// user's own private group (umask 002 systems) opens the folder to no one.
TEST_F(PrivateFolderTest, AStateFolderIsOpenToOthersByItsModeAndItsGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to a chosen group needs root";
    const struct group* shared = ::getgrnam("users");
    ASSERT_NE(shared, nullptr);
    struct Case {
        const char* name;
        mode_t mode;
        gid_t group;
        bool open;
    };
    const Case cases[] = {
        {"owner alone", 0700, 0, false},
        {"others may read", 0755, 0, false},
        {"others may write", 0777, 0, true},
        {"the owner's own group may write", 0770, 0, false},
        {"a shared group may write", 0770, shared->gr_gid, true},
        {"a shared group may only read", 0750, shared->gr_gid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home() + QStringLiteral("/state-") + QString::number(c.mode, 8) +
                               QStringLiteral("-") + QString::number(c.group);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray native = QFile::encodeName(folder);
        ASSERT_EQ(::chown(native.constData(), 0, c.group), 0);
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        EXPECT_EQ(!platform::openToOthers(folder).isEmpty(), c.open) << platform::openToOthers(folder).toStdString();
    }
}

} // namespace
