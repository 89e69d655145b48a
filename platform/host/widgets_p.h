#pragma once
// The Qt widgets behind the dialog layer's windows: each turns what Qt
// delivers into messages for its Window and, for the default handling of a
// message, runs the Qt widget's own behaviour underneath.

#include "platform/host/dc.h"
#include "platform/host/messages.h"
#include "platform/host/window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace host::detail {

// The Windows key code of a Qt key; 0 for keys the layer does not name.
UINT virtualKey(int qtKey);
// The mouse message's wParam for buttons and modifiers.
WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

class BridgeBase {
public:
    virtual ~BridgeBase() = default;
    Window* window = nullptr;
    // The Qt widget's own handling of a message; false when it has none.
    virtual bool defaultMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Routes a key press through PreTranslateMessage and the dialog's keys;
// true when one of them took it.
bool translateKey(Window* window, QKeyEvent* event);
// The window that gets a mouse message: the capturing one when there is one.
Window* mouseTarget(Window* window, QPoint* point);

template <class Base> class Bridge : public Base, public BridgeBase {
public:
    explicit Bridge(Window* owner, QWidget* parent) : Base(parent) { window = owner; }
    ~Bridge() override
    {
        if (window)
            window->widgetGone();
    }

    // The face is erased with the button-face colour before WM_PAINT.
    bool eraseBackground = true;

    bool defaultMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
            const QPoint p = pointFromLParam(lParam);
            Qt::MouseButtons buttons;
            if (wParam & MK_LBUTTON)
                buttons |= Qt::LeftButton;
            if (wParam & MK_RBUTTON)
                buttons |= Qt::RightButton;
            Qt::KeyboardModifiers modifiers;
            if (wParam & MK_SHIFT)
                modifiers |= Qt::ShiftModifier;
            if (wParam & MK_CONTROL)
                modifiers |= Qt::ControlModifier;
            QMouseEvent e(type, QPointF(p), QPointF(this->mapToGlobal(p)), button, buttons, modifiers);
            switch (type) {
            case QEvent::MouseButtonPress: Base::mousePressEvent(&e); break;
            case QEvent::MouseButtonRelease: Base::mouseReleaseEvent(&e); break;
            case QEvent::MouseButtonDblClick: Base::mouseDoubleClickEvent(&e); break;
            default: Base::mouseMoveEvent(&e); break;
            }
        };
        switch (message) {
        case WM_LBUTTONDOWN: mouse(QEvent::MouseButtonPress, Qt::LeftButton); return true;
        case WM_LBUTTONUP: mouse(QEvent::MouseButtonRelease, Qt::LeftButton); return true;
        case WM_LBUTTONDBLCLK: mouse(QEvent::MouseButtonDblClick, Qt::LeftButton); return true;
        case WM_RBUTTONDOWN: mouse(QEvent::MouseButtonPress, Qt::RightButton); return true;
        case WM_RBUTTONUP: mouse(QEvent::MouseButtonRelease, Qt::RightButton); return true;
        case WM_MOUSEMOVE: mouse(QEvent::MouseMove, Qt::NoButton); return true;
        case WM_KEYDOWN:
            if (m_key) {
                Base::keyPressEvent(m_key);
                return true;
            }
            return false;
        default: return false;
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!window || !ownerPainted()) {
            Base::paintEvent(event);
            return;
        }
        QPainter painter(this);
        if (eraseBackground)
            painter.fillRect(this->rect(), toQColor(GetSysColor(COLOR_BTNFACE)));
        DC dc(&painter, this->font());
        window->paint(dc);
    }
    // Whether WM_PAINT draws the face (else the Qt widget draws it).
    virtual bool ownerPainted() const { return true; }

    void mousePressEvent(QMouseEvent* e) override
    {
        mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        mouse(e, e->button() == Qt::LeftButton ? WM_LBUTTONDBLCLK : WM_RBUTTONDOWN);
    }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e, WM_MOUSEMOVE); }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (!window) {
            Base::keyPressEvent(e);
            return;
        }
        e->accept();
        if (translateKey(window, e))
            return;
        m_key = e;
        window->dispatch(WM_KEYDOWN, virtualKey(e->key()), 0);
        m_key = nullptr;
    }

    // WM_SHOWWINDOW tells a window that it itself was shown or hidden; a
    // parent that appears or goes (a tab page of the host, a hidden owner)
    // does not change the child's own state and sends it nothing.
    bool event(QEvent* e) override
    {
        const bool result = Base::event(e);
        if (window && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
            window->dispatch(WM_SHOWWINDOW, e->type() == QEvent::ShowToParent ? 1 : 0, 0);
        return result;
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        if (window)
            window->dispatch(WM_SETFOCUS, 0, 0);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        if (window)
            window->dispatch(WM_KILLFOCUS, 0, 0);
    }

private:
    void mouse(QMouseEvent* e, UINT message)
    {
        if (!window) {
            switch (message) {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN: Base::mousePressEvent(e); break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP: Base::mouseReleaseEvent(e); break;
            default: Base::mouseMoveEvent(e); break;
            }
            return;
        }
        QPoint p = e->position().toPoint();
        Window* target = mouseTarget(window, &p);
        target->dispatch(message, mouseKeys(e->buttons(), e->modifiers()), lParamFromPoint(p));
    }

    QKeyEvent* m_key = nullptr;
};

// A plain window: a dialog, a static, a custom child.
class PlainWidget : public Bridge<QWidget> {
public:
    using Bridge::Bridge;
};

// A common control: the Qt widget draws its own face.
template <class Base> class NativeWidget : public Bridge<Base> {
public:
    using Bridge<Base>::Bridge;

protected:
    bool ownerPainted() const override { return false; }
};

// A push button; owner-drawn ones draw through DrawItem.
class ButtonWidget : public Bridge<QPushButton> {
public:
    ButtonWidget(Window* owner, QWidget* parent) : Bridge(owner, parent) { eraseBackground = false; }
    bool ownerDraw = false;

protected:
    bool ownerPainted() const override { return ownerDraw; }
};

} // namespace host::detail
