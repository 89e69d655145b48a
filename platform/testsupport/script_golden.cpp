/*
 * Runs a Python script as a child process and compares its standard output, byte for byte, with
 * the golden passed in.
 */
#include "platform/testsupport/script_golden.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace testsupport {

void expectScriptOutput(const QString& script, const QStringList& arguments, const QByteArray& golden)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed (scripts/deps.sh installs it): the golden of "
                      << script.toStdString() << " cannot be checked";
        return;
    }
    QProcess run;
    run.start(python, QStringList{script} + arguments);
    // The wait also gives false when python3 could not be started, so that case is reported here
    // too.
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished();
        ADD_FAILURE() << script.toStdString() << " did not end";
        return;
    }
    // A crashed process has no meaningful exit code, so the status is checked first.
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << script.toStdString();
    ASSERT_EQ(run.exitCode(), 0) << script.toStdString() << ": " << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.readAllStandardOutput(), golden) << script.toStdString();
}

} // namespace testsupport
