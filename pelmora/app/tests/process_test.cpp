// Two real instances of the program: a second start hands over to the
// first, with and without KILL, and the first closes on KILL only when it
// was started with CALLER=OL.

#include "pelmora/app/main_modul.h"
#include "platform/dde/dde.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class Instances : public ::testing::Test {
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
    void prepare(QProcess& process)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVINA_HOME"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
    }
    // Starts the first instance and waits until its link answers.
    bool startFirst(const QStringList& words)
    {
        prepare(m_first);
        m_first.start(QStringLiteral(PELMORA_PATH), words);
        if (!m_first.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && m_first.state() == QProcess::Running) {
            if (dde::execute(QStringLiteral("Pelmora|DDE"), QStringLiteral("IsPLM"), 500) == dde::ExecuteResult::Accepted) {
                // The link answers while the start is still finishing, and
                // until it has finished the window refuses to close: give
                // the start timer (1.5 s) its time.
                QThread::msleep(3000);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    // Runs a second instance to its end: its exit status and its error output.
    std::pair<int, QString> second(const QStringList& words)
    {
        QProcess process;
        prepare(process);
        process.start(QStringLiteral(PELMORA_PATH), words);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return {-1, QStringLiteral("did not end")};
        }
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QTemporaryDir m_home;
    QProcess m_first;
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
    // KILL closes a first instance that was started with CALLER=OL.
    EXPECT_EQ(second({QStringLiteral("KILL")}).first, Main_Modul::Ok);
    EXPECT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(m_first.exitCode(), Main_Modul::Ok);

    // Started without CALLER=OL, the first instance stays.
    ASSERT_EQ(m_first.state(), QProcess::NotRunning);
    ASSERT_TRUE(startFirst({}));
    EXPECT_EQ(second({QStringLiteral("kill")}).first, Main_Modul::Ok);
    EXPECT_FALSE(m_first.waitForFinished(2000));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

} // namespace
