#include "platform/forms/form.h"

#include "platform/errors/vberror.h"
#include "platform/forms/colors.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_window_p.h"
#include "platform/forms/loaded_forms.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace forms {

// ---- keys ----

namespace {

struct KeyPair {
    int qt;
    int16_t vb;
};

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
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return int16_t(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return int16_t(112 + (qtKey - Qt::Key_F1));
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

bool routeKey(Form* form, Control* control, QKeyEvent* e)
{
    if (!form)
        return false;
    const bool press = e->type() == QEvent::KeyPress;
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
        if (code == 0 || !form->isLoaded())
            return true;
    }
    int16_t ascii = 0;
    const QString text = e->text();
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
            QCoreApplication::sendEvent(control->existingWidget(), &replaced);
            return true;
        }
    }
    // Enter clicks the button that has the focus, else the window's default
    // button (a multi-line text box keeps it for a new line); Esc clicks the
    // cancel button wherever the focus is.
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
    }
    return false;
}

bool EventRouter::eventFilter(QObject* watched, QEvent* e)
{
    Control* c = control;
    if (!c || !c->existingWidget())
        return false;
    Form* form = &c->Parent();
    auto pointF = [&](QMouseEvent* m) {
        QPointF p = m->position();
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != c->existingWidget())
            p = w->mapTo(c->existingWidget(), m->position().toPoint());
        return p * TwipsPerPixel;
    };
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (routeKey(form, c, static_cast<QKeyEvent*>(e)))
            return true;
        // Handled here only; the window does not see it again.
        watched->event(e);
        e->accept();
        return true;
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
    case QEvent::MouseButtonDblClick:
        if (c->DblClick)
            c->DblClick();
        return false;
    case QEvent::FocusIn: focusCameIn(); return false;
    case QEvent::FocusOut: focusWentTo(QApplication::focusWidget()); return false;
    default: return false;
    }
}

bool EventRouter::holds(const QWidget* w) const
{
    const QWidget* own = control ? control->existingWidget() : nullptr;
    return own && w && (w == own || own->isAncestorOf(w));
}

void EventRouter::focusCameIn()
{
    if (m_inside || !control)
        return;
    m_inside = true;
    if (control->GotFocus)
        control->GotFocus();
}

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
    disconnect(m_watchingFocus);
    m_watchingFocus = {};
    m_inside = false;
    if (control->LostFocus)
        control->LostFocus();
}

// ---- window widget ----

FormWindow::FormWindow(Form* f) : QWidget(nullptr, Qt::Window), form(f)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool FormWindow::event(QEvent* e)
{
    if (form && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        routeKey(form, nullptr, static_cast<QKeyEvent*>(e));
        return true;
    }
    if (form && e->type() == QEvent::WindowActivate)
        form->Form_Activate();
    if (e->type() != QEvent::Show)
        return QWidget::event(e);
    // What the event runs may close the window and delete it.
    const QPointer<FormWindow> alive(this);
    const bool handled = QWidget::event(e);
    if (alive && pendingOuter.isValid())
        fitOuterSizeToFrame();
    if (alive && form)
        form->windowShown();
    return handled;
}

void FormWindow::fitOuterSizeToFrame()
{
    // The frame arrives from the window manager some time after the window
    // shows, or never (no window manager): looked at for two seconds.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        pendingOuter = QSize();
        return;
    }
    auto* watch = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(watch, &QTimer::timeout, this, [this, watch, clock] {
        const QSize extra = frameGeometry().size() - size();
        const bool framed = !extra.isNull();
        const bool over = clock->elapsed() > 2000 || !pendingOuter.isValid() ||
                          (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        if (framed && !over) {
            const QSize inner(std::max(1, pendingOuter.width() - extra.width()),
                              std::max(1, pendingOuter.height() - extra.height()));
            if (minimumSize() == maximumSize())
                setFixedSize(inner);
            else
                resize(inner);
        }
        if (framed || over) {
            pendingOuter = QSize();
            watch->stop();
            watch->deleteLater();
        }
    });
    watch->start(20);
}

void FormWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    if (form)
        form->queryClose();
}

void FormWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (form && !form->m_loading)
        form->Form_Resize();
}

// ---- Form ----

Form::Form(QString name) : m_name(std::move(name))
{
    ensureApplication();
}

Form::~Form()
{
    if (m_window) {
        m_window->form = nullptr;
        delete m_window;
    }
    loaded::noteUnloaded(this);
}

void Form::add(Control* control)
{
    m_controls.push_back(control);
}

void Form::remove(Control* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void Form::ensureLoaded()
{
    if (!m_window)
        Load();
}

void Form::Load()
{
    if (m_window || m_loading)
        return;
    ensureApplication();
    m_loading = true;
    m_window = new FormWindow(this);
    m_window->setObjectName(m_name);
    m_window->setWindowTitle(m_name);
    m_mousePointer = 0;
    m_keyPreview = false;
    m_placed = false;
    m_shown = false;
    for (Control* c : m_controls)
        c->build(m_window);
    for (Control* c : m_controls)
        c->enterContainer();
    loaded::noteLoaded(this, m_name);
    design();
    applyFlags();
    m_loading = false;
    Form_Load();
}

void Form::applyFlags()
{
    // A window of fixed size without minimise and maximise buttons is a
    // dialog: the window manager then offers neither.
    const bool dialog = m_fixedBorder && !m_minButton && !m_maxButton;
    Qt::WindowFlags f = (dialog ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (m_controlBox) {
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_minButton)
            f |= Qt::WindowMinimizeButtonHint;
        if (m_maxButton && !m_fixedBorder)
            f |= Qt::WindowMaximizeButtonHint;
    }
    if (m_topmost)
        f |= Qt::WindowStaysOnTopHint;
    const bool visible = m_window->isVisible();
    m_window->setWindowFlags(f);
    if (m_fixedBorder)
        m_window->setFixedSize(m_window->size());
    if (visible)
        m_window->show();
}

void Form::setFixedBorder(bool fixed)
{
    m_fixedBorder = fixed;
    if (m_window && !m_loading)
        applyFlags();
}

void Form::setControlBox(bool on)
{
    m_controlBox = on;
    if (m_window && !m_loading)
        applyFlags();
}

void Form::setMinMaxButtons(bool min, bool max)
{
    m_minButton = min;
    m_maxButton = max;
    if (m_window && !m_loading)
        applyFlags();
}

void Form::Show(int style, Form* owner)
{
    ensureLoaded();
    if (owner && owner != this) {
        QWidget* o = owner->window();
        if (m_window && m_window->parentWidget() != o) {
            const QRect g = m_window->geometry();
            m_window->setParent(o, m_window->windowFlags() | Qt::Window);
            m_window->setGeometry(g);
        }
    }
    if (!m_window)
        return;
    if (!m_shown && !m_window->isVisible() && !m_mainWindow) {
        if (!m_placed)
            placeOver(owner);
        keepInsideScreen();
        m_shown = true;
    }
    if (style != vbModal) {
        // A window shown comes to the front and takes the keys.
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    if (m_modalLoop)
        vb::Raise(400, m_name, QStringLiteral("Form already displayed; can't show modally"));
    m_window->hide();
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->raise();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    if (m_window && m_window->isVisible()) {
        // Stays visible as a modeless window after a nested window ended the loop.
        m_window->setWindowModality(Qt::NonModal);
    } else if (m_window) {
        m_window->setWindowModality(Qt::NonModal);
    }
}

namespace {

// The program's main window when it is shown.
Form* shownMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* fw = dynamic_cast<FormWindow*>(w))
            if (fw->form && fw->form->isMainWindow() && fw->isVisible())
                return fw->form;
    return nullptr;
}

} // namespace

// Before its first show a window has no frame yet: the owner's (or the
// main window's) is the best guess of the title bar and borders it will get.
QSize Form::expectedFrameSize(const QWidget* like) const
{
    QSize frame = m_window->frameGeometry().size();
    if (frame == m_window->size() && like)
        frame += like->frameGeometry().size() - like->size();
    return frame;
}

void Form::placeOver(Form* owner)
{
    if (!owner || owner == this || !owner->isLoaded() || !owner->m_window->isVisible())
        owner = shownMainWindow();
    if (owner == this)
        owner = nullptr;
    const QWidget* o = owner ? owner->m_window : nullptr;
    QScreen* screen = o ? o->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint centre = o ? o->frameGeometry().center() : screen->availableGeometry().center();
    const QSize frame = expectedFrameSize(o);
    m_window->move(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
}

void Form::keepInsideScreen()
{
    const Form* main = shownMainWindow();
    const QSize frame = expectedFrameSize(main ? main->m_window : nullptr);
    const QRect placed(m_window->pos(), frame);
    QScreen* screen = QGuiApplication::screenAt(placed.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The title bar first: a window taller or wider than the screen keeps
    // its top left corner on it.
    const int x = std::max(area.left(), std::min(placed.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != placed.topLeft())
        m_window->move(x, y);
}

void Form::Hide()
{
    ensureLoaded();
    if (m_window)
        m_window->hide();
    if (m_modalLoop)
        m_modalLoop->quit();
}

void Form::queryClose()
{
    Unload(vbFormControlMenu);
}

bool Form::Unload(int16_t mode)
{
    if (!m_window || m_loading)
        return true;
    int16_t cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel != 0 || !m_window)
        return !m_window;
    Form_Unload(cancel);
    if (cancel != 0 || !m_window)
        return !m_window;
    destroyWidgets();
    return true;
}

void Form::destroyWidgets()
{
    FormWindow* w = m_window;
    if (!w)
        return;
    for (Control* c : m_controls)
        c->drop();
    w->form = nullptr;
    w->hide();
    m_window = nullptr;
    loaded::noteUnloaded(this);
    if (m_modalLoop)
        m_modalLoop->quit();
    // Deleted later: the unload may run inside one of its own events.
    w->deleteLater();
    Screen::Height(); // keeps the application alive for the deletion
}

void Form::Refresh()
{
    if (QWidget* w = window())
        w->repaint();
}

void Form::SetFocus()
{
    if (QWidget* w = window()) {
        w->activateWindow();
        w->setFocus();
    }
}

void Form::ZOrder(int position)
{
    if (QWidget* w = window())
        position == 0 ? w->raise() : w->lower();
}

QWidget* Form::window()
{
    ensureLoaded();
    return m_window;
}

QString Form::Caption()
{
    return window() ? m_window->windowTitle() : QString();
}

void Form::setCaption(const QString& caption)
{
    if (window())
        m_window->setWindowTitle(caption);
}

bool Form::Visible()
{
    return window() && m_window->isVisible();
}

bool Form::onScreen() const
{
    if (!m_window || !m_window->isVisible() || m_window->isMinimized() || !Screen::ShowsWindows())
        return false;
    const QRect frame = m_window->frameGeometry();
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* s) { return s->geometry().intersects(frame); });
}

void Form::setVisible(bool visible)
{
    // Making a shown window visible changes nothing, its place among the
    // windows included: only Show brings a window to the front.
    if (visible && isLoaded() && m_window->isVisible())
        return;
    if (visible)
        Show(vbModeless);
    else
        Hide();
}

bool Form::Enabled()
{
    return window() && m_window->isEnabled();
}

void Form::setEnabled(bool enabled)
{
    if (window())
        m_window->setEnabled(enabled);
}

int Form::WindowState()
{
    if (!window())
        return 0;
    const auto s = m_window->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

void Form::setWindowState(int state)
{
    if (!window())
        return;
    m_window->setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized
                                                                            : Qt::WindowNoState);
}

namespace {
QSize frameExtra(QWidget* w)
{
    return w->frameGeometry().size() - w->geometry().size();
}
} // namespace

int Form::Left() { return window() ? toTwips(m_window->frameGeometry().x()) : 0; }
int Form::Top() { return window() ? toTwips(m_window->frameGeometry().y()) : 0; }
int Form::Width() { return window() ? toTwips(m_window->frameGeometry().width()) : 0; }
int Form::Height() { return window() ? toTwips(m_window->frameGeometry().height()) : 0; }
int Form::ScaleWidth() { return window() ? toTwips(m_window->width()) : 0; }
int Form::ScaleHeight() { return window() ? toTwips(m_window->height()) : 0; }

void Form::Move(int left, int top, int width, int height)
{
    if (!window())
        return;
    const QPoint to(toPixels(left), toPixels(top));
    // The design gives sizes only; a place set later is the window's own.
    if (!m_loading && (to - m_window->frameGeometry().topLeft()).manhattanLength() > 1)
        m_placed = true;
    m_window->move(to);
    if (width >= 0 || height >= 0) {
        const QSize extra = frameExtra(m_window);
        const int w = width >= 0 ? toPixels(width) - extra.width() : m_window->width();
        const int h = height >= 0 ? toPixels(height) - extra.height() : m_window->height();
        if (m_fixedBorder)
            m_window->setFixedSize(std::max(w, 1), std::max(h, 1));
        else
            m_window->resize(std::max(w, 1), std::max(h, 1));
        // Without a frame yet the size above is the frame's: what the window
        // manager adds comes off once it is known.
        m_window->pendingOuter = m_mainWindow && extra.isNull() && !m_loading ? QSize(w, h) : QSize();
        if (m_window->pendingOuter.isValid() && m_window->isVisible())
            m_window->fitOuterSizeToFrame();
    }
}

void Form::setMousePointer(int pointer)
{
    if (!window())
        return;
    m_mousePointer = pointer;
    if (pointer == vbHourglass)
        m_window->setCursor(Qt::WaitCursor);
    else if (pointer == vbCustom && !m_mouseIcon.isNull())
        m_window->setCursor(QCursor(QPixmap::fromImage(m_mouseIcon)));
    else
        m_window->unsetCursor();
}

void Form::setMouseIcon(const QPixmap& icon)
{
    m_mouseIcon = icon.toImage();
    if (m_mousePointer == vbCustom)
        setMousePointer(vbCustom);
}

bool Form::KeyPreview()
{
    ensureLoaded();
    return m_keyPreview;
}

void Form::setKeyPreview(bool on)
{
    ensureLoaded();
    m_keyPreview = on;
}

int32_t Form::BackColor()
{
    return window() ? fromQColor(m_window->palette().color(QPalette::Window)) : 0;
}

void Form::setBackColor(int32_t bgr)
{
    if (!window())
        return;
    QPalette p = m_window->palette();
    p.setColor(QPalette::Window, toQColor(bgr));
    m_window->setPalette(p);
    m_window->setAutoFillBackground(true);
}

void Form::setIcon(const QPixmap& icon)
{
    if (window())
        m_window->setWindowIcon(QIcon(icon));
}

void Form::setTopmost(bool on)
{
    m_topmost = on;
    if (window() && !m_loading)
        applyFlags();
}

forms::Font Form::Font()
{
    return window() ? Font::fromQFont(m_window->font()) : forms::Font();
}

void Form::setFont(const forms::Font& font)
{
    if (window())
        m_window->setFont(font.toQFont());
}

// ---- Control ----

void Control::setContainer(Control* container, int page)
{
    m_container = container;
    m_containerPage = page;
    enterContainer();
}

void Control::enterContainer()
{
    if (!m_container || !m_container->existing() || !m_widget)
        return;
    QWidget* host = m_container->childHost(m_containerPage);
    if (!host || m_widget->parentWidget() == host)
        return;
    const QRect g = m_widget->geometry();
    const bool hidden = m_widget->isHidden();
    m_widget->setParent(host);
    m_widget->setGeometry(g);
    if (!hidden)
        m_widget->show();
}

Control::Control(Form* form, QString name) : m_form(form), m_name(std::move(name))
{
    m_form->add(this);
}

Control::~Control()
{
    if (m_widget && m_router)
        m_router->control = nullptr;
    m_form->remove(this);
}

void Control::build(QWidget* windowWidget)
{
    m_mousePointer = 0;
    m_widget = create(windowWidget);
    if (!m_widget)
        return;
    m_widget->setObjectName(m_name);
    auto* router = new EventRouter(this, m_widget);
    m_router = router;
    m_widget->installEventFilter(router);
    for (QWidget* child : m_widget->findChildren<QWidget*>())
        child->installEventFilter(router);
    m_widget->show();
}

void Control::drop()
{
    if (m_widget && m_router)
        m_router->control = nullptr;
    m_router = nullptr;
    release();
    // The widgets are deleted later; what they still signal until then (a
    // field's late focus-out, a list's index change) must not reach the
    // control, whose every property access would load the window again.
    if (m_widget) {
        m_widget->blockSignals(true);
        for (QObject* child : m_widget->findChildren<QObject*>())
            child->blockSignals(true);
    }
    m_widget = nullptr;
}

QWidget* Control::widget()
{
    if (!m_widget)
        m_form->ensureLoaded();
    return m_widget;
}

QWidget* Control::existingWidget() const
{
    return m_widget;
}

int Control::Left() { return widget() ? toTwips(m_widget->x()) : 0; }
int Control::Top() { return widget() ? toTwips(m_widget->y()) : 0; }
int Control::Width() { return widget() ? toTwips(m_widget->width()) : 0; }
int Control::Height() { return widget() ? toTwips(m_widget->height()) : 0; }

void Control::Move(int left, int top, int width, int height)
{
    if (!widget())
        return;
    m_widget->move(toPixels(left), toPixels(top));
    if (width >= 0 || height >= 0)
        m_widget->resize(std::max(0, width >= 0 ? toPixels(width) : m_widget->width()),
                         std::max(0, height >= 0 ? toPixels(height) : m_widget->height()));
}

bool Control::Visible()
{
    // The control's own setting, also while its window is hidden.
    return widget() && !m_widget->isHidden();
}

void Control::setVisible(bool visible)
{
    if (widget())
        m_widget->setVisible(visible);
}

bool Control::Enabled()
{
    return widget() && m_widget->isEnabledTo(m_widget->window());
}

void Control::setEnabled(bool enabled)
{
    if (widget())
        m_widget->setEnabled(enabled);
}

QString Control::ToolTipText() { return widget() ? m_widget->toolTip() : QString(); }
void Control::setToolTipText(const QString& text)
{
    if (widget())
        m_widget->setToolTip(text);
}

int Control::TabIndex()
{
    if (!widget())
        return 0;
    const auto v = m_widget->property("plmTabIndex");
    return v.isValid() ? v.toInt() : 0;
}

void Control::setTabIndex(int index)
{
    if (widget())
        m_widget->setProperty("plmTabIndex", index);
}

bool Control::TabStop() { return widget() && m_widget->focusPolicy() != Qt::NoFocus; }
void Control::setTabStop(bool on)
{
    if (widget())
        m_widget->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

forms::Font Control::Font() { return widget() ? Font::fromQFont(m_widget->font()) : forms::Font(); }
void Control::setFont(const forms::Font& font)
{
    if (widget())
        m_widget->setFont(font.toQFont());
}

int32_t Control::ForeColor()
{
    return widget() ? fromQColor(m_widget->palette().color(QPalette::WindowText)) : 0;
}

void Control::setForeColor(int32_t bgr)
{
    if (!widget())
        return;
    QPalette p = m_widget->palette();
    p.setColor(QPalette::WindowText, toQColor(bgr));
    p.setColor(QPalette::Text, toQColor(bgr));
    p.setColor(QPalette::ButtonText, toQColor(bgr));
    m_widget->setPalette(p);
}

int32_t Control::BackColor()
{
    return widget() ? fromQColor(m_widget->palette().color(m_widget->backgroundRole())) : 0;
}

void Control::setBackColor(int32_t bgr)
{
    if (!widget())
        return;
    QPalette p = m_widget->palette();
    p.setColor(m_widget->backgroundRole(), toQColor(bgr));
    p.setColor(QPalette::Base, toQColor(bgr));
    m_widget->setPalette(p);
    m_widget->setAutoFillBackground(true);
}

int Control::MousePointer()
{
    widget();
    return m_mousePointer;
}

void Control::setMousePointer(int pointer)
{
    if (!widget())
        return;
    m_mousePointer = pointer;
    if (pointer == vbHourglass)
        m_widget->setCursor(Qt::WaitCursor);
    else if (pointer == vbCustom && !m_mouseIcon.isNull())
        m_widget->setCursor(QCursor(QPixmap::fromImage(m_mouseIcon)));
    else if (pointer == vbCustom)
        m_widget->setCursor(Qt::PointingHandCursor);
    else
        m_widget->unsetCursor();
}

void Control::setMouseIcon(const QPixmap& icon)
{
    m_mouseIcon = icon.toImage();
    if (m_mousePointer == vbCustom)
        setMousePointer(vbCustom);
}

void Control::SetFocus()
{
    if (widget())
        m_widget->setFocus();
}

} // namespace forms
