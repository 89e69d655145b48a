// The host's common controls tell their parent what the user does with the
// standard notifications (WM_COMMAND with BN_CLICKED or CBN_SELCHANGE,
// WM_NOTIFY with NM_CLICK, NM_RELEASEDCAPTURE or TCN_SELCHANGE, WM_HSCROLL),
// and changes made by code send nothing.

#include "platform/host/commonctrls.h"
#include "platform/host/listctrls.h"
#include "platform/host/services.h"
#include "platform/testsupport/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTreeWidget>

using namespace host;

namespace {

// One notification as the parent got it.
struct HeardNotice {
    UINT message = 0;
    int id = 0;
    UINT code = 0;
    int item = 0; // NM_CLICK's row, WM_HSCROLL's position
    bool operator==(const HeardNotice&) const = default;
};

// Lets a failed comparison print readable notices. The cast to int shows the common controls'
// codes as negative numbers: NM_CLICK, 0u - 2u, prints as -2.
std::ostream& operator<<(std::ostream& out, const HeardNotice& h)
{
    return out << "{" << h.message << " id " << h.id << " code " << int(h.code) << " item " << h.item << "}";
}

// Stands in for a dialog: its handlers turn each notification into a HeardNotice in order of
// arrival, so a test can compare whole sequences.
class ControlsParent : public Window {
public:
    ControlsParent()
    {
        onMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            heard.push_back({WM_COMMAND, int(LOWORD(w)), HIWORD(w), 0});
            return LRESULT(0);
        });
        // lParam is a pointer to the header, so the needed values are copied here rather than the
        // pointer kept. The id must agree in wParam, in the header and in the control itself.
        onMessage(WM_NOTIFY, [this](WPARAM w, LPARAM l) {
            const auto* header = reinterpret_cast<const NMHDR*>(l);
            EXPECT_EQ(header->idFrom, w);
            EXPECT_EQ(header->hwndFrom->GetDlgCtrlID(), int(w));
            // NMHDR is the first member of NMITEMACTIVATE, which makes the cast from the header's
            // address work. It is done for NM_CLICK alone, as other codes need not carry the
            // longer structure.
            const int item = header->code == NM_CLICK ? reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem : 0;
            heard.push_back({WM_NOTIFY, int(w), header->code, item});
            return LRESULT(0);
        });
        // wParam holds the scroll code in its low half and the position in its high half, so the
        // control's id has to come from the window in lParam.
        onMessage(WM_HSCROLL, [this](WPARAM w, LPARAM l) {
            heard.push_back({WM_HSCROLL, reinterpret_cast<Window*>(l)->GetDlgCtrlID(), LOWORD(w), int(HIWORD(w))});
            return LRESULT(0);
        });
    }
    // Empties the record while returning it, so each check sees just what came since the one
    // before.
    std::vector<HeardNotice> take() { return std::exchange(heard, {}); }
    std::vector<HeardNotice> heard;
};

void controlMouse(QWidget* w, QEvent::Type type, QPoint at)
{
    // A mouse event's buttons are those still down after it: none after the release, the left one
    // during a press or a move.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void controlClick(QWidget* w, QPoint at)
{
    controlMouse(w, QEvent::MouseButtonPress, at);
    controlMouse(w, QEvent::MouseButtonRelease, at);
}

void controlKey(QWidget* w, Qt::Key k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Rebuilds the slider's style option from its public properties, since initStyleOption is
// protected, and asks the style for the thumb's rectangle. The centre follows the current
// position, so it must be asked again after each move.
QPoint sliderHandle(QSlider* s)
{
    QStyleOptionSlider option;
    option.initFrom(s);
    option.orientation = s->orientation();
    option.minimum = s->minimum();
    option.maximum = s->maximum();
    option.sliderPosition = s->sliderPosition();
    option.sliderValue = s->value();
    option.tickPosition = s->tickPosition();
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    return s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s).center();
}

// The parent is a real, shown window made before each test. The controls are locals of the test
// bodies and so are destroyed before it.
class HostControlsTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        ensureApplication();
        ASSERT_TRUE(parent.CreateChild(nullptr, QRect(0, 0, 400, 300), 0));
        parent.widget()->show();
    }
    ControlsParent parent;
};

TEST_F(HostControlsTest, ButtonsAndListsTellTheirParentWithTheStandardNotifications)
{
    CheckBox check;
    RadioButton first;
    RadioButton second;
    ComboBox combo;
    ListCtrl list;
    TabCtrl tabs;
    ASSERT_TRUE(check.Create(QStringLiteral("Check"), QRect(0, 0, 100, 20), &parent, 11));
    ASSERT_TRUE(first.Create(QStringLiteral("One"), QRect(0, 20, 100, 20), &parent, 12));
    ASSERT_TRUE(second.Create(QStringLiteral("Two"), QRect(0, 40, 100, 20), &parent, 13));
    ASSERT_TRUE(combo.Create(QRect(0, 60, 100, 24), &parent, 14));
    ASSERT_TRUE(list.Create(QRect(120, 0, 200, 120), &parent, 15));
    ASSERT_TRUE(tabs.Create(QRect(0, 150, 300, 100), &parent, 16));
    combo.AddString(QStringLiteral("a"));
    combo.AddString(QStringLiteral("b"));
    list.InsertColumn(0, QStringLiteral("Name"), 180);
    list.InsertItem(0, QStringLiteral("row 0"), -1);
    list.InsertItem(1, QStringLiteral("row 1"), -1);
    tabs.InsertItem(0, QStringLiteral("First"));
    tabs.InsertItem(1, QStringLiteral("Second"));

    // Changes made by code send nothing.
    check.SetCheck(BST_CHECKED);
    // Checked by code so that the later click on the second button has something to uncheck.
    first.SetCheck(BST_CHECKED);
    combo.SetCurSel(0);
    list.SetItemSelected(1, true);
    // Two calls make sure the selection really changes by code, and leave the first tab chosen so
    // that the click on the second is a change.
    tabs.SetCurSel(1);
    tabs.SetCurSel(0);
    // Runs the queue first, so a notification that was posted rather than sent would be caught
    // too.
    processMessages();
    EXPECT_TRUE(parent.take().empty());

    // On the mark, where a person clicks a check box or a radio button.
    const QPoint mark(6, 10);
    controlClick(check.widget(), mark);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    // The first button loses its mark as a result of this click, yet no notice with id 12 is
    // expected below: just the clicked button reports.
    controlClick(second.widget(), mark);
    EXPECT_EQ(first.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(second.GetCheck(), BST_CHECKED);
    combo.widget()->setFocus();
    // Down moves from item 0, set by code above, to item 1; the selection made by key counts as
    // the user's choice.
    controlKey(combo.widget(), Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 1);
    auto* tree = qobject_cast<QTreeWidget*>(list.widget());
    ASSERT_NE(tree, nullptr);
    // An item view takes its mouse events on the viewport, and visualItemRect answers in the
    // viewport's coordinates.
    controlClick(tree->viewport(), tree->visualItemRect(tree->topLevelItem(1)).center());
    auto* bar = tabs.widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    controlClick(bar, bar->tabRect(1).center());
    EXPECT_EQ(tabs.GetCurSel(), 1);
    processMessages();
    // The order is that of the actions above; item is 1 for the list's clicked row and 0 where the
    // notice carries no row.
    EXPECT_EQ(parent.take(), (std::vector<HeardNotice>{{WM_COMMAND, 11, BN_CLICKED, 0},
                                                 {WM_COMMAND, 13, BN_CLICKED, 0},
                                                 {WM_COMMAND, 14, CBN_SELCHANGE, 0},
                                                 {WM_NOTIFY, 15, NM_CLICK, 1},
                                                 {WM_NOTIFY, 16, TCN_SELCHANGE, 0}}));
}

TEST_F(HostControlsTest, TheSliderTellsEveryMoveAndTheReleaseOfTheMouse)
{
    SliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_AUTOTICKS, QRect(0, 0, 200, 36), &parent, 21));
    // Five positions, 0 to 4, with a page of 1; starting at 1 leaves room for the key, the drag
    // and the page step that follow.
    slider.SetRange(0, 4);
    slider.SetPageSize(1);
    slider.SetPos(1);
    processMessages();
    EXPECT_TRUE(parent.take().empty());
    auto* s = qobject_cast<QSlider*>(slider.widget());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tickPosition(), QSlider::TicksBelow);

    // A key moves it one line: no capture was taken, none released.
    s->setFocus();
    controlKey(s, Qt::Key_Right);
    EXPECT_EQ(slider.GetPos(), 2);
    // One key press gives two messages, the line step and the end of scrolling, both already with
    // the new position 2.
    EXPECT_EQ(parent.take(), (std::vector<HeardNotice>{{WM_HSCROLL, 21, SB_LINERIGHT, 2}, {WM_HSCROLL, 21, SB_ENDSCROLL, 2}}));

    // The thumb dragged to the right end and let go.
    const QPoint from = sliderHandle(s);
    controlMouse(s, QEvent::MouseButtonPress, from);
    // Two pixels from the right edge lies past the thumb's last place, so the position stops at
    // the maximum, 4.
    controlMouse(s, QEvent::MouseMove, QPoint(s->width() - 2, from.y()));
    controlMouse(s, QEvent::MouseButtonRelease, QPoint(s->width() - 2, from.y()));
    EXPECT_EQ(slider.GetPos(), 4);
    const std::vector<HeardNotice> heard = parent.take();
    // The number of tracking messages is left open: at least one comes first, already at 4, and
    // the last three are fixed in kind and order.
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard.front(), (HeardNotice{WM_HSCROLL, 21, SB_THUMBTRACK, 4}));
    EXPECT_EQ(std::vector<HeardNotice>(heard.end() - 3, heard.end()),
              (std::vector<HeardNotice>{{WM_HSCROLL, 21, SB_THUMBPOSITION, 4},
                                  {WM_HSCROLL, 21, SB_ENDSCROLL, 4},
                                  {WM_NOTIFY, 21, NM_RELEASEDCAPTURE, 0}}));

    // A click on the track left of the thumb moves it a page; letting the
    // button go releases the mouse as after a drag.
    controlClick(s, QPoint(4, sliderHandle(s).y()));
    // The thumb stood at 4 and the page is 1, hence 3 and not the position under the mouse.
    EXPECT_EQ(slider.GetPos(), 3);
    EXPECT_EQ(parent.take(), (std::vector<HeardNotice>{{WM_HSCROLL, 21, SB_PAGELEFT, 3},
                                                 {WM_HSCROLL, 21, SB_ENDSCROLL, 3},
                                                 {WM_NOTIFY, 21, NM_RELEASEDCAPTURE, 0}}));
}

} // namespace
