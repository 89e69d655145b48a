#pragma once
// Internals of the forms layer: the window widget and the event router that
// turns Qt's events into the windows' and controls' events (Click, KeyPress,
// ...).

#include "platform/forms/form.h"

#include <QObject>
#include <QWidget>

class QKeyEvent;

namespace forms {

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* form);
    Form* form = nullptr;
    // The main window's outer size (pixels) asked for while it had no frame
    // yet: its size is kept as the frame's, so that a size read and set
    // again is the same size. Given once the window manager has framed it.
    QSize pendingOuter;
    void fitOuterSizeToFrame();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// Installed on a control's widget and every widget inside it.
class EventRouter : public QObject {
public:
    explicit EventRouter(Control* control, QObject* parent) : QObject(parent), control(control) {}
    Control* control = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // GotFocus and LostFocus once each as the focus comes into the control
    // and leaves it; a move between its own widgets (a grid and its cell
    // editor, made later and not watched) is neither.
    void focusCameIn();
    void focusWentTo(QWidget* now);
    bool holds(const QWidget* w) const;
    bool m_inside = false;
    QMetaObject::Connection m_watchingFocus;
};

// Key handling shared by windows and controls: key preview, the control's
// key events, the default and cancel buttons. True when the key was dropped
// or used up. `inPopup`: the key came to a control's own pop-up (an open
// list), whose Esc closes the pop-up only.
bool routeKey(Form* form, Control* control, QKeyEvent* e, bool inPopup = false);

} // namespace forms
