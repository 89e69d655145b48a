#pragma once
// Internals of the forms layer: the window widget and the event router that
// turns Qt's events into the original's events.

#include "platform/forms/form.h"

#include <QObject>
#include <QWidget>

class QKeyEvent;

namespace forms {

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form* form);
    Form* form = nullptr;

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
};

// Key handling shared by windows and controls: key preview, the control's
// key events, the default and cancel buttons. True when the key was dropped
// or used up.
bool routeKey(Form* form, Control* control, QKeyEvent* e);

} // namespace forms
