// A second instance brings the first one's window to the front: the request
// comes from another process, as it does when the program is started twice.

#include "platform/dde/testing/send_process.h"
#include "platform/forms/activation.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QApplication>
#include <QWidget>

using namespace forms;

namespace {

// A bare window at a chosen left edge. With a width of 6000, the two at 600 and 3000 overlap, so
// one can really lie behind the other.
class Plain : public Form {
public:
    explicit Plain(const QString& name, int left) : Form(name), m_left(left) {}
    void design() override { Move(m_left, 600, 6000, 4000); }

private:
    int m_left;
};

class ActivationTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        // Both windows are unloaded before the base class takes the test environment down.
        first.Unload();
        other.Unload();
        TestEnv::TearDown();
    }
    // Gives the sender's exit code; the test expects 0 for a command carried out, 1 for a refused
    // one and 2 when nobody answers the title.
    int send(const QString& title, const QString& command)
    {
        return dde::testing::sendFromOtherProcess(testsupport::buildPath(QStringLiteral(PLM_DDE_SEND)), title + QStringLiteral("|AppActivate"),
                                                  command);
    }
    static bool waitFor(const std::function<bool()>& done) { return testsupport::waitUntil(done); }

    Plain first{QStringLiteral("First"), 600};
    Plain other{QStringLiteral("Other"), 3000};
};

TEST_F(ActivationTest, TheFirstWindowComesToTheFrontFromBehindOrMinimised)
{
    // The process number keeps test runs side by side from answering each other's requests.
    const QString title = QStringLiteral("ActivationTest%1").arg(QCoreApplication::applicationPid());
    ActivationTarget target(first);
    ASSERT_TRUE(target.listen(title));
    struct Case {
        const char* name;
        bool minimised;
    } const cases[] = {{"behind another window", false}, {"minimised", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first.Show();
        other.Show();
        other.SetFocus();
        // Without this wait the first window might still be active, and the later check would pass
        // before the request did anything.
        ASSERT_TRUE(waitFor([&] { return other.window()->isActiveWindow(); }));
        if (c.minimised) {
            first.setWindowState(1);
            // Minimising is asynchronous on many window systems, so the request is sent only once
            // it has happened.
            ASSERT_TRUE(waitFor([&] { return first.window()->isMinimized(); }));
        }
        EXPECT_EQ(send(title, QStringLiteral("ACTIVATE")), 0);
        EXPECT_TRUE(waitFor([&] { return first.window()->isActiveWindow(); }));
        EXPECT_FALSE(first.window()->isMinimized());
        EXPECT_TRUE(first.window()->isVisible());
    }
    // Other commands are refused; a title no one listens under gets no answer.
    EXPECT_EQ(send(title, QStringLiteral("KILL")), 1);
    EXPECT_EQ(send(title + QStringLiteral("x"), QStringLiteral("ACTIVATE")), 2);
    EXPECT_FALSE(AppActivate(title + QStringLiteral("x"), 500));
    // Closing gives up the title: the command that returned 0 before now finds no listener.
    target.close();
    EXPECT_EQ(send(title, QStringLiteral("ACTIVATE")), 2);
}

} // namespace
