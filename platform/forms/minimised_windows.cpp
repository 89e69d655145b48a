#include "platform/forms/minimised_windows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace forms {

namespace {

// A plain window without hints of its own gets the toolkit's usual buttons.
bool offersMinimise(const QWidget& w)
{
    const Qt::WindowFlags flags = w.windowFlags();
    if ((flags & Qt::WindowType_Mask) == Qt::Window && !(flags & Qt::CustomizeWindowHint))
        return true;
    return flags & Qt::WindowMinimizeButtonHint;
}

void restoreLater(QWidget* window)
{
    QTimer::singleShot(0, window, [shown = QPointer<QWidget>(window)] {
        if (!shown || !shown->isVisible() || !shown->isMinimized())
            return;
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
    });
}

class MinimisedWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::WindowStateChange) {
            auto* window = qobject_cast<QWidget*>(watched);
            if (!window || !window->isWindow() || !window->isMinimized() || offersMinimise(*window))
                return false;
            // The window manager says it minimised the window before it
            // takes the window off the screen: shown again before that, the
            // window would stay minimised. So it comes back once it is off.
            const QWindow* handle = window->windowHandle();
            if (handle && handle->isExposed() && QGuiApplication::platformName() == QLatin1String("xcb"))
                m_leaving.emplace_back(window);
            else
                restoreLater(window);
        } else if (e->type() == QEvent::Expose && !m_leaving.empty()) {
            auto* handle = qobject_cast<QWindow*>(watched);
            if (!handle || handle->isExposed())
                return false;
            std::erase_if(m_leaving, [&](const QPointer<QWidget>& window) {
                if (window && window->windowHandle() != handle)
                    return false;
                if (window)
                    restoreLater(window);
                return true;
            });
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> m_leaving;
};

} // namespace

void bringBackMinimisedWindows()
{
    static QPointer<QObject> watcher;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || watcher)
        return;
    watcher = new MinimisedWindows(app);
    app->installEventFilter(watcher);
}

} // namespace forms
