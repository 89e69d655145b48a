// The progress window: Start, SetText, GetState, Quit and the cancel question.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/pictures.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

namespace {

constexpr int16_t True = -1;
constexpr int16_t False = 0;

class StatusAnzeigeTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        prog().reset();
        ErrorsCode::clearReports();
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        forms::pictures::add(QStringLiteral("CVN62_16"), icon, forms::pictures::Kind::Icon);
    }
    void TearDown() override
    {
        w().Quit();
        EXPECT_TRUE(ErrorsCode::reports().empty());
        TestEnv::TearDown();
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

TEST_F(StatusAnzeigeTest, HiddenWindowIsShownAgainByGetState)
{
    w().Start(QStringLiteral("Pelmora"), nullptr, False);
    w().setVisible(false);
    EXPECT_EQ(w().GetState(), True);
    EXPECT_TRUE(w().Visible());
}

} // namespace
