/*
 * Gives each test a fresh state folder, scripted message boxes and a clock it can set, and helps
 * tests find files and compare goldens. SetUp installs the fixture's responder as the message box
 * presenter; TearDown takes it out again, then turns boxes shown unasked or expected in vain into
 * failures. The path helpers share one pair of roots, found on first use by walking up from the
 * running program.
 */
#include "platform/testsupport/testenv.h"

#include "platform/system/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

void TestEnv::SetUp()
{
    // The old folder goes before the new one is made; assigning alone would build the new one
    // while the old one still exists.
    m_home.reset();
    m_home = std::make_unique<systemtesting::StateFolder>();
    ASSERT_TRUE(m_home->isValid());
    msgbox::setSilent(false);
    msgbox::setPresenter(&boxes);
}

void TestEnv::TearDown()
{
    // The responder is a member of this fixture, so the presenter must not point to it once the
    // test object is gone.
    msgbox::setPresenter(nullptr);
    msgbox::setSilent(false);
    platform::Clock::setSystem();
    if (m_home)
        m_home->leave();
    if (failOnUnexpectedBoxes) {
        for (const auto& r : boxes.unexpected())
            ADD_FAILURE() << "unexpected message box: [" << r.title.toStdString() << "] "
                          << r.prompt.toStdString();
        EXPECT_EQ(boxes.pending(), 0u) << "expected message boxes were not shown";
    }
}

void TestEnv::setNow(const QDateTime& now)
{
    platform::Clock::setManual(now);
}

void TestEnv::advance(qint64 ms)
{
    platform::Clock::advance(ms);
}

QString screenshotPath(const QString& testName)
{
    QString dir = QString::fromLocal8Bit(qgetenv("PLM_SCREENS_DIR"));
    if (dir.isEmpty())
        dir = QStringLiteral("screens");
    QDir().mkpath(dir);
    return dir + u'/' + testName + QStringLiteral(".png");
}

namespace {

struct Roots {
    QString build;
    QString source;
};

// The build folder is the nearest folder above the program that holds
// CMakeCache.txt; the cache names the source tree.
Roots findRoots()
{
    Roots roots;
    // The section drops the last part, the program's name: /b/t/prog gives /b/t, the first folder
    // tried. At the root cdUp fails and the build path stays empty.
    QDir dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
            roots.build = dir.absolutePath();
            break;
        }
    } while (dir.cdUp());
    QFile cache(roots.build + QStringLiteral("/CMakeCache.txt"));
    if (!roots.build.isEmpty() && cache.open(QIODevice::ReadOnly)) {
        const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        while (!cache.atEnd()) {
            const QByteArray line = cache.readLine().trimmed();
            if (line.startsWith(key)) {
                roots.source = QString::fromLocal8Bit(line.mid(key.size()));
                break;
            }
        }
    }
    // qFatal ends the process, so the path helpers never build on an empty root.
    if (roots.build.isEmpty() || roots.source.isEmpty())
        qFatal("the test program is not inside a configured build folder");
    return roots;
}

const Roots& roots()
{
    static const Roots r = findRoots();
    return r;
}

} // namespace

QString buildPath(const QString& relative)
{
    return roots().build + u'/' + relative;
}

QString sourcePath(const QString& relative)
{
    return roots().source + u'/' + relative;
}

void expectGolden(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // An unset or non-numeric variable reads as 0 and leads to the comparison; with 1 nothing is
    // compared.
    if (qEnvironmentVariableIntValue("PLM_REGENERATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(bytes);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(in.readAll()), text) << path.toStdString();
}

} // namespace testsupport
