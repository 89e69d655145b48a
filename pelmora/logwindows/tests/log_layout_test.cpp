// The layout of the detail log window for each combination of logs with rows.

#include "pelmora/logwindows/tests/logrun_fixture.h"

namespace {

// Checks where the detail log window puts its three grids and the close button, depending on which
// logs hold rows. The first test runs computeLogLayout on plain numbers against a table of seven
// combinations, then the empty one. The second logs real entries and lets log_FormResize apply the
// result to the window. There the logs build up step by step, from nothing through an error alone
// to all three, so the order of the steps matters.
struct LayoutCase {
    const char* name;
    bool calendar, contact, error;
    // top and height of each grid (-1: hidden), top of the close button
    double calTop, calHeight, conTop, conHeight, errTop, errHeight, buttonTop;
};

// W = 9216, H = 6912 (60 % of a 15360 x 11520 twips screen), button 1455 wide.
constexpr double H = 6912;
// With H = 6912 a lone grid is 5512 high, two are 2806 each and three are 1904 each, with gaps of
// 20. For all three the tops are 400, 2324 and 4248 and the button stands at 6252. The button
// keeps 100 below the last grid, except under a lone contact or error grid, where it is 40 (5952
// against 6012 for the calendar alone).
constexpr LayoutCase kCases[] = {
    {"calendar and contact", true, true, false, 400, H / 2 - 650, 400 + H / 2 - 650 + 20, H / 2 - 650, -1, -1,
     400 + 2 * (H / 2 - 650) + 20 + 100},
    {"calendar only", true, false, false, 400, H - 1400, -1, -1, -1, -1, H - 1400 + 500},
    {"contact only", false, true, false, -1, -1, 400, H - 1400, -1, -1, H - 1400 + 440},
    {"all three", true, true, true, 400, H / 3 - 400, 400 + H / 3 - 400 + 20, H / 3 - 400,
     400 + 2 * (H / 3 - 400 + 20), H / 3 - 400, 400 + 3 * (H / 3 - 400) + 40 + 100},
    {"error only", false, false, true, -1, -1, -1, -1, 400, H - 1400, H - 1400 + 440},
    {"calendar and error", true, false, true, 400, H / 2 - 650, -1, -1, 400 + H / 2 - 650 + 20, H / 2 - 650,
     400 + 2 * (H / 2 - 650) + 20 + 100},
    {"contact and error", false, true, true, -1, -1, 400, H / 2 - 650, 400 + H / 2 - 650 + 20, H / 2 - 650,
     400 + 2 * (H / 2 - 650) + 20 + 100},
};

// A negative top stands for a hidden grid; its top and height are then not compared.
void expectPlace(const LogLayout::Place& p, double top, double height, const char* grid)
{
    SCOPED_TRACE(grid);
    EXPECT_EQ(p.shown, top >= 0);
    if (top >= 0) {
        EXPECT_DOUBLE_EQ(p.top, top);
        EXPECT_DOUBLE_EQ(p.height, height);
    }
}

TEST(LogLayoutTable, EightCases)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const LogLayout l = computeLogLayout(9216, H, c.calendar, c.contact, c.error, 1455);
        EXPECT_TRUE(l.changes);
        EXPECT_DOUBLE_EQ(l.left, 400);
        EXPECT_DOUBLE_EQ(l.width, 9216 - 800);
        expectPlace(l.calendar, c.calTop, c.calHeight, "calendar");
        expectPlace(l.contact, c.conTop, c.conHeight, "contact");
        expectPlace(l.error, c.errTop, c.errHeight, "error");
        EXPECT_DOUBLE_EQ(l.buttonTop, c.buttonTop);
        // The button is centred: 4608 - 727.5 = 3880.5.
        EXPECT_DOUBLE_EQ(l.buttonLeft, 9216 / 2.0 - 1455 / 2.0);
    }
    // The eighth case: no log holds rows, nothing moves.
    EXPECT_FALSE(computeLogLayout(9216, H, false, false, false, 1455).changes);
}

class LogLayoutWindow : public LogRunFixture {};

// The window follows the table within a pixel (15 twips).
TEST_F(LogLayoutWindow, AppliedToTheWindow)
{
    log_Form& f = log_Form::instance();
    f.Load();
    f.Move(0, 0, 9210, 6900);
    // Expectations are computed from the size read back, not from the size asked for in Move.
    const int W = f.Width(), Hw = f.Height();

    // Nothing logged: the design places stay, the error grid stays hidden.
    const int calendarTop = f.logAuflistung.Top(), buttonTop = f.closeButton.Top();
    f.log_FormResize();
    EXPECT_EQ(f.logAuflistung.Top(), calendarTop);
    EXPECT_EQ(f.closeButton.Top(), buttonTop);
    EXPECT_FALSE(f.GridEXPLMFehler.Visible());

    // One program error gives the error only case: at a height of 6900 the grid is 5500 high and
    // the button stands at 5940.
    logProgramError(5, QStringLiteral("Invalid procedure call"), QString(), QStringLiteral("Proc"));
    f.log_FormResize();
    EXPECT_FALSE(f.logAuflistung.Visible());
    EXPECT_FALSE(f.logContact.Visible());
    EXPECT_TRUE(f.GridEXPLMFehler.Visible());
    EXPECT_NEAR(f.GridEXPLMFehler.Top(), 400, 15);
    EXPECT_NEAR(f.GridEXPLMFehler.Height(), Hw - 1400, 15);
    EXPECT_NEAR(f.GridEXPLMFehler.Width(), W - 800, 15);
    EXPECT_NEAR(f.closeButton.Top(), Hw - 1400 + 440, 15);

    // The earlier error is still logged, so these two entries make it the case of all three: at a
    // height of 6900 each grid is 1900 high, with tops at 400, 2320 and 4240.
    prog().TransferRunning = -1;
    logCalendar(QStringLiteral("A"), QString(), 14, QStringLiteral("10:00"), {}, QStringLiteral("created"));
    logContact(QStringLiteral("B"), QStringLiteral("1"), {}, QStringLiteral("created"));
    f.log_FormResize();
    const double h = Hw / 3.0 - 400;
    EXPECT_NEAR(f.logAuflistung.Height(), h, 15);
    EXPECT_NEAR(f.logContact.Top(), 400 + h + 20, 15);
    EXPECT_NEAR(f.GridEXPLMFehler.Top(), 400 + 2 * (h + 20), 15);
    EXPECT_NEAR(f.closeButton.Left(), W / 2.0 - f.closeButton.Width() / 2.0, 15);
}

} // namespace
