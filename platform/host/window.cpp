/*
 * Carries what Qt delivers, and what callers send or post, into a Window's handlers, and keeps the
 * link between a Window and its Qt widget. Messages go through WindowProc, which tries the
 * registered handlers and falls back to DefWindowProc, where the Qt widget's own behaviour runs.
 * Sending, posting and timers need a widget, so attachWidget must have succeeded first. When the
 * widget is deleted, its bridge calls widgetGone, which ends timers and capture and sends
 * WM_DESTROY. The mouse capture and the registered message numbers are shared by the whole
 * process.
 */
#include "platform/host/window.h"

#include "platform/host/dc.h"
#include "platform/host/services.h"
#include "platform/host/widgets_p.h"
#include "platform/system/clock.h"

#include <QApplication>
#include <QHash>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace host {

namespace {

Window* g_capture = nullptr;

struct RegisteredMessages {
    std::mutex mutex;
    QHash<QString, UINT> numbers; // case-folded names
    UINT next = kFirstRegisteredMessage;
};

RegisteredMessages& registered()
{
    static RegisteredMessages r;
    return r;
}

} // namespace

// The same name gives the same number whatever its letter case, and an empty name gives 0. The
// lock spans both the lookup and the insert, so two threads asking for one new name cannot be
// given two numbers.
UINT RegisterWindowMessage(const QString& name)
{
    if (name.isEmpty())
        return 0;
    auto& r = registered();
    std::lock_guard guard(r.mutex);
    const QString key = name.toCaseFolded();
    auto it = r.numbers.constFind(key);
    if (it != r.numbers.constEnd())
        return *it;
    const UINT number = r.next++;
    r.numbers.insert(key, number);
    return number;
}

namespace detail {

UINT virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    default:
        // Qt's codes for digits and capital letters are their ASCII values, which Windows uses as
        // key codes too, so they pass unchanged: Qt::Key_A is 0x41 in both.
        if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
            return static_cast<UINT>(qtKey);
        return 0;
    }
}

WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// Walks from the focused window to the top twice. Every PreTranslateMessage on the way is asked
// before the first IsDialogMessage, so a parent's hook can still take Enter or Escape ahead of a
// nearer window's dialog handling.
bool translateKey(Window* window, QKeyEvent* event)
{
    MSG msg{window, WM_KEYDOWN, virtualKey(event->key()), 0};
    for (Window* w = window; w; w = w->GetParent())
        if (w->PreTranslateMessage(&msg))
            return true;
    for (Window* w = window; w; w = w->GetParent())
        if (w->IsDialogMessage(&msg))
            return true;
    return false;
}

// When another window holds the capture, the point is rewritten from this widget's coordinates to
// the capturing widget's, by way of screen coordinates. Otherwise the point is left as it came.
Window* mouseTarget(Window* window, QPoint* point)
{
    Window* capture = Window::GetCapture();
    if (!capture || capture == window || !capture->widget() || !window->widget())
        return window;
    *point = capture->widget()->mapFromGlobal(window->widget()->mapToGlobal(*point));
    return capture;
}

} // namespace detail

// Runs on one of two sources: a clock subscription under manual time, where `due` is used, or a
// QTimer. Destroying the object stops either one, so erasing it from m_timers is all it takes to
// kill a timer.
struct Window::Timer {
    uintptr_t id = 0;
    UINT elapse = 0;
    qint64 due = 0;
    int subscription = 0;
    std::unique_ptr<QTimer> qtimer;

    ~Timer()
    {
        if (subscription)
            platform::Clock::unsubscribe(subscription);
    }
};

Window::Window() : m_alive(std::make_shared<bool>(true)) {}

Window::~Window()
{
    // The derived parts are gone: their handlers must not run any more.
    m_handlers.clear();
    m_commands.clear();
    // m_alive must turn false before the widget goes, so that a posted message or timer callback
    // still holding the flag sees that this object is finished.
    m_controls.clear();
    m_notifies.clear();
    *m_alive = false;
    DestroyWindow();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Children are not owned: they live on without a parent, and their own destructors then have
    // no pointer to this object to follow.
    for (Window* child : m_children)
        child->m_parent = nullptr;
}

bool Window::CreateChild(Window* parent, const QRect& rect, int id, const QString& text)
{
    ensureApplication();
    QWidget* parentWidget = parent ? parent->widget() : nullptr;
    // A parent whose own widget does not exist is refused; with no parent at all the window
    // becomes top-level and stays hidden until ShowWindow.
    if (parent && !parentWidget)
        return false;
    return attachWidget(parent, makeWidget(parentWidget), rect, id, text);
}

QWidget* Window::makeWidget(QWidget* parent)
{
    return new detail::PlainWidget(this, parent);
}

bool Window::createControl(Window* parent, const QRect& rect, int id, const QString& text)
{
    if (!parent || !parent->widget())
        return false;
    return attachWidget(parent, makeWidget(parent->widget()), rect, id, text);
}

void Window::notifyCommand(UINT code)
{
    if (Window* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(this));
}

// The caller fills in header.code beforehand; the sender and its id are set here. Gives 0 when
// there is no parent to answer.
LRESULT Window::notifyParent(NMHDR& header)
{
    header.hwndFrom = this;
    header.idFrom = static_cast<uintptr_t>(GetDlgCtrlID());
    Window* parent = GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

bool Window::attachWidget(Window* parent, QWidget* widget, const QRect& rect, int id, const QString& text)
{
    if (!widget || m_widget)
        return false;
    m_widget = widget;
    m_id = id;
    // The parent link outlives DestroyWindow, so creating the window again under the same parent
    // does not list it twice.
    if (parent && m_parent != parent) {
        m_parent = parent;
        parent->m_children.push_back(this);
    }
    widget->setGeometry(rect);
    widget->setWindowTitle(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    // Shown last because showing sends WM_SHOWWINDOW at once, and its handler may already use the
    // widget, id, parent and text.
    if (parent)
        widget->show();
    return true;
}

void Window::DestroyWindow()
{
    if (!m_widget)
        return;
    ReleaseCapture();
    QWidget* widget = m_widget;
    delete widget; // ~Bridge reports widgetGone(), which sends WM_DESTROY
}

// Called from the bridge's destructor, whether DestroyWindow or a parent widget's deletion started
// it. m_widget is cleared only after WM_DESTROY, so a handler can still send messages to this
// window.
void Window::widgetGone()
{
    if (g_capture == this)
        g_capture = nullptr;
    m_timers.clear();
    WindowProc(WM_DESTROY, 0, 0);
    m_widget = nullptr;
}

Window* Window::GetDlgItem(int id) const
{
    for (Window* child : m_children)
        if (child->m_id == id)
            return child;
    return nullptr;
}

void Window::onMessage(UINT message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

void Window::onCommand(int id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void Window::onControl(UINT code, int id, std::function<void()> handler)
{
    m_controls[{id, code}] = std::move(handler);
}

void Window::onNotify(UINT code, int id, std::function<LRESULT(NMHDR*)> handler)
{
    m_notifies[{id, code}] = std::move(handler);
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_widget)
        return 0;
    return WindowProc(message, wParam, lParam);
}

// The widget is the receiver, so Qt drops the queued call when the widget is deleted first. The
// parameters are captured as plain values: whatever an lParam points to must still exist when the
// event loop gets there.
bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_widget)
        return false;
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        m_widget.data(),
        [this, alive, message, wParam, lParam] {
            const auto flag = alive.lock();
            // The flag is tested before m_widget, because m_widget is a member of the object that
            // may no longer exist.
            if (flag && *flag && m_widget)
                WindowProc(message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return true;
}

// Looks for the most specific handler first: for WM_COMMAND the id with its code, then the id
// alone; for WM_NOTIFY the id with its code. A handler registered through onMessage for either of
// these gets just what those lookups did not match.
LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers may send further messages to this window, so the messages in progress form a stack
    // and Default() reads its top. Pop removes the entry on every way out, exceptions included.
    m_current.push_back({message, wParam, lParam});
    struct Pop {
        std::vector<Current>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{m_current};
    if (message == WM_COMMAND) {
        const auto control = m_controls.find({static_cast<int>(LOWORD(wParam)), HIWORD(wParam)});
        if (control != m_controls.end()) {
            const auto handler = control->second;
            handler();
            return 0;
        }
        const auto it = m_commands.find(static_cast<int>(LOWORD(wParam)));
        if (it != m_commands.end()) {
            const auto handler = it->second; // may unregister itself
            handler();
            return 0;
        }
    }
    if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const auto it = m_notifies.find({static_cast<int>(header->idFrom), header->code});
        if (it != m_notifies.end()) {
            const auto handler = it->second;
            return handler(header);
        }
    }
    const auto it = m_handlers.find(message);
    if (it != m_handlers.end()) {
        const auto handler = it->second;
        return handler(wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

// The bridge does not pass mouse and key events to Qt's widget by itself once it has a window;
// that happens here. A WM_LBUTTONDOWN handler that leaves out Default() therefore keeps a button
// from being pressed.
LRESULT Window::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // The DC is set only while paint() runs, so a WM_PAINT sent by other means draws nothing
        // here.
        if (m_paintDC)
            OnPaint(*m_paintDC);
        return 0;
    case WM_TIMER: return 0;
    default:
        if (auto* bridge = dynamic_cast<detail::BridgeBase*>(m_widget.data()))
            bridge->defaultMessage(message, wParam, lParam);
        return 0;
    }
}

LRESULT Window::Default()
{
    if (m_current.empty())
        return 0;
    // Copied, since the default handling can cause nested messages that grow m_current and move
    // its entries.
    const Current c = m_current.back();
    return DefWindowProc(c.message, c.wParam, c.lParam);
}

void Window::OnPaint(DC&) {}

void Window::paint(DC& dc)
{
    m_paintDC = &dc;
    WindowProc(WM_PAINT, 0, 0);
    m_paintDC = nullptr;
}

bool Window::PreTranslateMessage(MSG*)
{
    return false;
}

bool Window::IsDialogMessage(MSG*)
{
    return false;
}

uintptr_t Window::SetTimer(uintptr_t id, UINT elapse)
{
    if (!m_widget)
        return 0;
    auto timer = std::make_unique<Timer>();
    timer->id = id;
    timer->elapse = std::max<UINT>(elapse, 1);
    if (platform::Clock::isManual()) {
        timer->due = platform::Clock::monotonicMs() + timer->elapse;
        std::weak_ptr<bool> alive = m_alive;
        timer->subscription = platform::Clock::subscribe([this, alive, id] {
            // Holding the shared flag keeps it readable through the loop below, even after a
            // handler has destroyed the window.
            const auto flag = alive.lock();
            if (!flag || !*flag)
                return;
            // One WM_TIMER per whole interval that passed; a handler may kill
            // or reset the timer, or destroy the window.
            while (*flag) {
                const auto it = m_timers.find(id);
                if (it == m_timers.end() || platform::Clock::monotonicMs() < it->second->due)
                    break;
                // Moved on before the handler runs, as the handler may erase the timer. With 100
                // ms set at 1000, a callback that finds the clock at 1350 fires for 1100, 1200 and
                // 1300 and leaves `due` at 1400.
                it->second->due += it->second->elapse;
                fireTimer(id);
            }
        });
    } else {
        timer->qtimer = std::make_unique<QTimer>();
        QObject::connect(timer->qtimer.get(), &QTimer::timeout, m_widget.data(),
                         [this, id] { fireTimer(id); });
        timer->qtimer->start(static_cast<int>(timer->elapse));
    }
    // Replaces a running timer of the same id; destroying the old one stops it, which is what
    // makes this a restart.
    m_timers[id] = std::move(timer);
    return id;
}

void Window::fireTimer(uintptr_t id)
{
    if (m_widget && m_timers.count(id))
        WindowProc(WM_TIMER, id, 0);
}

bool Window::KillTimer(uintptr_t id)
{
    return m_timers.erase(id) != 0;
}

void Window::SetCapture()
{
    if (!m_widget)
        return;
    g_capture = this;
    m_widget->grabMouse();
}

void Window::ReleaseCapture()
{
    if (!g_capture)
        return;
    // Cleared before releaseMouse, so that code run by the release already finds no capturing
    // window.
    Window* was = std::exchange(g_capture, nullptr);
    if (was->m_widget)
        was->m_widget->releaseMouse();
}

Window* Window::GetCapture()
{
    return g_capture;
}

void Window::SetWindowText(const QString& text)
{
    if (!m_widget)
        return;
    m_widget->setWindowTitle(text);
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget.data()))
        button->setText(text);
    m_widget->update();
}

QString Window::GetWindowText() const
{
    if (!m_widget)
        return {};
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget.data()))
        return button->text();
    return m_widget->windowTitle();
}

void Window::EnableWindow(bool enable)
{
    // A request that matches the present state returns early and sends no WM_ENABLE.
    if (!m_widget || m_widget->isEnabled() == enable)
        return;
    m_widget->setEnabled(enable);
    WindowProc(WM_ENABLE, enable ? 1 : 0, 0);
}

bool Window::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled();
}

void Window::ShowWindow(int show)
{
    if (m_widget)
        m_widget->setVisible(show != SW_HIDE);
}

bool Window::IsWindowVisible() const
{
    // Qt also reports false while an ancestor is hidden, even if this window itself was shown.
    return m_widget && m_widget->isVisible();
}

void Window::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool Window::hasFocus() const
{
    return m_widget && m_widget->hasFocus();
}

QRect Window::GetClientRect() const
{
    return m_widget ? QRect(QPoint(0, 0), m_widget->size()) : QRect();
}

QRect Window::windowRect() const
{
    return m_widget ? m_widget->geometry() : QRect();
}

void Window::MoveWindow(const QRect& rect, bool repaint)
{
    if (!m_widget)
        return;
    m_widget->setGeometry(rect);
    if (repaint)
        m_widget->update();
}

// Qt queues the repaint and merges repeated requests, so WM_PAINT comes later from the event loop.
// UpdateWindow instead paints a visible widget before it returns.
void Window::Invalidate(bool)
{
    if (m_widget)
        m_widget->update();
}

void Window::UpdateWindow()
{
    if (m_widget)
        m_widget->repaint();
}

} // namespace host
