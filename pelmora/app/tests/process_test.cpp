// Two real instances of the program: a second start hands over to the
// first, with and without KILL, and the first closes on KILL only when it
// was started with CALLER=OL.

#include "program_processes.h"

#include "pelmora/app/large_pages.h"
#include "pelmora/app/main_modul.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Instances : public programs::StateFolderTest {
protected:
    // Starts the first instance and waits until its link answers.
    bool startFirst(const QStringList& words) { return programs::startAndWait(m_first, words, m_home.path()); }
    // Runs a second instance to its end: its exit status and its error output.
    std::pair<int, QString> second(const QStringList& words)
    {
        const programs::Ran ran = programs::run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path(), 30000);
        return {ran.status, ran.err};
    }
};

TEST_F(Instances, ASecondStartHandsOverToTheFirst)
{
    // KILL with no instance running ends at once.
    EXPECT_EQ(second({QStringLiteral("KILL")}).first, Main_Modul::Ok);

    ASSERT_TRUE(startFirst({QStringLiteral("CALLER=OL")}));
    // Without KILL the second start ends and the first runs on.
    EXPECT_EQ(second({}).first, Main_Modul::Ok);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // A silent second start says why on its error output, not in a box.
    const auto [silentStatus, silentText] = second({QStringLiteral("BOTH")});
    EXPECT_EQ(silentStatus, Main_Modul::AlreadyRunning);
    EXPECT_TRUE(silentText.contains(QStringLiteral("already been activated"))) << silentText.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // KILL closes a first instance that was started with CALLER=OL (once
    // its start has finished; before, the close is refused).
    int killStatus = -1;
    const programs::Ran first =
        programs::untilEnded(m_first, [&] { killStatus = second({QStringLiteral("KILL")}).first; });
    EXPECT_EQ(killStatus, Main_Modul::Ok);
    EXPECT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();

    // Started without CALLER=OL, the first instance stays.
    ASSERT_EQ(m_first.state(), QProcess::NotRunning);
    ASSERT_TRUE(startFirst({}));
    // The link serves one command after the other: when it answers after
    // the KILL, the KILL has been handled and left the first running.
    EXPECT_EQ(second({QStringLiteral("kill")}).first, Main_Modul::Ok);
    EXPECT_TRUE(programs::linkAnswers(5000));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// The program runs with its heap in large pages where the kernel offers
// them: it started itself again with the allocator's setting added to the
// caller's.
TEST_F(Instances, TheProgramRunsWithItsHeapInLargePages)
{
    QFile modeFile(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!modeFile.open(QIODevice::ReadOnly)
        || !Main_Modul::largePagesOffered(modeFile.readAll().toStdString()))
        GTEST_SKIP() << "the kernel gives no large pages";
    if (!Main_Modul::allocatorIsGlibcs())
        GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
    qunsetenv("GLIBC_TUNABLES");
    ASSERT_TRUE(startFirst({QStringLiteral("CALLER=OL")}));
    // The environment the running program was started with.
    QFile environ(QStringLiteral("/proc/%1/environ").arg(m_first.processId()));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    const QByteArray vars = environ.readAll();
    EXPECT_TRUE(vars.contains("GLIBC_TUNABLES=glibc.malloc.hugetlb=1")) << QString::fromLocal8Bit(vars).toStdString();
    // The launcher started the program proper in its own process.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(m_first.processId())).symLinkTarget(),
              QFileInfo(testsupport::buildPath(QStringLiteral(PELMORA_PATH))).absolutePath() + QStringLiteral("/program/pelmora"));
    const programs::Ran first = programs::untilEnded(m_first, [&] { second({QStringLiteral("KILL")}); });
    EXPECT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
}

// The main window's menu and tool bars take no image-format plug-in: the
// toolkit's style loads them all (and their libraries) to read the bars'
// extension arrows.
TEST_F(Instances, TheMainWindowLoadsNoImageFormatPlugIn)
{
    ASSERT_TRUE(startFirst({QStringLiteral("CALLER=OL")}));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets"));
    EXPECT_FALSE(mapped.contains("/imageformats/"));
    const programs::Ran first = programs::untilEnded(m_first, [&] { second({QStringLiteral("KILL")}); });
    EXPECT_EQ(first.status, Main_Modul::Ok) << first.err.toStdString();
}

// Started where the session gives no runtime folder (XDG_RUNTIME_DIR
// unset), the main window's program writes nothing to its error output:
// none of the window toolkit's notes, as in a silent run.
TEST_F(Instances, TheMainWindowsStartSaysNothingOfTheToolkit)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const bool started = startFirst({QStringLiteral("CALLER=OL")});
    const programs::Ran first = programs::untilEnded(m_first, [&] { second({QStringLiteral("KILL")}); });
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_TRUE(started);
    EXPECT_EQ(first.status, Main_Modul::Ok);
    EXPECT_EQ(first.err, QString());
}

// A launcher without the program beside it says so and fails.
TEST_F(Instances, TheLauncherWithoutTheProgramSaysSo)
{
    QTemporaryDir elsewhere;
    const QString launcher = elsewhere.filePath(QStringLiteral("pelmora"));
    ASSERT_TRUE(QFile::copy(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), launcher));
    QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner);
    const programs::Ran ran = programs::run(launcher, {QStringLiteral("BOTH")}, m_home.path(), 30000);
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.err.contains(QStringLiteral("cannot start ") + elsewhere.path() + QStringLiteral("/program/pelmora")))
        << ran.err.toStdString();
}

} // namespace
