#pragma once
// The framework's window of the plug-in host's dialog layer over a Qt widget.
//
// A Window object is the plug-in's view of one window; its widget exists
// from Create until DestroyWindow (or until its parent's widget goes).
// Everything reaches the object as a message through WindowProc: what the
// user does (mouse, keys, painting, showing) as Qt delivers it, SendMessage
// at once, PostMessage from the event loop, timers by id on the program's
// clock (manual time in tests). A derived class handles a message by
// registering a handler (its message map) or by overriding WindowProc;
// Default() inside a handler runs the default handling of the message being
// handled (for a button: the press, the click).

#include "platform/host/messages.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace host {

class DC;

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The widget, or null while the window does not exist.
    QWidget* widget() const { return m_widget; }
    bool IsWindow() const { return m_widget != nullptr; }

    // A plain child window (or a top-level one without a parent) at a
    // rectangle of the parent's client area, in pixels.
    bool CreateChild(Window* parent, const QRect& rect, int id, const QString& text = {});
    // Destroys the widget (WM_DESTROY first) and every child's widget.
    void DestroyWindow();

    int GetDlgCtrlID() const { return m_id; }
    void SetDlgCtrlID(int id) { m_id = id; }
    Window* GetParent() const { return m_parent; }
    // The owner, when one was set; else none.
    Window* GetOwner() const { return m_owner; }
    void SetOwner(Window* owner) { m_owner = owner; }
    // The direct child with that id; null when there is none.
    Window* GetDlgItem(int id) const;
    const std::vector<Window*>& children() const { return m_children; }

    // Runs the window's handling of the message now and gives its result
    // (0 when the window does not exist).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for the event loop; dropped when the window is gone
    // by then. False when the window does not exist.
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Timer `id` sends WM_TIMER with the id every `elapse` ms until killed;
    // setting a running id again restarts it. The id is returned (0 when the
    // window does not exist).
    uintptr_t SetTimer(uintptr_t id, UINT elapse);
    bool KillTimer(uintptr_t id);
    bool hasTimer(uintptr_t id) const { return m_timers.count(id) != 0; }

    // Mouse capture: the window gets every mouse message until released.
    void SetCapture();
    static void ReleaseCapture();
    static Window* GetCapture();

    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // SW_HIDE 0, SW_SHOW 5.
    void ShowWindow(int show);
    bool IsWindowVisible() const;
    void SetFocus();
    bool hasFocus() const;
    // The client rectangle (0, 0, width, height).
    QRect GetClientRect() const;
    // The position in the parent's client area.
    QRect windowRect() const;
    void MoveWindow(const QRect& rect, bool repaint = true);
    void Invalidate(bool erase = true);
    void UpdateWindow();

    // The framework's message hook: true when the message was handled and
    // must go no further. Asked for key presses, from the window that has the
    // key up to the top.
    virtual bool PreTranslateMessage(MSG* msg);

    // For the layer's widgets: a message from Qt.
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return WindowProc(message, wParam, lParam);
    }
    // For the layer's widgets: paint now (WM_PAINT with this DC).
    void paint(DC& dc);
    void widgetGone();
    // The dialog's own handling of a key (Enter, Escape) after every
    // PreTranslateMessage declined it; true when it took the key.
    virtual bool IsDialogMessage(MSG* msg);

protected:
    // The message map: handlers by message, WM_COMMAND handlers by the
    // control id (any notification) or by the id and one notification code
    // (asked first), and WM_NOTIFY handlers by the control id and code (their
    // result is the message's).
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
    void onMessage(UINT message, Handler handler);
    void onCommand(int id, std::function<void()> handler);
    void onControl(UINT code, int id, std::function<void()> handler);
    void onNotify(UINT code, int id, std::function<LRESULT(NMHDR*)> handler);

    // Runs the message map, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled now.
    LRESULT Default();
    // WM_PAINT's default: the drawing of the window's face (nothing here).
    virtual void OnPaint(DC& dc);
    // The DC of the paint being handled; null outside WM_PAINT.
    DC* paintDC() const { return m_paintDC; }

    // The widget this window lives in, made by Create (the layer's own
    // widgets report to their window).
    virtual QWidget* makeWidget(QWidget* parent);
    bool attachWidget(Window* parent, QWidget* widget, const QRect& rect, int id, const QString& text);
    // A control's Create: its widget made as a child of the parent's at the
    // rectangle; false without a parent window.
    bool createControl(Window* parent, const QRect& rect, int id, const QString& text = {});
    // A control tells its parent what the user did: WM_COMMAND with its id
    // and the code, or WM_NOTIFY with the header (filled in here).
    void notifyCommand(UINT code);
    LRESULT notifyParent(NMHDR& header);

private:
    struct Timer;
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    void fireTimer(uintptr_t id);

    QPointer<QWidget> m_widget;
    Window* m_parent = nullptr;
    Window* m_owner = nullptr;
    std::vector<Window*> m_children;
    int m_id = 0;
    std::map<UINT, Handler> m_handlers;
    std::map<int, std::function<void()>> m_commands;
    std::map<std::pair<int, UINT>, std::function<void()>> m_controls;
    std::map<std::pair<int, UINT>, std::function<LRESULT(NMHDR*)>> m_notifies;
    std::map<uintptr_t, std::unique_ptr<Timer>> m_timers;
    std::vector<Current> m_current;
    DC* m_paintDC = nullptr;
    std::shared_ptr<bool> m_alive;
};

// SW_ values.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

} // namespace host
