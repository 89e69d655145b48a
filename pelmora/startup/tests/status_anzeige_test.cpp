// The progress window: Start, SetText, GetState, Quit and the cancel question.

#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/pictures.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr int16_t True = -1;
constexpr int16_t False = 0;

class StatusAnzeigeTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        forms::pictures::add(QStringLiteral("CVN62_16"), icon, forms::pictures::Kind::Icon);
    }
    void TearDown() override
    {
        w().Quit();
        EXPECT_TRUE(ErrorsCode::reports().empty());
        FreshProgram::TearDown();
    }
    static Status_Anzeige& w() { return Status_Anzeige::instance(); }
};

TEST_F(StatusAnzeigeTest, StartSetTextQuit)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    EXPECT_TRUE(w().Visible());
    EXPECT_EQ(w().Caption(), QStringLiteral("Pelmora"));
    EXPECT_EQ(w().Abbrechen.Caption(), QStringLiteral("Cancel"));
    w().SetText(QStringLiteral("Reading entry 1"));
    EXPECT_EQ(w().Text.Caption(), QStringLiteral("Reading entry 1"));
    EXPECT_EQ(w().GetState(), True);
    forms::drive::grabWindow(w(), QStringLiteral("StatusAnzeigeTest_StartSetTextQuit"));
    w().Quit();
    EXPECT_FALSE(w().isLoaded());
    EXPECT_EQ(w().Inactive, True);
}

TEST_F(StatusAnzeigeTest, CancelQuestionAnsweredBothWays)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    forms::drive::mouseDown(w().Abbrechen);
    expectBox(QStringLiteral("Do you really want to cancel?"), msgbox::vbNo);
    EXPECT_EQ(w().GetState(), True);
    EXPECT_EQ(w().GetState(), True); // asks again only after a new request

    forms::drive::pressKey(w(), 27);
    expectBox(QStringLiteral("Do you really want to cancel?"), msgbox::vbYes);
    expectBox(QStringLiteral("Do you really want to cancel?"), msgbox::vbYes);
    EXPECT_EQ(w().GetState(), False);
    EXPECT_EQ(w().GetState(), False); // and every later one asks again
}

TEST_F(StatusAnzeigeTest, ReleaseOfTheEnterThatStartedTheCommandAsksNothing)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    forms::drive::keyUp(w().window(), 13);
    EXPECT_EQ(w().GetState(), True);
    // A full Enter in the window is a cancel request.
    forms::drive::pressKey(w(), 13);
    expectBox(QStringLiteral("cancel"), msgbox::vbYes);
    EXPECT_EQ(w().GetState(), False);
}

TEST_F(StatusAnzeigeTest, QuietStartShowsNothingAndOutsideUnloadStops)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, True);
    w().SetText(QStringLiteral("step"));
    EXPECT_FALSE(w().isLoaded());
    EXPECT_EQ(w().GetState(), True);
    prog().GlobalOutsideUnload = True;
    EXPECT_EQ(w().GetState(), False);
    EXPECT_FALSE(w().isLoaded());
}

struct FakeTrace : Allgemein::TraceServer {
    std::vector<QStringList> calls;
    void invoke(const QString& method, const QString& a, const QString& b, const QString& c,
                const QString& d) override
    {
        calls.push_back({method, a, b, c, d});
    }
};

TEST_F(StatusAnzeigeTest, OutsideUnloadIsTracedAsAVariable)
{
    const auto trace = std::make_shared<FakeTrace>();
    Allgemein::registerRunningObject(Allgemein::TraceServerProgID, trace);
    prog().GlobalOutsideUnload = True;
    EXPECT_EQ(w().GetState(), False);
    Allgemein::revokeRunningObject(Allgemein::TraceServerProgID);
    ASSERT_EQ(trace->calls.size(), 1u);
    EXPECT_EQ(trace->calls[0], (QStringList{QStringLiteral("setVarItem"),
                                            QStringLiteral("GlobalOutsideUnload"), QStringLiteral("-1"),
                                            QStringLiteral("Status_Anzeige"), QStringLiteral("GetState")}));
}

TEST_F(StatusAnzeigeTest, AResetClearsTheFontHook)
{
    int fontsSet = 0;
    Status_Anzeige::setFont() = [&](forms::Form&) { ++fontsSet; };
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    w().Quit();
    EXPECT_EQ(fontsSet, 1);
    prog().reset();
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    EXPECT_EQ(fontsSet, 1);
}

TEST_F(StatusAnzeigeTest, HiddenWindowIsShownAgainByGetState)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    w().setVisible(false);
    EXPECT_EQ(w().GetState(), True);
    EXPECT_TRUE(w().Visible());
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A long operation's steps: the text and the question per entry. The window
// draws them only where a user can see it: on a display it shows every
// step; without one (the offscreen platform of a silent run), or moved off
// the screen, it draws none of them, and what it holds is still right when
// it is looked at.
TEST_F(StatusAnzeigeTest, StepsAreDrawnOnlyWhereSeen)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    forms::DoEvents();
    PaintCounter counter;
    w().Text.widget()->installEventFilter(&counter);
    const auto steps = [&](int from) {
        for (int i = from; i < from + 50; ++i) {
            w().SetText(QStringLiteral("Reading entry %1").arg(i));
            EXPECT_EQ(w().GetState(), True);
        }
        forms::DoEvents();
    };
    steps(1);
    if (forms::Screen::ShowsWindows())
        EXPECT_GT(counter.paints, 0);
    else
        EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(w().Text.Caption(), QStringLiteral("Reading entry 50"));

    // Off the screen, as the options run puts it: nothing drawn either way.
    w().Move(-forms::Screen::Width() - w().Width(), w().Top());
    counter.paints = 0;
    steps(51);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(w().Visible());
    // The picture of the window shows its last step all the same.
    forms::drive::grabWindow(w(), QStringLiteral("StatusAnzeigeTest_StepsAreDrawnOnlyWhereSeen"));
    w().Text.widget()->removeEventFilter(&counter);
}

// Each step of a long run lets the program's posted events run. A silent
// run looks at the window system (here a timer due at every look) only
// every few milliseconds, not at every step; any other run at every step,
// as the person at the window and the code that waits on it expect.
TEST_F(StatusAnzeigeTest, SilentStepsLookAtTheWindowSystemEveryFewMilliseconds)
{
    struct Case {
        int16_t silent;
        bool everyStep;
    };
    for (const Case c : {Case{False, true}, Case{True, false}}) {
        SCOPED_TRACE(c.silent);
        prog().GlobalCommandSilent = c.silent;
        w().Start(QStringLiteral("Pelmora"), nullptr, False);
        forms::DoEvents();
        QTimer due;
        due.setInterval(0);
        int looks = 0;
        QObject::connect(&due, &QTimer::timeout, [&] { ++looks; });
        due.start();
        QElapsedTimer took;
        took.start();
        constexpr int kSteps = 300;
        for (int i = 1; i <= kSteps; ++i) {
            bool posted = false;
            QMetaObject::invokeMethod(&due, [&] { posted = true; }, Qt::QueuedConnection);
            w().SetText(QStringLiteral("Reading entry %1").arg(i));
            ASSERT_TRUE(posted) << "step " << i;
            ASSERT_EQ(w().GetState(), True);
        }
        const qint64 ms = took.elapsed();
        due.stop();
        if (c.everyStep)
            EXPECT_GE(looks, kSteps);
        else
            EXPECT_LE(looks, ms / 20 + 2) << ms << " ms";
        EXPECT_GE(looks, 1);
        EXPECT_EQ(w().Text.Caption(), QStringLiteral("Reading entry 300"));
        w().Quit();
    }
}

} // namespace
