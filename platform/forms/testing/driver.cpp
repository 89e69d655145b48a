#include "platform/forms/testing/driver.h"

#include "platform/system/clock.h"
#include "platform/testsupport/testenv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace forms::drive {

bool clickTool(Bar& bar, const QString& bandKey, const QString& toolKey)
{
    return bar.clickTool(bandKey, toolKey);
}

namespace {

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

QWidget* keyTarget(Form& form)
{
    QWidget* w = form.window();
    QWidget* focus = w->focusWidget();
    return focus ? focus : w;
}

} // namespace

void keyDown(QWidget* target, int16_t keyCode, int16_t shift)
{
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
    if (control.existingWidget())
        keyUp(control.existingWidget(), keyCode, shift);
}

void pressKey(Form& form, int16_t keyCode, int16_t shift)
{
    keyDown(keyTarget(form), keyCode, shift);
    if (form.isLoaded())
        keyUp(keyTarget(form), keyCode, shift);
}

namespace {

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, p, w->mapToGlobal(p), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

Qt::MouseButton qtButton(int16_t button)
{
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
    if (grid.Row() != row || !grid.BeginEdit(col))
        return false;
    grid.SetEditText(text);
    const bool taken = grid.EndEdit();
    if (commitRow)
        grid.Update();
    return taken;
}

void advanceClock(qint64 ms)
{
    platform::Clock::advance(ms);
}

std::unique_ptr<QTimer> whenShownModally(std::function<Form&()> form, std::function<void()> step)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), form = std::move(form), step = std::move(step)] {
        if (!form().isShownModally())
            return;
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
    w->grab().save(path, "PNG");
    return path;
}

} // namespace forms::drive
