#pragma once
// Test fixture shared by every suite: a private state folder ($CORVINA_HOME)
// per test, scripted message boxes that fail the test when a box comes that
// was not expected (or an expected one never came), and manual time.

#include "platform/msgbox/msgbox.h"
#include "platform/system/testing/state_folder.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace testsupport {

class TestEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Expect the next box; its prompt must contain `text`.
    void expectBox(const QString& text, int answer = msgbox::vbOK) { boxes.expect(text, answer); }
    // Manual time starting at the given local time.
    void setNow(const QDateTime& now);
    void advance(qint64 ms);

    QString home() const { return m_home->path(); }

    msgbox::ScriptedResponder boxes;
    // Set to false in a test that checks unexpected boxes itself.
    bool failOnUnexpectedBoxes = true;

private:
    // Made by SetUp and left by TearDown; the folder stays until the next
    // SetUp or the fixture's end.
    std::unique_ptr<systemtesting::StateFolder> m_home;
};

// Where GUI tests save their window pictures: build/screens/<name>.png.
QString screenshotPath(const QString& testName);

// A file of the build folder the running test program belongs to, and of
// the source tree that folder was configured from, by their paths relative
// to those folders. The build passes only relative paths to the tests, so
// that a compile does not depend on where the checkout lies.
QString buildPath(const QString& relative);
QString sourcePath(const QString& relative);

// Compares `text` with the golden file at `path`; with PLM_REGENERATE_GOLDEN=1
// in the environment it writes the file instead, for review as a diff.
void expectGolden(const QString& path, const QString& text);

} // namespace testsupport

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
