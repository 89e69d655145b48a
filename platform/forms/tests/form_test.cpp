// Windows: implicit load, modal Show, QueryUnload, events on change, timers.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/testing/driver.h"
#include "platform/forms/timer.h"
#include "platform/testsupport/testenv.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <vector>

using namespace forms;

namespace {

// Drives whole windows through loading, showing, unloading, typing and timers, and checks what
// their events report. The controls' handlers and the window's own Form_ methods append to one log
// in the order they run, so a test compares that log with the expected sequence, often after
// clearing what its preparation left there. Timer ticks are counted apart from it. Most tests
// build their window on the stack, and the first use of a control loads it, which puts "Load" at
// the front of a log that was not cleared.
class TestForm : public Form {
public:
    TestForm() : Form(QStringLiteral("TestForm"))
    {
        Name.Change = [this] { log.push_back("Name_Change:" + Name.Text().toStdString()); };
        Check.Click = [this] { log.push_back("Check_Click"); };
        Opt.Click = [this](int16_t i) { log.push_back("Opt_Click:" + std::to_string(i)); };
        // The key arrives by reference: setting it to 0 drops it, any other key passes unchanged.
        Name.KeyPress = [](int16_t& k) {
            if (k == 'X')
                k = 0; // drop capital X
        };
        Tick.Tick = [this] { ++ticks; };
    }
    void Form_Load() override { log.push_back("Load"); }
    void Form_QueryUnload(int16_t& Cancel, int16_t mode) override
    {
        log.push_back("QueryUnload:" + std::to_string(mode));
        // Any value but 0 keeps the window loaded; a test sets refuse before it unloads.
        Cancel = refuse;
    }
    void Form_Unload(int16_t&) override { log.push_back("Unload"); }

    TextBox Name{this, QStringLiteral("Name")};
    CheckBox Check{this, QStringLiteral("Check")};
    ControlArray<OptionButton> Opt{this, QStringLiteral("Opt"), 3};
    forms::Timer Tick{this, QStringLiteral("Tick")};
    Label Caption{this, QStringLiteral("Caption")};
    std::vector<std::string> log;
    int16_t refuse = 0;
    int ticks = 0;
};

class FormTest : public testsupport::TestEnv {};

TEST_F(FormTest, TouchingAControlLoadsTheWindowWithoutShowingIt)
{
    TestForm f;
    EXPECT_FALSE(f.isLoaded());
    // Reading a property is enough to load the window; nothing has to be set or shown first.
    EXPECT_EQ(f.Name.Text(), QString());
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.log, (std::vector<std::string>{"Load"}));
    EXPECT_TRUE(loaded::names().contains(QStringLiteral("TestForm")));
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(loaded::names().contains(QStringLiteral("TestForm")));
    // The next touch loads it anew, with the design values.
    f.Name.setText(QStringLiteral("x"));
    EXPECT_EQ(f.log.back(), "Name_Change:x");
    EXPECT_TRUE(f.Unload());
    f.log.clear();
    // The "x" went with the unloaded window, so this read loads a fresh one whose text is empty
    // again.
    EXPECT_EQ(f.Name.Text(), QString());
}

// A caption is shown as written, also one that looks like markup (an entry
// named "<b>Bob</b>" in a progress line).
TEST_F(FormTest, LabelCaptionsAreShownAsWritten)
{
    TestForm f;
    const QString written = QStringLiteral("<b>Bob</b> & <i>Ann</i>");
    f.Caption.setCaption(written);
    auto* label = f.window()->findChild<QLabel*>(QStringLiteral("Caption"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(f.Caption.Caption(), written);
    const QFontMetrics metrics(label->font());
    // Read as markup, the tags would vanish and the label would ask for less room than the raw
    // string needs. A hint at least as wide as all the written characters shows that they are
    // drawn.
    EXPECT_GE(label->sizeHint().width(), metrics.horizontalAdvance(written));
}

// A step caption is the caption all the same, also where no display shows
// the window and the label takes it only when it is needed: read, drawn or
// followed by a caption set at once, it is the last one given.
TEST_F(FormTest, AStepCaptionReadsAndDrawsAsACaptionSetAtOnce)
{
    TestForm f;
    auto* label = qobject_cast<QLabel*>(f.Caption.widget());
    ASSERT_NE(label, nullptr);
    // A label that may grow with its text has it at once.
    f.Caption.setStepCaption(QStringLiteral("Reading entry 1"));
    EXPECT_EQ(label->text(), QStringLiteral("Reading entry 1"));

    // With a fixed size the label can't grow with its text, which is the case where a step caption
    // may wait until it is needed.
    label->setFixedSize(240, 40);
    // Gives the reference picture: the caption is set at once and the label drawn, for comparison
    // with the same text given as a step.
    const auto drawn = [&](const QString& atOnce) {
        f.Caption.setCaption(atOnce);
        return label->grab().toImage();
    };
    const QImage seventh = drawn(QStringLiteral("Reading entry 7"));
    const QImage done = drawn(QStringLiteral("Done"));
    f.Caption.setStepCaption(QStringLiteral("Reading entry 6"));
    f.Caption.setStepCaption(QStringLiteral("Reading entry 7"));
    // No events run between the two steps and this drawing, so the drawing itself has to fetch the
    // latest step, 7 and not 6.
    EXPECT_EQ(label->grab().toImage(), seventh);
    f.Caption.setStepCaption(QStringLiteral("Reading entry 8"));
    EXPECT_EQ(f.Caption.Caption(), QStringLiteral("Reading entry 8"));
    f.Caption.setStepCaption(QStringLiteral("Reading entry 9"));
    f.Caption.setCaption(QStringLiteral("Done"));
    // Step 9 was still waiting when "Done" was set; it must not come back over the newer caption
    // when the label is drawn.
    EXPECT_EQ(label->grab().toImage(), done);
    EXPECT_EQ(f.Caption.Caption(), QStringLiteral("Done"));

    // An unloaded window's step is gone with its widgets.
    f.Caption.setStepCaption(QStringLiteral("Reading entry 10"));
    EXPECT_TRUE(f.Unload());
    // This read loads the window again. Step 10, given before the unload, must not turn up in the
    // new label.
    EXPECT_EQ(f.Caption.Caption(), QString());
}

// What the widgets of an unloaded window still signal before they are
// deleted (a late focus-out, an edit) reaches no event of its controls and
// loads the window not again.
TEST_F(FormTest, LateSignalsOfAnUnloadedWindowLoadNothing)
{
    TestForm f;
    f.Name.setText(QStringLiteral("a"));
    // These pointers turn null when their widgets are deleted, so the second check of them below
    // proves that the widgets still exist after Unload and can really signal.
    const QPointer<QLineEdit> field(qobject_cast<QLineEdit*>(f.Name.widget()));
    const QPointer<QCheckBox> box(qobject_cast<QCheckBox*>(f.Check.widget()));
    ASSERT_TRUE(field && box);
    EXPECT_TRUE(f.Unload());
    // Removes the entries of loading, editing and unloading, so that anything found in the log
    // later comes from the late signals.
    f.log.clear();
    ASSERT_TRUE(field && box); // deleted only later
    field->setText(QStringLiteral("late"));
    emit field->editingFinished();
    box->setChecked(true);
    EXPECT_FALSE(f.isLoaded());
    EXPECT_TRUE(f.log.empty());
}

TEST_F(FormTest, ModalShowReturnsOnHideAndOnUnload)
{
    for (bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "unload" : "hide");
        TestForm f;
        // Queued before Show because the modal Show does not return until the window is hidden or
        // unloaded; the call runs while Show is waiting.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(f.isShownModally());
            if (unload)
                f.Unload();
            else
                f.Hide();
        });
        f.Show(vbModal);
        EXPECT_FALSE(f.isShownModally());
        // Hiding ends the modal wait but keeps the window loaded, while Unload ends both.
        EXPECT_EQ(f.isLoaded(), !unload);
        if (!unload) {
            EXPECT_FALSE(f.Visible());
        }
    }
}

TEST_F(FormTest, QueryUnloadGetsTheModeAndCanCancel)
{
    struct Case {
        const char* name;
        int16_t mode;
        int16_t cancel;
    };
    const Case cases[] = {{"code", vbFormCode, 0}, {"code refused", vbFormCode, -1}, {"owner", vbFormOwner, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestForm f;
        f.Show();
        f.refuse = c.cancel;
        f.log.clear();
        // Unload returns whether the window went. With refuse at -1 it returns false, the window
        // stays loaded and Form_Unload is not reached, so the log holds the QueryUnload entry
        // alone.
        EXPECT_EQ(f.Unload(c.mode), c.cancel == 0);
        EXPECT_EQ(f.isLoaded(), c.cancel != 0);
        std::vector<std::string> expected{"QueryUnload:" + std::to_string(c.mode)};
        if (c.cancel == 0)
            expected.push_back("Unload");
        EXPECT_EQ(f.log, expected);
    }
    // The close box asks with mode 0.
    TestForm f;
    f.Show();
    f.log.clear();
    f.window()->close();
    EXPECT_EQ(f.log, (std::vector<std::string>{"QueryUnload:0", "Unload"}));
    EXPECT_FALSE(f.isLoaded());
}

TEST_F(FormTest, SettingValuesFromCodeRaisesEventsOnlyOnRealChange)
{
    TestForm f;
    f.Name.setText(QStringLiteral("a"));
    f.Name.setText(QStringLiteral("a"));
    f.Check.setValue(1);
    f.Check.setValue(1);
    f.Check.setValue(2);
    f.Opt(0).setValue(true);
    f.Opt(0).setValue(true);
    f.Opt(2).setValue(true);
    // Each repeated value adds nothing. The check box goes 0, 1, 1, 2 and clicks twice; choosing
    // Opt(2) switches Opt(0) off, and only the button switched on reports a click.
    EXPECT_EQ(f.log, (std::vector<std::string>{"Load", "Name_Change:a", "Check_Click", "Check_Click", "Opt_Click:0",
                                               "Opt_Click:2"}));
    EXPECT_FALSE(f.Opt(0).Value());
    EXPECT_TRUE(f.Opt(2).Value());
    EXPECT_EQ(f.Check.Value(), 2);
}

TEST_F(FormTest, KeyPressCanDropAKey)
{
    TestForm f;
    f.Show();
    // Shift matters here, as the handler compares with the capital 'X' only.
    drive::pressKey(f.Name, 'A', vbShiftMask);
    drive::pressKey(f.Name, 'X', vbShiftMask);
    drive::pressKey(f.Name, 'B', vbShiftMask);
    EXPECT_EQ(f.Name.Text(), QStringLiteral("AB"));
}

TEST_F(FormTest, TimersFireWhenTheClockIsAdvanced)
{
    setNow(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    TestForm f;
    f.Tick.setInterval(1000);
    drive::advanceClock(999);
    EXPECT_EQ(f.ticks, 0);
    drive::advanceClock(1);
    EXPECT_EQ(f.ticks, 1);
    drive::advanceClock(2500);
    // The clock stands at 3500 ms after the start: ticks fell at 1000, 2000 and 3000, and 500 ms
    // of the next interval have passed.
    EXPECT_EQ(f.ticks, 3);
    // A new interval starts counting afresh.
    f.Tick.setInterval(1000);
    // Had the old count gone on, 500 + 600 = 1100 ms would have brought a fourth tick. Setting the
    // interval, even to the same value, starts again at 0, and 600 is short of 1000.
    drive::advanceClock(600);
    EXPECT_EQ(f.ticks, 3);
    f.Tick.setEnabled(false);
    drive::advanceClock(5000);
    EXPECT_EQ(f.ticks, 3);
    f.Unload();
    drive::advanceClock(5000);
    EXPECT_EQ(f.ticks, 3);
}

TEST_F(FormTest, MousePointerAndTwipsAreObservable)
{
    TestForm f;
    f.setMousePointer(vbHourglass);
    EXPECT_EQ(f.MousePointer(), 11);
    // Sizes are in twips, 15 to a pixel, so 6000 by 3000 is 400 by 200 pixels. Multiples of 15
    // come back without rounding.
    f.Move(1500, 1500, 6000, 3000);
    EXPECT_EQ(f.Width(), 6000);
    EXPECT_EQ(f.Height(), 3000);
    EXPECT_EQ(f.ScaleWidth(), 6000);
    EXPECT_EQ(Screen::TwipsPerPixelX(), 15);
}

// An unexpected message box fails the test (checked here by hand).
TEST_F(FormTest, UnexpectedMessageBoxIsRecorded)
{
    // Has to be off before the surprise box appears, or the box recorded on purpose would fail
    // this test.
    failOnUnexpectedBoxes = false;
    // The expected text need only be part of the prompt: "first" answers "first question" with
    // Yes.
    expectBox(QStringLiteral("first"), msgbox::vbYes);
    EXPECT_EQ(msgbox::MsgBox(QStringLiteral("first question"), msgbox::vbYesNo), msgbox::vbYes);
    msgbox::MsgBox(QStringLiteral("surprise"), msgbox::vbOKOnly);
    ASSERT_EQ(boxes.unexpected().size(), 1u);
    EXPECT_EQ(boxes.unexpected().front().prompt, QStringLiteral("surprise"));
}

} // namespace

namespace {

// Logs the events of an editable box together with the text it shows at that moment, and the
// clicks of a second box, so that a list change that raises an event by mistake is seen.
class ComboEditForm : public Form {
public:
    ComboEditForm() : Form(QStringLiteral("ComboEditForm"))
    {
        Edit.Click = [this] { log.push_back("Edit_Click:" + Edit.Text().toStdString()); };
        Edit.Change = [this] { log.push_back("Edit_Change:" + Edit.Text().toStdString()); };
        List.Click = [this] { log.push_back("List_Click"); };
    }
    ComboBox Edit{this, QStringLiteral("Edit"), 0};
    ComboBox List{this, QStringLiteral("List"), 2};
    std::vector<std::string> log;
};

TEST_F(FormTest, AddingAndRemovingComboItemsRaisesNoEventAndChoosesNothing)
{
    ComboEditForm f;
    f.Edit.setText(QStringLiteral("typed"));
    f.log.clear();
    for (ComboBox* c : {&f.Edit, &f.List}) {
        c->AddItem(QStringLiteral("one"));
        c->AddItem(QStringLiteral("two"));
        // A bare QComboBox makes the first item added to an empty list its current one; here the
        // index has to stay at -1.
        EXPECT_EQ(c->ListIndex(), -1);
    }
    EXPECT_EQ(f.Edit.Text(), QStringLiteral("typed"));
    EXPECT_TRUE(f.log.empty());

    // With a choice: an item put before it or removed raises nothing, the
    // choice stays on its item and the edit text stays.
    f.Edit.setListIndex(0);
    f.log.clear();
    f.Edit.AddItem(QStringLiteral("zero"), 0);
    EXPECT_EQ(f.Edit.ListIndex(), 1);
    EXPECT_EQ(f.Edit.Text(), QStringLiteral("one"));
    // The list is now zero, one, two with "one" chosen at row 1. Removing row 2 leaves the choice
    // alone, and removing row 0 moves it back to row 0.
    f.Edit.RemoveItem(2);
    f.Edit.RemoveItem(0);
    EXPECT_EQ(f.Edit.ListIndex(), 0);
    EXPECT_EQ(f.Edit.Text(), QStringLiteral("one"));
    EXPECT_TRUE(f.log.empty());
    // Row 0 is already chosen, so the choice is taken away first; choosing it again is then a real
    // change and raises Click.
    f.Edit.setListIndex(-1);
    f.Edit.setListIndex(0);
    EXPECT_EQ(f.log.back(), "Edit_Click:one");
}

} // namespace
