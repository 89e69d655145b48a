#pragma once
// The built program and tools run as processes, as a user runs them from a
// shell: each on the state folder it is given, with no screen. The program
// lives at PELMORA_PATH, the tools at PIMSTORE_PATH and PHONEIMAGE_PATH.

#include "platform/dde/dde.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace programs {

struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// Where a program's windows go: nowhere visible (the offscreen platform),
// the X server of the test's own DISPLAY, or no display at all (no DISPLAY,
// WAYLAND_DISPLAY or platform given, as from cron or ssh).
enum class Screen { Offscreen, XServer, None };

inline void prepare(QProcess& process, const QString& home, Screen screen = Screen::Offscreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVINA_HOME"), home);
    switch (screen) {
    case Screen::Offscreen: env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")); break;
    case Screen::XServer: env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); break;
    case Screen::None:
        // As from cron: no display and no runtime folder either.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        break;
    }
    process.setProcessEnvironment(env);
}

inline Ran ended(QProcess& process);

// Waits for a started process to end; one that does not end in time is
// stopped and reported with status -1, as is one that crashed.
inline Ran finish(QProcess& process, int timeoutMs = testsupport::kLongWaitMs)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, {}, QStringLiteral("did not end")};
    }
    return ended(process);
}

// What an ended process left: its status (-1 when it crashed) and output.
inline Ran ended(QProcess& process)
{
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Runs `program` with `words` to its end.
inline Ran run(const QString& program, const QStringList& words, const QString& home,
               int timeoutMs = testsupport::kLongWaitMs,
               Screen screen = Screen::Offscreen)
{
    QProcess process;
    prepare(process, home, screen);
    process.start(program, words);
    return finish(process, timeoutMs);
}

// Whether the running program's link answers (it listens from early in its
// start until its end).
inline bool linkAnswers(int timeoutMs = 500)
{
    return dde::execute(QStringLiteral("Pelmora|DDE"), QStringLiteral("IsPLM"), timeoutMs) ==
           dde::ExecuteResult::Accepted;
}

// Starts the program with `words` and waits until its link answers. The
// start may still be finishing then: until it has, the window refuses to
// close, so a test that closes it waits for the close itself (see
// `untilEnded`).
inline bool startAndWait(QProcess& process, const QStringList& words, const QString& home,
                         Screen screen = Screen::Offscreen)
{
    prepare(process, home, screen);
    process.start(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words);
    if (!process.waitForStarted(testsupport::kLongWaitMs))
        return false;
    bool answers = false;
    testsupport::waitUntil(
        [&] {
            answers = linkAnswers();
            return answers || process.state() != QProcess::Running;
        },
        testsupport::kLongWaitMs, 50);
    return answers;
}

// Repeats `ask` (a request to close `process`) until the process has ended
// or `timeoutMs` has passed: a request made while the start is still
// finishing is refused in silence. What the ended process left, or status
// -1 when it did not end.
inline Ran untilEnded(QProcess& process, const std::function<void()>& ask, int timeoutMs = testsupport::kLongWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        ask();
        if (process.waitForFinished(500) || process.state() == QProcess::NotRunning)
            return ended(process);
    }
    return finish(process, 5000);
}

#ifdef PIMSTORE_PATH
inline Ran pimstore(const QStringList& words, const QString& home)
{
    return run(testsupport::buildPath(QStringLiteral(PIMSTORE_PATH)), words, home);
}

inline Ran phoneimage(const QStringList& words, const QString& home)
{
    return run(testsupport::buildPath(QStringLiteral(PHONEIMAGE_PATH)), words, home);
}
#endif

inline QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `dir` with its bytes, by its path inside `dir`.
inline QMap<QString, QByteArray> files(const QString& dir)
{
    QMap<QString, QByteArray> all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        all.insert(QDir(dir).relativeFilePath(path), bytes(path));
    }
    return all;
}

// How many lines of `text` match `pattern` (^ and $ at each line).
inline int matchingLines(const QString& text, const QString& pattern)
{
    int n = 0;
    for (auto it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text); it.hasNext();
         it.next())
        ++n;
    return n;
}

inline void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

// A state folder of the test's own, and a first program running on it
// that the test's end stops.
class StateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The link this test speaks to belongs to the state folder too.
        qputenv("CORVINA_HOME", m_home.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished(5000);
        }
    }

    QTemporaryDir m_home;
    QProcess m_first;
};

#if defined(PELMORA_PATH) && defined(PIMSTORE_PATH)
// A state folder with a phone and a store in it, synced by the program and
// filled by the tools.
class PhoneAndStoreTest : public StateFolderTest {
protected:
    QString path(const char* name) const { return m_home.filePath(QString::fromUtf8(name)); }
    QString store() const { return path("pim.sqlite"); }
    QString phone() const { return path("phone"); }
    Ran pelmora(const QStringList& words)
    {
        return run(testsupport::buildPath(QStringLiteral(PELMORA_PATH)), words, m_home.path());
    }
    Ran pimstore(const QStringList& words) { return programs::pimstore(words, m_home.path()); }
    // The log of the last run, as written ("c:" is the program's folder).
    QString log() const { return QString::fromLatin1(bytes(path("drive_c/logFile.rtf"))); }

    // A second silent sync finds nothing to carry: it ends with status 0
    // and both sides keep their bytes.
    void expectSecondRunChangesNothing()
    {
        const auto phoneFiles = files(phone());
        const QByteArray storeBytes = bytes(store());
        const Ran again = pelmora({QStringLiteral("BOTH")});
        EXPECT_EQ(again.status, 0) << again.err.toStdString();
        EXPECT_EQ(files(phone()), phoneFiles);
        EXPECT_EQ(bytes(store()), storeBytes);
    }
};
#endif

} // namespace programs
