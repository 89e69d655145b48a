/*
 * Feeds input to forms by two routes. keyDown(), keyUp(), pressKey(), mouseDown() and mouseClick()
 * send Qt events straight to a widget and do not activate its window first. The cell, typing and
 * menu functions go through QTest to the native window, where Qt finds the receiver by position or
 * focus, so that window must be shown. The menu functions wait for a popup to open or close before
 * they answer, so a test can chain openMenu(), openSubMenu() and chooseItem().
 */
#include "platform/forms/testing/driver.h"

#include "platform/forms/msgbox_presenter.h"
#include "platform/system/clock.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <ostream>

namespace forms::drive {

bool clickTool(Bar& bar, const QString& bandKey, const QString& toolKey)
{
    return bar.clickTool(bandKey, toolKey);
}

namespace {

// Gives the text a key event carries beside its key, since edit fields insert the text and not the
// key. Letters come in as capitals: 65 gives "a" (65 + 32 = 97), and "A" with Shift. A key outside
// the cases here carries no text.
QString keyText(int16_t keyCode, int16_t shift)
{
    if (keyCode == 13)
        return QStringLiteral("\r");
    if (keyCode == 27)
        return QString(QChar(27));
    if (keyCode == 32)
        return QStringLiteral(" ");
    if (keyCode >= 'A' && keyCode <= 'Z')
        return QString(QChar(shift & vbShiftMask ? keyCode : keyCode + 32));
    if (keyCode >= '0' && keyCode <= '9')
        return QString(QChar(keyCode));
    return {};
}

Qt::KeyboardModifiers modifiers(int16_t shift)
{
    Qt::KeyboardModifiers m;
    if (shift & vbShiftMask)
        m |= Qt::ShiftModifier;
    if (shift & vbCtrlMask)
        m |= Qt::ControlModifier;
    if (shift & vbAltMask)
        m |= Qt::AltModifier;
    return m;
}

// focusWidget() names the child that holds the focus within this window even while another window
// is active, so keys arrive without activation.
QWidget* keyTarget(Form& form)
{
    QWidget* w = form.window();
    QWidget* focus = w->focusWidget();
    return focus ? focus : w;
}

} // namespace

void keyDown(QWidget* target, int16_t keyCode, int16_t shift)
{
    // sendEvent() delivers at once: the handlers have run when it returns, which is why the event
    // can live on the stack.
    QKeyEvent e(QEvent::KeyPress, qtKeyFromKeyCode(keyCode), modifiers(shift), keyText(keyCode, shift));
    QApplication::sendEvent(target, &e);
}

void keyUp(QWidget* target, int16_t keyCode, int16_t shift)
{
    QKeyEvent e(QEvent::KeyRelease, qtKeyFromKeyCode(keyCode), modifiers(shift), keyText(keyCode, shift));
    QApplication::sendEvent(target, &e);
}

void pressKey(Control& control, int16_t keyCode, int16_t shift)
{
    QWidget* w = control.widget();
    keyDown(w, keyCode, shift);
    // The press may run a handler that unloads the form. The widget is therefore looked up again,
    // without asking for a new one, and the release is dropped when it is gone.
    if (control.existingWidget())
        keyUp(control.existingWidget(), keyCode, shift);
}

void pressKey(Form& form, int16_t keyCode, int16_t shift)
{
    keyDown(keyTarget(form), keyCode, shift);
    // The target is worked out anew, because the press may have moved the focus; the release then
    // goes to the newly focused control, as with a real keyboard.
    if (form.isLoaded())
        keyUp(keyTarget(form), keyCode, shift);
}

namespace {

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    // Qt wants the buttons still held after the event: the pressed one for a press, none for a
    // release.
    QMouseEvent e(type, p, w->mapToGlobal(p), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

Qt::MouseButton qtButton(int16_t button)
{
    // Button numbers are bit values: 2 is right, 4 is middle, and anything else, such as the
    // default 1, counts as left.
    return button == 2 ? Qt::RightButton : button == 4 ? Qt::MiddleButton : Qt::LeftButton;
}

} // namespace

void mouseDown(Control& control, int16_t button)
{
    sendMouse(control.widget(), QEvent::MouseButtonPress, qtButton(button));
}

void mouseClick(Control& control)
{
    QWidget* w = control.widget();
    sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton);
    if (control.existingWidget())
        sendMouse(control.existingWidget(), QEvent::MouseButtonRelease, Qt::LeftButton);
}

bool editCell(Grid& grid, int row, int col, const QString& text, bool commitRow)
{
    grid.setRow(row);
    // The row is read back because the grid may not have moved to it; editing then would change a
    // different row.
    if (grid.Row() != row || !grid.BeginEdit(col))
        return false;
    grid.SetEditText(text);
    // Kept before the row is committed, since the answer concerns the cell. With commitRow the row
    // is committed even when the cell's new value was refused.
    const bool taken = grid.EndEdit();
    if (commitRow)
        grid.Update();
    return taken;
}

namespace {

// The text must match exactly, ampersand included, and the first visible match wins. Disabled
// actions are found too, so callers that need an enabled one test for it.
QAction* actionWithText(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (a->text() == caption && a->isVisible())
            return a;
    return nullptr;
}

// The key of the underlined letter of a caption ("Read &mobile": M).
Qt::Key mnemonic(const QString& caption)
{
    // In "Read &mobile" the sign is at 5, so the letter at 6 is taken and raised to M. Without a
    // sign, or with one at the very end, the key is unknown.
    const int at = caption.indexOf(u'&');
    if (at < 0 || at + 1 >= caption.size())
        return Qt::Key_unknown;
    return Qt::Key(caption.at(at + 1).toUpper().unicode());
}

void click(QWidget* widget, const QPoint& at)
{
    // The point is turned from the widget's coordinates into those of its top-level window, which
    // receives the click. An open menu is a top-level window itself.
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
}

} // namespace

namespace {

// The window active and its widgets laid out, so that events reach them
// where a person's would.
QWindow* activated(QWidget* widget)
{
    QWidget* top = widget->window();
    if (!top->isVisible())
        return nullptr;
    // The outcome of the wait is dropped on purpose: if activation is not reported in time, the
    // input is still sent and the caller's own checks decide.
    top->activateWindow();
    (void)QTest::qWaitForWindowActive(top, testsupport::kLongWaitMs);
    DoEvents();
    return top->windowHandle();
}

bool cellClick(Grid& grid, int row, int col, bool twice)
{
    QTableView* view = grid.view();
    if (!view || row < 1 || col < 1 || row > view->model()->rowCount() || col > view->model()->columnCount())
        return false;
    QWindow* window = activated(view);
    if (!window)
        return false;
    // Grid numbers start at 1 and model numbers at 0: row 2, column 3 is index (1, 2).
    const QModelIndex index = view->model()->index(row - 1, col - 1);
    view->scrollTo(index);
    // Scrolling may leave layout work pending, so events run before the cell's rectangle is read.
    DoEvents();
    const QRect cell = view->visualRect(index);
    // A click outside the viewport would land on a header, a scroll bar or another control, so the
    // cell's middle must be in sight.
    if (!view->viewport()->rect().contains(cell.center()))
        return false;
    const QPoint at = view->viewport()->mapTo(view->window(), cell.center());
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    DoEvents();
    return true;
}

} // namespace

bool clickCell(Grid& grid, int row, int col)
{
    return cellClick(grid, row, col, false);
}

bool doubleClickCell(Grid& grid, int row, int col)
{
    // A double click is a press, a release and a second press and release
    // in quick succession; the window system reports the second press as
    // the double click.
    return cellClick(grid, row, col, false) && cellClick(grid, row, col, true);
}

void typeText(Form& form, const QString& text)
{
    if (QWindow* window = activated(form.window())) {
        // The key code comes from the capital letter and the text keeps the case: "a" is sent as
        // key A with text "a". No Shift is reported for capitals.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        DoEvents();
    }
}

void typeKey(Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* window = activated(form.window())) {
        QTest::keyClick(window, key, modifiers);
        DoEvents();
    }
}

QMenu* openPopup()
{
    // Another kind of popup, such as a combo box list, fails the cast and gives null.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void PrintTo(By by, std::ostream* os)
{
    *os << (by == By::Mouse ? "Mouse" : "Keys");
}

QMenu* openMenu(Bar& bar, const QString& menuBarBand, const QString& toolKey, By by)
{
    const QString caption = bar.Bands(menuBarBand).Tools(toolKey).Caption();
    QWidget* window = bar.widget()->window();
    if (!activated(window))
        return nullptr;
    auto* menuBar = bar.widget()->findChild<QMenuBar*>();
    QAction* action = menuBar ? actionWithText(menuBar->actions(), caption) : nullptr;
    if (!action || !action->menu())
        return nullptr;
    if (by == By::Mouse)
        click(menuBar, menuBar->actionGeometry(action).center());
    else
        QTest::keyClick(window->windowHandle(), mnemonic(caption), Qt::AltModifier);
    // The bar may have built its menus anew meanwhile: look by caption.
    testsupport::waitUntil([&] { return openPopup() && openPopup()->title() == caption; });
    // Read again after the wait, which may have run out with no menu or a different one open.
    QMenu* open = openPopup();
    return open && open->title() == caption ? open : nullptr;
}

QMenu* rightClick(Control& control)
{
    QWidget* w = control.widget();
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
    // Any open menu ends this wait, so none should be open before the call.
    testsupport::waitUntil([] { return openPopup() != nullptr; });
    return openPopup();
}

QMenu* openSubMenu(QMenu* menu, const QString& caption, By by)
{
    QAction* action = menu ? actionWithText(menu->actions(), caption) : nullptr;
    if (!action || !action->menu() || !action->isEnabled())
        return nullptr;
    QMenu* sub = action->menu();
    if (by == By::Mouse)
        click(menu, menu->actionGeometry(action).center());
    else
        QTest::keyClick(menu->windowHandle(), mnemonic(caption));
    // Compared by pointer, as the sub-menu is already known from its action; openMenu() has to go
    // by title.
    testsupport::waitUntil([&] { return openPopup() == sub; });
    return openPopup() == sub ? sub : nullptr;
}

bool chooseItem(QMenu* menu, const QString& caption, By by)
{
    QAction* action = menu ? actionWithText(menu->actions(), caption) : nullptr;
    // An item with a sub-menu is refused, because choosing it opens that menu and runs no command;
    // openSubMenu() handles those.
    if (!action || action->menu() || !action->isEnabled())
        return false;
    // The command may destroy the menu. The guarded pointer then turns null, which counts as
    // closed and avoids touching a dead object.
    const QPointer<QMenu> chosen(menu);
    if (by == By::Mouse)
        click(menu, menu->actionGeometry(action).center());
    else
        QTest::keyClick(menu->windowHandle(), mnemonic(caption));
    // The command has run once its menu has closed.
    testsupport::waitUntil([&] { return !chosen || !chosen->isVisible(); });
    return true;
}

void escapeMenu()
{
    if (QMenu* open = openPopup()) {
        const QPointer<QMenu> closing(open);
        QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
        testsupport::waitUntil([&] { return !closing || !closing->isVisible(); });
    }
}

void advanceClock(qint64 ms)
{
    platform::Clock::advance(ms);
}

std::unique_ptr<QTimer> whenShownModally(std::function<Form&()> form, std::function<void()> step)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    // The timer also fires inside the modal window's own event loop, which is how the step runs
    // while the caller is blocked there. The caller must keep the returned timer, as destroying it
    // ends the polling.
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), form = std::move(form), step = std::move(step)] {
        if (!form().isShownModally())
            return;
        // Stopped before the step, which may itself run events and would otherwise be entered a
        // second time.
        t->stop();
        step();
    });
    timer->start();
    return timer;
}

QString grabWindow(Form& form, const QString& testName)
{
    QWidget* w = form.window();
    DoEvents();
    const QString path = testsupport::screenshotPath(testName);
    // A window that draws nothing while no one sees it is pictured as it
    // would be drawn.
    const bool drawing = w->updatesEnabled();
    if (!drawing)
        w->setUpdatesEnabled(true);
    w->grab().save(path, "PNG");
    // The window gets its suspended drawing back, so taking a picture does not alter its state.
    if (!drawing)
        w->setUpdatesEnabled(false);
    return path;
}

// The box is shown without being executed, so the call does not wait for an answer.
QString grabBox(const msgbox::Request& request, const QString& testName)
{
    const MessageBox made = makeMessageBox(request);
    const QString path = testsupport::screenshotPath(testName);
    // Shown, the box sizes itself and wraps its text as the user sees it.
    made.box->show();
    DoEvents();
    made.box->grab().save(path, "PNG");
    made.box->hide();
    return path;
}

} // namespace forms::drive
