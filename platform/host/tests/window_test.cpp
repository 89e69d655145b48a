// The host's dialog layer: messages sent and posted, registered messages,
// timers by id, dialogs from a template with Enter and Escape, capture, and
// the services the plug-ins take from the host.

#include "platform/forms/app_style.h"
#include "platform/host/dialog.h"
#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/testsupport/testenv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace host;

namespace {

// A window that notes what reaches it.
class Noted : public Window {
public:
    // One handler serves the whole list; m is captured by value so that each registration notes
    // its own number. The phone text must be taken over here, since the sender gives up its
    // ownership, and the answer 42 lets a test tell a handled message from the default 0.
    Noted()
    {
        for (UINT m : {WM_USER + 1, WM_USER + 2, WM_TIMER, WM_DESTROY, WM_LBUTTONDOWN, WM_NEW_PHONE})
            onMessage(m, [this, m](WPARAM w, LPARAM l) {
                seen.push_back({m, w});
                if (m == WM_NEW_PHONE)
                    phone = takeNewPhoneText(l);
                return LRESULT(m == WM_USER + 1 ? 42 : 0);
            });
    }
    std::vector<std::pair<UINT, WPARAM>> seen;
    std::optional<QString> phone;
};

// Counts what Enter, Escape and button 20 lead to. While keepOpen is true the base handlers are
// not called, so the dialog stays up and the counts can be read.
class Form final : public Dialog {
public:
    explicit Form(DialogTemplate t) : Dialog(std::move(t))
    {
        onCommand(20, [this] { ++clicked; });
    }
    int ok = 0;
    int cancel = 0;
    int clicked = 0;
    bool keepOpen = true;

protected:
    void OnOK() override
    {
        ++ok;
        if (!keepOpen)
            Dialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancel;
        if (!keepOpen)
            Dialog::OnCancel();
    }
};

class HostLayerTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        ensureApplication();
    }
    // Sends the press straight to the window's widget, whether or not that has the focus.
    static void key(Window& w, Qt::Key k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w.widget(), &e);
    }
};

TEST_F(HostLayerTest, SentAtOncePostedLaterRegisteredOnce)
{
    Noted w;
    // A window object without a window answers 0 to a sent message and refuses a posted one; the
    // handlers do not run, as the count of 1 below confirms.
    EXPECT_EQ(w.SendMessage(WM_USER + 1), 0); // no window yet
    EXPECT_FALSE(w.PostMessage(WM_USER + 1));
    ASSERT_TRUE(w.CreateChild(nullptr, QRect(0, 0, 50, 50), 7));
    // Posted before the other message is sent, yet seen after it: the sent one runs inside the
    // call, the posted one waits for processMessages.
    EXPECT_TRUE(w.PostMessage(WM_USER + 2, 2));
    EXPECT_EQ(w.SendMessage(WM_USER + 1, 1), 42);
    EXPECT_EQ(w.seen.size(), 1u);
    processMessages();
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[1], (std::pair<UINT, WPARAM>{WM_USER + 2, 2}));

    // A posted message to a window that goes before the loop runs is dropped.
    {
        // Leaves scope with its message still queued; the processMessages after the block must
        // then cope with a destroyed receiver.
        Noted gone;
        ASSERT_TRUE(gone.CreateChild(nullptr, QRect(0, 0, 10, 10), 8));
        gone.PostMessage(WM_USER + 2);
    }
    processMessages();

    const UINT red = RegisterWindowMessage(QStringLiteral("RedRight"));
    EXPECT_GE(red, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("redright")), red);
    EXPECT_NE(RegisterWindowMessage(QStringLiteral("GreenLeft")), red);
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);

    // The phone's name as the host sends it: the receiver frees the text.
    EXPECT_EQ(sendNewPhone(&w, QStringLiteral("M62 \u00e9")), 0);
    EXPECT_EQ(w.phone, QStringLiteral("M62 \u00e9"));
    // A null lParam must clear the name noted before, as takeNewPhoneText answers none for it.
    w.SendMessage(WM_NEW_PHONE, 0, 0);
    EXPECT_EQ(w.phone, std::nullopt);

    w.DestroyWindow();
    EXPECT_EQ(w.seen.back().first, WM_DESTROY);
    EXPECT_FALSE(w.IsWindow());
}

TEST_F(HostLayerTest, TimersByIdOnTheProgramsClock)
{
    // Sets the test's clock; time then passes by advance alone, which makes the timer counts below
    // exact.
    setNow(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    Noted w;
    // Before the window exists a timer is refused with 0; afterwards the call answers the timer's
    // id.
    EXPECT_EQ(w.SetTimer(1, 100), 0u);
    ASSERT_TRUE(w.CreateChild(nullptr, QRect(0, 0, 50, 50), 7));
    EXPECT_EQ(w.SetTimer(1, 100), 1u);
    EXPECT_EQ(w.SetTimer(2, 250), 2u);
    advance(500);
    std::vector<WPARAM> ids;
    for (const auto& [m, id] : w.seen)
        if (m == WM_TIMER)
            ids.push_back(id);
    // Within 500 ms the 100 ms timer is due at 100, 200, 300, 400 and 500, five times, and the 250
    // ms timer at 250 and 500, twice.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1u), 5);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2u), 2);
    EXPECT_TRUE(w.KillTimer(1));
    // The second call finds no timer 1 left and says so.
    EXPECT_FALSE(w.KillTimer(1));
    w.seen.clear();
    advance(250);
    // From 500 to 750 ms timer 2 falls due once, and the killed timer must stay silent.
    EXPECT_EQ(w.seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_TIMER, 2}}));
    // The window going takes its timers along.
    w.DestroyWindow();
    advance(1000);
    // WM_DESTROY is still the last entry after another 1000 ms, in which timer 2 would have been
    // due four times.
    EXPECT_EQ(w.seen.back().first, WM_DESTROY);
}

TEST_F(HostLayerTest, DialogsFromATemplateKeepEnterAndEscape)
{
    // Control 21 will be bound to a Button of the test, while 20 and 22 are left for the dialog to
    // make. Positions and sizes are in dialog units, not pixels.
    DialogTemplate t{
        500,
        QSize(200, 100),
        QStringLiteral("MS Sans Serif"),
        8,
        {{DialogControl::Kind::Button, 20, QRect(10, 10, 50, 14), QStringLiteral("Go"), BS_PUSHBUTTON},
         {DialogControl::Kind::Button, 21, QRect(70, 10, 50, 14), QStringLiteral("Bound"), BS_OWNERDRAW},
         {DialogControl::Kind::Static, 22, QRect(10, 40, 80, 8), QStringLiteral("Label"), SS_LEFT}}};
    Form form(t);
    Button bound;
    // Binding comes before Create, so that the dialog uses this object for control 21 when it
    // makes its controls from the template.
    form.bindControl(21, &bound);
    Window parent;
    ASSERT_TRUE(parent.CreateChild(nullptr, QRect(0, 0, 400, 300), 0));
    ASSERT_TRUE(form.Create(&parent));
    EXPECT_EQ(form.GetParent(), &parent);
    EXPECT_EQ(form.GetDlgItem(21), &bound);
    EXPECT_EQ(bound.GetButtonStyle(), BS_OWNERDRAW);
    ASSERT_NE(form.GetDlgItem(22), nullptr);
    EXPECT_EQ(form.GetDlgItem(22)->GetWindowText(), QStringLiteral("Label"));
    // Dialog units follow the dialog font: the dialog and a control scale alike.
    const QRect button = form.GetDlgItem(20)->windowRect();
    EXPECT_EQ(button, form.MapDialogRect(QRect(10, 10, 50, 14)));
    EXPECT_EQ(form.GetClientRect().size(), form.MapDialogRect(QRect(0, 0, 200, 100)).size());

    parent.widget()->show();
    form.GetDlgItem(20)->SetFocus();
    // The keys go to the button that has the focus, yet the dialog's OnOK and OnCancel must answer
    // them. No default button is set so far, so Enter means OK.
    key(*form.GetDlgItem(20), Qt::Key_Return);
    key(*form.GetDlgItem(20), Qt::Key_Escape);
    EXPECT_EQ(form.ok, 1);
    EXPECT_EQ(form.cancel, 1);
    EXPECT_TRUE(form.IsWindowVisible());
    // Enter takes the default button's id when there is one.
    form.SendMessage(DM_SETDEFID, 20);
    // LOWORD picks the id out of the answer; the upper half is not compared.
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(form.SendMessage(DM_GETDEFID))), 20u);
    // The keypad's Enter this time, where Key_Return was used above. It now runs button 20's
    // command, so clicked rises to 1 and ok stays at 1.
    key(form, Qt::Key_Enter);
    EXPECT_EQ(form.clicked, 1);
    EXPECT_EQ(form.ok, 1);
    // A dialog that does not keep itself open ends on Escape.
    form.keepOpen = false;
    // With keepOpen false OnCancel reaches the base class, which hides the dialog and records
    // IDCANCEL as its result.
    key(form, Qt::Key_Escape);
    EXPECT_FALSE(form.IsWindowVisible());
    EXPECT_EQ(form.endResult(), IDCANCEL);
}

TEST_F(HostLayerTest, CaptureSendsEveryMouseMessageToOneWindow)
{
    Window parent;
    ASSERT_TRUE(parent.CreateChild(nullptr, QRect(0, 0, 200, 200), 0));
    Noted a;
    Noted b;
    ASSERT_TRUE(a.CreateChild(&parent, QRect(0, 0, 50, 50), 1));
    ASSERT_TRUE(b.CreateChild(&parent, QRect(100, 100, 50, 50), 2));
    a.SetCapture();
    EXPECT_EQ(Window::GetCapture(), &a);
    const QPointF at(10, 10);
    // The press is aimed at b while a holds the capture. With Control down the expected wParam is
    // MK_LBUTTON | MK_CONTROL, 1 + 8 = 9.
    QMouseEvent press(QEvent::MouseButtonPress, at, b.widget()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(b.widget(), &press);
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], (std::pair<UINT, WPARAM>{WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL}));
    EXPECT_TRUE(b.seen.empty());
    Window::ReleaseCapture();
    EXPECT_EQ(Window::GetCapture(), nullptr);
    // The very same event again, now without a capture, must reach the window it was sent to.
    QApplication::sendEvent(b.widget(), &press);
    EXPECT_EQ(b.seen.size(), 1u);
}

TEST_F(HostLayerTest, ServicesOfTheHost)
{
    setAppName(QStringLiteral("CVN 5.0"));
    // The answer is arranged before the call, which then returns it instead of waiting for a
    // person.
    expectBox(QStringLiteral("Something"), msgbox::vbYes);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("Something"), msgbox::vbYesNo | msgbox::vbQuestion),
              msgbox::vbYes);
    EXPECT_EQ(boxes.shown().back().title, QStringLiteral("CVN 5.0"));
    expectBox(QStringLiteral("Owned"));
    MessageBox(nullptr, QStringLiteral("Owned"), QStringLiteral("Caption"));
    EXPECT_EQ(boxes.shown().back().title, QStringLiteral("Caption"));
    // The name is shared by the whole process, so it is cleared again for the tests that follow.
    setAppName({});

    // Missing resources give no image.
    EXPECT_TRUE(LoadIconImage(0, 1, 16, 16).isNull());
    EXPECT_TRUE(CreateMappedBitmap(0, 1, std::nullopt).isNull());

    // The application the host made has the program's style, as Pelmora's has.
    EXPECT_NE(dynamic_cast<forms::AppStyle*>(QApplication::style()), nullptr);
}

// A plug-in's dialog: the names it was told, and the close check's answer.
class EmbeddedDialog final : public PluginDialog {
public:
    // Takes a parent because makePlugin constructs the dialog with one, but the dialog gets its
    // actual parent in Init.
    explicit EmbeddedDialog(Window*)
        : PluginDialog(DialogTemplate{1, QSize(50, 20), QStringLiteral("MS Sans Serif"), 8, {}})
    {
    }
    void NewPhone(const QString& name) override { phones << name; }
    // Refuses until a name has arrived, so the test can see through CloseOK that the call reaches
    // this very dialog.
    int CloseOK() override { return phones.isEmpty() ? 0 : 1; }
    QStringList phones;
};

TEST_F(HostLayerTest, ThePluginObjectCallsTheDialog)
{
    Window parent;
    ASSERT_TRUE(parent.CreateChild(nullptr, QRect(0, 0, 100, 100), 0));
    std::unique_ptr<PluginObject> plugin(makePlugin<EmbeddedDialog>(&parent));
    // makePlugin returns a PluginAdapter holding an EmbeddedDialog, which is what makes both
    // static casts valid. The reference lives no longer than plugin.
    auto& dialog = static_cast<EmbeddedDialog&>(static_cast<PluginAdapter&>(*plugin).dialog());
    // The dialog object exists already, but DialogWindow stays null until Init has made its
    // window.
    EXPECT_EQ(plugin->DialogWindow(), nullptr);
    EXPECT_EQ(plugin->CloseOK(), 0);
    ASSERT_EQ(plugin->Init(&parent), 1);
    EXPECT_EQ(plugin->DialogWindow(), &dialog);
    plugin->NewPhone(QStringLiteral("M62"));
    EXPECT_EQ(plugin->CloseOK(), 1);
    // The name by the message; a null lParam changes nothing.
    EXPECT_EQ(sendNewPhone(plugin->DialogWindow(), QStringLiteral("K71 \u00e9")), 0);
    EXPECT_EQ(dialog.SendMessage(WM_NEW_PHONE, 0, 0), 0);
    // The direct call and the message both end in NewPhone, in that order; the null lParam adds no
    // third entry.
    EXPECT_EQ(dialog.phones, (QStringList{QStringLiteral("M62"), QStringLiteral("K71 \u00e9")}));
    // Enter and Escape leave the embedded dialog as it is.
    dialog.widget()->show();
    key(dialog, Qt::Key_Return);
    key(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.IsWindow());
    // The result is still -1 because PluginDialog's empty OnOK and OnCancel never reach the base
    // class that would end the dialog.
    EXPECT_EQ(dialog.endResult(), -1);
}

} // namespace
