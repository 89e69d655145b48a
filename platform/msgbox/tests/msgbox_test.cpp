/*
 * Checks how a box gets its answer: first the default answer worked out from the style alone, then
 * whole calls of MsgBox() with a scripted responder installed. The fixture installs its responder
 * before each test and puts the service's global state back afterwards, so that no test sees the
 * presenter or the silent mode of another.
 */
#include "platform/msgbox/msgbox.h"

#include <gtest/gtest.h>

namespace {

using namespace msgbox;

TEST(MsgBoxRequest, DefaultAnswerFollowsButtonsAndDefaultFlag)
{
    struct Case { int style; int answer; };
    // The last two cases are the edges: a second default button on a box with one button falls
    // back to vbOK, and an icon bit (4 | 32 = 36) does not disturb the button code, since 36 & 7
    // is 4.
    for (const Case c : {Case{vbOKOnly, vbOK}, {vbOKCancel, vbOK}, {vbYesNo, vbYes},
                         {vbYesNo | vbDefaultButton2, vbNo}, {vbYesNoCancel | vbDefaultButton3, vbCancel},
                         {vbOKOnly | vbDefaultButton2, vbOK}, {vbYesNo | vbQuestion, vbYes}}) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ((Request{QString(), c.style, QString()}.defaultAnswer()), c.answer);
    }
}

// The layer below the shared fixture: the scripted responder answers, and
// each test checks what it was shown.
class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { setPresenter(&boxes); }
    void TearDown() override
    {
        // The responder dies with the fixture, so the service must let go of its pointer here.
        setPresenter(nullptr);
        // The sink defaults to an empty function, which also drops a lambda that refers to a
        // finished test's locals.
        setSilent(false);
    }
    void expectBox(const QString& text, int answer = vbOK) { boxes.expect(text, answer); }

    ScriptedResponder boxes;
};

TEST_F(MsgBoxTest, ScriptAnswersInOrder)
{
    expectBox(QStringLiteral("first"), vbNo);
    expectBox(QStringLiteral("second"), vbCancel);
    EXPECT_EQ(MsgBox(QStringLiteral("the first box"), vbYesNo), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("the second box"), vbOKCancel), vbCancel);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.unexpected().empty());
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MsgBoxTest, UnexpectedBoxIsRecorded)
{
    expectBox(QStringLiteral("other"), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("surprise"), vbYesNo), vbYes);
    ASSERT_EQ(boxes.unexpected().size(), 1u);
    EXPECT_EQ(boxes.unexpected()[0].prompt, QStringLiteral("surprise"));
    // The expectation did not match, so it is still waiting in the script.
    EXPECT_EQ(boxes.pending(), 1u);
}

TEST_F(MsgBoxTest, SilentRunNeverAsksAndFeedsTheSink)
{
    std::vector<Request> logged;
    setSilent(true, [&](const Request& r) { logged.push_back(r); });
    EXPECT_EQ(MsgBox(QStringLiteral("quiet"), vbYesNo | vbDefaultButton2, QStringLiteral("T")), vbNo);
    // The responder is installed, yet a silent run goes past it: both of its records stay empty.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(boxes.unexpected().empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].title, QStringLiteral("T"));
}

// A box given no title carries the program's title, read when it is shown.
TEST_F(MsgBoxTest, UntitledBoxesCarryTheProgramTitle)
{
    // An empty text matches any prompt, so these four entries answer the four boxes below.
    for (int i = 0; i < 4; ++i)
        expectBox(QString());
    QString title = QStringLiteral("Program");
    setProgramTitle([&] { return title; });
    MsgBox(QStringLiteral("one"));
    // The source captures the variable by reference, so the next untitled box must show the new
    // name.
    title = QStringLiteral("Renamed");
    MsgBox(QStringLiteral("two"));
    MsgBox(QStringLiteral("three"), vbOKOnly, QStringLiteral("Own title"));
    // Needed for the last box, and because the source refers to a local that ends with this test.
    setProgramTitle(nullptr);
    MsgBox(QStringLiteral("four"));
    ASSERT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Program"));
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("Renamed"));
    EXPECT_EQ(boxes.shown()[2].title, QStringLiteral("Own title"));
    EXPECT_EQ(boxes.shown()[3].title, QString());
    EXPECT_TRUE(boxes.unexpected().empty());
    EXPECT_EQ(boxes.pending(), 0u);
}

} // namespace
