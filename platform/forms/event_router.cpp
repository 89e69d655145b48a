// Keys and mouse buttons in the codes the windows' events use, and the
// routing of Qt's events on a control's widgets to its events (Click,
// KeyPress, GotFocus, ...).

#include "platform/forms/controls.h"
#include "platform/forms/form_window_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace forms {

namespace {

struct KeyPair {
    int qt;
    int16_t vb;
};

// Searched from the front in both directions: Return and Enter both give 13, and 13 goes back to
// Return because that pair stands first.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},     {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},      {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
};

} // namespace

int16_t keyCodeFromQt(int qtKey)
{
    for (const auto& k : kKeys)
        if (k.qt == qtKey)
            return k.vb;
    // Qt numbers the digits and capital letters by their character codes, so these pass unchanged:
    // the A key is 65 on both sides.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return int16_t(qtKey);
    // F1 to F12 run on from 112, so F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return int16_t(112 + (qtKey - Qt::Key_F1));
    // 0 stands for a key without a code; routeKey then goes by the event's text alone.
    return 0;
}

int qtKeyFromKeyCode(int16_t keyCode)
{
    for (const auto& k : kKeys)
        if (k.vb == keyCode)
            return k.qt;
    if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z'))
        return keyCode;
    if (keyCode >= 112 && keyCode <= 123)
        return Qt::Key_F1 + (keyCode - 112);
    return Qt::Key_unknown;
}

int16_t shiftFromQt(Qt::KeyboardModifiers m)
{
    int16_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

namespace {

int16_t buttonFromQt(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Finds the first button in the form's control order that has the role and can be clicked now. One
// that is hidden, disabled or has no widget yet is passed over, so a later button with the same
// role can answer.
CommandButton* roleButton(Form* form, bool defaultRole)
{
    for (Control* c : form->controls())
        if (auto* b = dynamic_cast<CommandButton*>(c))
            if ((defaultRole ? b->isDefault() : b->isCancel()) && b->existingWidget() &&
                b->existingWidget()->isVisible() && b->existingWidget()->isEnabled())
                return b;
    return nullptr;
}

} // namespace

// Runs a key through the form's handlers, then the control's, then the default and cancel buttons.
// True means the key is used up and must not reach the widget. A handler swallows a key by setting
// its code or character to 0, and since it may also unload the form, isLoaded() is asked again
// before each control handler.
bool routeKey(Form* form, Control* control, QKeyEvent* e, bool inPopup)
{
    if (!form)
        return false;
    const bool press = e->type() == QEvent::KeyPress;
    // Without a control the form is the only receiver, so it gets the key whatever KeyPreview
    // says.
    const bool preview = form->KeyPreview() || !control;
    int16_t code = keyCodeFromQt(e->key());
    const int16_t shift = shiftFromQt(e->modifiers());
    if (code == 0 && e->text().isEmpty())
        return false;
    if (!press) {
        if (preview)
            form->Form_KeyUp(code, shift);
        if (code != 0 && control && control->KeyUp && form->isLoaded())
            control->KeyUp(code, shift);
        return code == 0;
    }
    if (code != 0) {
        if (preview)
            form->Form_KeyDown(code, shift);
        if (code == 0)
            return true;
        if (control && control->KeyDown && form->isLoaded())
            control->KeyDown(code, shift);
        // Leaving here also keeps a key whose handler unloaded the form away from the character
        // and button steps below.
        if (code == 0 || !form->isLoaded())
            return true;
    }
    int16_t ascii = 0;
    const QString text = e->text();
    // Enter, Esc and Backspace pass as characters by their codes; other control characters, Tab's
    // among them, are below 32 and raise no KeyPress.
    if (code == 13 || code == 27 || code == 8)
        ascii = code;
    else if (!text.isEmpty() && text.at(0).unicode() >= 32)
        ascii = int16_t(text.at(0).unicode());
    if (ascii != 0) {
        const int16_t original = ascii;
        if (preview && control)
            form->Form_KeyPress(ascii);
        else if (!control)
            form->Form_KeyPress(ascii);
        if (ascii != 0 && control && control->KeyPress && form->isLoaded())
            control->KeyPress(ascii);
        if (ascii == 0 || !form->isLoaded())
            return true;
        if (ascii != original && control && control->existingWidget()) {
            // A handler replaced the character: type the new one instead.
            QKeyEvent replaced(QEvent::KeyPress, 0, e->modifiers(), QString(QChar(ascii)));
            // Carries key 0 and only the new text: when a handler turns 'a' (97) into 'A' (65),
            // the widget is sent "A", and the true below holds back the 'a'.
            QCoreApplication::sendEvent(control->existingWidget(), &replaced);
            return true;
        }
    }
    // Enter clicks the button that has the focus, else the window's default
    // button (a multi-line text box keeps it for a new line); Esc clicks the
    // cancel button wherever the focus is, or closes a window that closes so.
    if (code == 13 || code == 27) {
        auto* focused = dynamic_cast<CommandButton*>(control);
        auto* multi = dynamic_cast<TextBox*>(control);
        CommandButton* target = nullptr;
        if (code == 27)
            target = roleButton(form, false);
        else if (focused)
            target = focused;
        else if (!(multi && multi->isMultiLine()))
            target = roleButton(form, true);
        if (target) {
            target->setValue(true);
            return true;
        }
        // Esc pressed in a popup, such as an open list, is left to the popup instead of closing
        // the form.
        if (code == 27 && form->escapeCloses() && !inPopup) {
            // As the close box: the window asks what it asks there.
            form->window()->close();
            return true;
        }
    }
    return false;
}

bool EventRouter::eventFilter(QObject* watched, QEvent* e)
{
    Control* c = control;
    if (!c || !c->existingWidget())
        return false;
    Form* form = &c->Parent();
    // Mouse events report positions in the control's own widget, in twips; a point on an inner
    // widget is mapped to the outer one first.
    auto pointF = [&](QMouseEvent* m) {
        QPointF p = m->position();
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != c->existingWidget())
            p = w->mapTo(c->existingWidget(), m->position().toPoint());
        return p * TwipsPerPixel;
    };
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* w = qobject_cast<QWidget*>(watched);
        const bool inPopup = w && w->window() != c->existingWidget()->window();
        if (routeKey(form, c, static_cast<QKeyEvent*>(e), inPopup))
            return true;
        // Handled here only; the window does not see it again.
        watched->event(e);
        // Accepted even if the widget ignored the key, because Qt offers an ignored key to the
        // parent widget next.
        e->accept();
        return true;
    }
    // Mouse and focus events return false, so the widget still does its own work after the
    // handler.
    case QEvent::MouseButtonPress:
        if (c->MouseDown) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPointF p = pointF(m);
            c->MouseDown(buttonFromQt(m->button()), shiftFromQt(m->modifiers()), float(p.x()), float(p.y()));
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (c->MouseUp) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPointF p = pointF(m);
            c->MouseUp(buttonFromQt(m->button()), shiftFromQt(m->modifiers()), float(p.x()), float(p.y()));
        }
        return false;
    case QEvent::MouseMove:
        if (c->MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPointF p = pointF(m);
            c->MouseMove(buttonFromQt(m->button()), shiftFromQt(m->modifiers()), float(p.x()), float(p.y()));
        }
        return false;
    // Qt sends this in place of the second press, so a double click raises MouseDown once.
    case QEvent::MouseButtonDblClick:
        if (c->DblClick)
            c->DblClick();
        return false;
    case QEvent::FocusIn: focusCameIn(); return false;
    // Qt has already switched to the new focus widget here; it is null when the focus leaves the
    // application.
    case QEvent::FocusOut: focusWentTo(QApplication::focusWidget()); return false;
    default: return false;
    }
}

// Null is never inside, nor is a widget in another window, since isAncestorOf stops at window
// borders.
bool EventRouter::holds(const QWidget* w) const
{
    const QWidget* own = control ? control->existingWidget() : nullptr;
    return own && w && (w == own || own->isAncestorOf(w));
}

// m_inside makes several widgets count as one control: moving between its parts raises GotFocus
// only on the first entry.
void EventRouter::focusCameIn()
{
    if (m_inside || !control)
        return;
    m_inside = true;
    if (control->GotFocus)
        control->GotFocus();
}

// Raises LostFocus once the focus is outside the whole control; a move to an inner widget only
// starts the watch below, at most one at a time.
void EventRouter::focusWentTo(QWidget* now)
{
    if (!m_inside || !control)
        return;
    if (holds(now)) {
        // Into a widget of the control that this router does not watch: the
        // application tells when the focus leaves the control from there.
        if (!m_watchingFocus)
            m_watchingFocus = connect(qApp, &QApplication::focusChanged, this,
                                      [this](QWidget*, QWidget* next) {
                                          if (!holds(next))
                                              focusWentTo(next);
                                      });
        return;
    }
    // The watch and the flag are cleared before the handler runs, so a handler that moves the
    // focus back starts a fresh entry with its own GotFocus.
    disconnect(m_watchingFocus);
    m_watchingFocus = {};
    m_inside = false;
    if (control->LostFocus)
        control->LostFocus();
}

} // namespace forms
