/*
 * Runs a window's life over a Qt widget. Property access goes through window() or widget(), which
 * load on demand, and a null m_window is the mark of an unloaded window. Load builds the control
 * widgets, applies design values and flags, then calls Form_Load; Unload asks two handlers, then
 * detaches the widgets and defers their deletion. Qt's events arrive at FormWindow, which passes
 * them on through its form pointer until the Form clears it. Handlers may unload the window
 * themselves, so m_window is tested again after they run. A modal Show waits in a nested loop that
 * Hide or destroyWidgets ends.
 */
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
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace forms {

// ---- window widget ----

FormWindow::FormWindow(Form* f) : QWidget(nullptr, Qt::Window), form(f)
{
    // The Form decides when the widget goes, in destroyWidgets or its destructor; Qt deleting it
    // on close would leave m_window dangling.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool FormWindow::event(QEvent* e)
{
    // Keys that reach the window itself belong to no control, hence the null. Returning true ends
    // Qt's handling of them.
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
    // form is tested again: an unload in between clears it, while the widget itself lives on until
    // its deferred deletion.
    if (alive && form)
        form->windowShown();
    return handled;
}

void FormWindow::fitOuterSizeToFrame()
{
    // The frame arrives from the window manager some time after the window
    // shows, or never (no window manager): looked at for two seconds.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // No frame will come on this platform, so the size already set stands.
        pendingOuter = QSize();
        return;
    }
    // The timer is the window's child and ends with it. The clock is shared with the lambda, which
    // outlives this call.
    auto* watch = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(watch, &QTimer::timeout, this, [this, watch, clock] {
        const QSize extra = frameGeometry().size() - size();
        const bool framed = !extra.isNull();
        // An invalid pendingOuter means that a later Move or another watch has settled the size. A
        // maximised, minimised or full-screen window keeps the size its state gives it.
        const bool over = clock->elapsed() > 2000 || !pendingOuter.isValid() ||
                          (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        if (framed && !over) {
            // The frame's share comes off the wanted outer size: 800 x 600 with a frame adding 2 x
            // 30 leaves 798 x 570.
            const QSize inner(std::max(1, pendingOuter.width() - extra.width()),
                              std::max(1, pendingOuter.height() - extra.height()));
            // Equal limits mark a window of fixed size. A plain resize would be held to the old
            // limits, so both are moved.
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
    // Ignored so that Qt does not hide the window by itself: the handlers may cancel, and if they
    // agree Unload takes the widget down.
    e->ignore();
    if (form)
        form->queryClose();
}

void FormWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Sizes set while loading raise no event, since Form_Load has not run yet.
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
    // No unload handler is asked here: the derived part of the object is already destroyed. The
    // link is cut before the delete so that events sent during it find no form.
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
    // Form_Load may unload the window again, so callers cannot count on m_window being set
    // afterwards.
    if (!m_window)
        Load();
}

void Form::Load()
{
    if (m_window || m_loading)
        return;
    ensureApplication();
    m_loading = true;
    // Set before the controls are built: property access from create() or design() then finds a
    // window and does not start a second load.
    m_window = new FormWindow(this);
    m_window->setObjectName(m_name);
    m_window->setWindowTitle(m_name);
    // These values belong to one load and start afresh. Border, buttons and topmost are kept from
    // the load before until design() sets them again.
    m_mousePointer = 0;
    m_keyPreview = false;
    m_placed = false;
    m_shown = false;
    for (Control* c : m_controls)
        c->build(m_window);
    // A second pass, because a control may be listed before its container and both widgets must
    // exist to join them.
    for (Control* c : m_controls)
        c->enterContainer();
    loaded::noteLoaded(this, m_name);
    design();
    // The border and button setters skip applyFlags during a load, so their values take effect
    // here in one go.
    applyFlags();
    // Cleared before Form_Load so that the handler may resize, change flags or even unload, which
    // Unload does not do during a load.
    m_loading = false;
    Form_Load();
}

void Form::applyFlags()
{
    // A window of fixed size without minimise and maximise buttons is a
    // dialog: the window manager then offers neither.
    const bool dialog = m_fixedBorder && !m_minButton && !m_maxButton;
    // CustomizeWindowHint switches off Qt's default decorations, so the title bar shows just the
    // buttons asked for below.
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
    // Read first, because setWindowFlags hides a visible window and it has to be shown again at
    // the end.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlags(f);
    // Locks the window at its present size, which is why design() has to run before this.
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
        // The owner becomes the Qt parent, which keeps this window above it. setParent moves the
        // window, so its geometry is saved and put back.
        if (m_window && m_window->parentWidget() != o) {
            const QRect g = m_window->geometry();
            m_window->setParent(o, m_window->windowFlags() | Qt::Window);
            m_window->setGeometry(g);
        }
    }
    // Form_Load, run by the loading above, may have unloaded the window.
    if (!m_window)
        return;
    // Placing happens once per load, as Load resets m_shown; after a Hide the window comes back
    // where the user left it.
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
    // A second loop would overwrite m_modalLoop, and Hide could then no longer end the first.
    if (m_modalLoop)
        vb::Raise(400, m_name, QStringLiteral("Form already displayed; can't show modally"));
    // Qt applies a change of modality only when the window is next shown, so a visible one is
    // hidden first.
    m_window->hide();
    m_window->setWindowModality(Qt::ApplicationModal);
    // The window that holds the keys stands above every other window of
    // the program, those kept on top included.
    const bool raisedOverTopmost = !m_topmost && otherTopmostShown();
    // Lent for the time of the modal loop and taken back after it.
    if (raisedOverTopmost) {
        m_topmost = true;
        applyFlags();
    }
    // It takes the keys too: the program waits for its answer, also where a
    // window manager gives a window opened without a user's input no focus.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    // Returns after Hide or destroyWidgets has called quit. In the second case m_window is null,
    // hence the tests that follow.
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    if (raisedOverTopmost) {
        m_topmost = false;
        if (m_window)
            applyFlags();
    }
    if (m_window && m_window->isVisible()) {
        // Stays visible as a modeless window after a nested window ended the loop.
        m_window->setWindowModality(Qt::NonModal);
    } else if (m_window) {
        m_window->setWindowModality(Qt::NonModal);
    }
}

bool Form::otherTopmostShown() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != m_window && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

namespace {

// The program's main window when it is shown.
Form* shownMainWindow()
{
    // An unloaded window waiting for its deletion is still in this list, but its form is null and
    // it is passed over.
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
    // Equal sizes mean no frame yet. A client area of 400 x 300, beside a window whose frame adds
    // 2 x 30, is taken as 402 x 330.
    if (frame == m_window->size() && like)
        frame += like->frameGeometry().size() - like->size();
    return frame;
}

void Form::placeOver(Form* owner)
{
    // An owner that is not on view gives no useful centre, so the main window stands in for it, or
    // else the primary screen.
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
    // With the centre at (960, 540), a frame of 402 x 330 puts the top left corner at (759, 375).
    m_window->move(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
}

void Form::keepInsideScreen()
{
    const Form* main = shownMainWindow();
    const QSize frame = expectedFrameSize(main ? main->m_window : nullptr);
    // pos() is the corner of the frame, so it is paired with the frame's size and not the client
    // area's.
    const QRect placed(m_window->pos(), frame);
    QScreen* screen = QGuiApplication::screenAt(placed.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // QRect's right() and bottom() lie one short of the edge, hence the + 1 below: in an area 1920
    // wide starting at 0, a frame of 402 starts at 1518 at the most.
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
    // Hiding an unloaded window loads it, Form_Load included, and leaves it hidden.
    ensureLoaded();
    if (m_window)
        m_window->hide();
    // Ends the wait in a modal Show, which goes on after its loop once control returns there.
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
    // A handler may unload the window through a nested call. m_window is then null and the answer
    // is true, whatever Cancel holds.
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
    // The controls let go first, while their widgets still exist.
    for (Control* c : m_controls)
        c->drop();
    w->form = nullptr;
    w->hide();
    // Cleared before the modal loop is told to quit, so that Show finds no window to restore when
    // it resumes.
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
    // Zero brings the window to the front; other values send it to the back.
    if (QWidget* w = window())
        position == 0 ? w->raise() : w->lower();
}

QWidget* Form::window()
{
    // The result is null if Form_Load unloaded the window again, which is why callers test it.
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
    // Without a display (a silent run's offscreen platform) nothing is seen:
    // that answer, known once, comes first.
    if (!m_window || !Screen::ShowsWindows() || !m_window->isVisible() || m_window->isMinimized())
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
    // Tested before maximised: a maximised window that is then minimised carries both flags and
    // reports 1.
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
    // setWindowState replaces the whole state, and values other than 1 and 2 mean normal.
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
    // setWidth and setHeight pass the present Left and Top back in. A shift of up to one pixel is
    // therefore taken for twip rounding and does not mark the window as placed.
    const QPoint to(toPixels(left), toPixels(top));
    // The design gives sizes only; a place set later is the window's own.
    if (!m_loading && (to - m_window->frameGeometry().topLeft()).manhattanLength() > 1)
        m_placed = true;
    m_window->move(to);
    if (width >= 0 || height >= 0) {
        // move() places the frame but resize() sets the client area, so the frame is taken off: a
        // height of 600 pixels with 30 of frame leaves 570.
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
        // A window not yet visible gets its fitting from the Show event instead.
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
    // Lets the picture arrive after the pointer was set to custom; either order gives the same
    // cursor.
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
    // Loading comes first because Load resets m_keyPreview and would wipe a value stored before
    // it.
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
    // Stored before window() is called, so that a load started there already builds its flags with
    // it.
    m_topmost = on;
    if (window() && !m_loading)
        applyFlags();
}

forms::Font Form::Font()
{
    // The member function Font hides the type of that name here, so the type is written
    // forms::Font. Before a :: the lookup skips functions, and the short name works.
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
    // Does nothing while the widgets are missing; Load repeats the call once they are built.
    enterContainer();
}

void Control::enterContainer()
{
    if (!m_container || !m_container->existing() || !m_widget)
        return;
    QWidget* host = m_container->childHost(m_containerPage);
    if (!host || m_widget->parentWidget() == host)
        return;
    // The same numbers are put back after the move, so they now count from the container's corner.
    // setParent also hides the widget, which is undone unless it was hidden before.
    const QRect g = m_widget->geometry();
    const bool hidden = m_widget->isHidden();
    m_widget->setParent(host);
    m_widget->setGeometry(g);
    if (!hidden)
        m_widget->show();
}

Control::Control(Form* form, QString name) : m_form(form), m_name(std::move(name))
{
    // The order of construction becomes the order of building. The form must outlive the control,
    // whose destructor takes it off the list.
    m_form->add(this);
}

Control::~Control()
{
    // The widget and its router may live on after the control, so the router loses its way back to
    // it.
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
    // Events of a compound widget go to its inner parts, so these get the filter too; parts
    // created later are not covered.
    for (QWidget* child : m_widget->findChildren<QWidget*>())
        child->installEventFilter(router);
    // The window is still hidden during a load; this clears the control's own hidden mark, which
    // Visible() reads.
    m_widget->show();
}

void Control::drop()
{
    if (m_widget && m_router)
        m_router->control = nullptr;
    m_router = nullptr;
    // Called while m_widget is still set, so an override can reach the widget.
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
    // During a load this returns at once, so a control whose turn to be built has not come yields
    // null.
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
    // A control has no frame to take off. A negative size keeps the present one, and zero is
    // allowed, unlike for a window.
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
    // Asked relative to the window, so disabling the whole window does not change the answer,
    // while a disabled container does.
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
    // Kept on the widget, so the index goes with it at unload and reads as 0 until set again.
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
    // Kinds of widget draw their text with different roles: labels with WindowText, entry fields
    // with Text, buttons with ButtonText.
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
    // Entry fields and lists paint their background with Base, so it is set beside the widget's
    // own role.
    p.setColor(QPalette::Base, toQColor(bgr));
    m_widget->setPalette(p);
    // A child widget otherwise lets its parent's background show through.
    m_widget->setAutoFillBackground(true);
}

int Control::MousePointer()
{
    // Called for the load alone: build resets m_mousePointer, so reading it earlier could give a
    // value from the load before.
    widget();
    return m_mousePointer;
}

void Control::setMousePointer(int pointer)
{
    if (!widget())
        return;
    // A custom pointer without a picture becomes the pointing hand here, where a window falls back
    // to its default cursor.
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
    // The picture outlives an unload but the pointer does not, so after a new load it shows once
    // the pointer is set to custom again.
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
