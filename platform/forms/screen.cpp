/*
 * Runs pending window events, measures the primary screen in twips, keeps the program-wide mouse
 * pointer and fills the application object. Most calls first make sure the Qt application exists,
 * while App() takes what it finds. The time of the last full event round, the pointer and the
 * application object are shared by the whole program.
 */
#include "platform/forms/screen.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QScreen>

#include <chrono>
#include <optional>

namespace forms {

void DoEvents()
{
    ensureApplication();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Windows unloaded by code are deleted here, as a nested loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DoEventsEvery(int everyMs)
{
    // The monotonic clock read directly: a silent run asks it at every step.
    // Whole milliseconds passed, as an elapsed timer counts them, are at
    // most everyMs while less than everyMs + 1 have passed.
    using Clock = std::chrono::steady_clock;
    // One time for all callers, whatever interval each gives; empty at first, so the first call
    // does a full round.
    static std::optional<Clock::time_point> last;
    // With everyMs 50, a call after 50.9 ms still takes this short way; from 51 ms on the window
    // system is asked.
    if (last && Clock::now() - *last < std::chrono::milliseconds(everyMs + 1)) {
        ensureApplication();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    DoEvents();
    // Taken after the round, so that slow event handlers do not use up the next interval.
    last = Clock::now();
}

namespace Screen {
namespace {
int g_pointer = 0;
}

int Width()
{
    ensureApplication();
    return toTwips(QGuiApplication::primaryScreen()->geometry().width());
}

int Height()
{
    ensureApplication();
    return toTwips(QGuiApplication::primaryScreen()->geometry().height());
}

bool ShowsWindows()
{
    ensureApplication();
    static const bool shows = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }();
    return shows;
}

namespace {
QRect available()
{
    ensureApplication();
    return QGuiApplication::primaryScreen()->availableGeometry();
}
} // namespace

int AvailableLeft() { return toTwips(available().x()); }
int AvailableTop() { return toTwips(available().y()); }
int AvailableWidth() { return toTwips(available().width()); }
int AvailableHeight() { return toTwips(available().height()); }

int TwipsPerPixelX() { return TwipsPerPixel; }
int TwipsPerPixelY() { return TwipsPerPixel; }

int MousePointer()
{
    return g_pointer;
}

void setMousePointer(int pointer)
{
    ensureApplication();
    if (pointer == g_pointer)
        return;
    // Qt stacks override cursors, so the old one is popped before another is pushed and at most
    // one of ours is there: 0 to 11 pushes, 11 to 99 pops and pushes, 99 to 0 only pops.
    if (g_pointer != 0)
        QGuiApplication::restoreOverrideCursor();
    g_pointer = pointer;
    if (pointer == 11)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (pointer != 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

} // namespace Screen

AppObject& App()
{
    // Filled once, on the first call from anywhere, setCommandLine included: if no Qt application
    // exists by then, the fallback name and the empty path stay.
    static AppObject app = [] {
        AppObject a;
        const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        a.EXEName = exe.isEmpty() ? QStringLiteral("pelmora") : QFileInfo(exe).completeBaseName();
        a.Path = exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
        a.Title = a.EXEName;
        a.Major = PLM_VERSION_MAJOR;
        a.Minor = PLM_VERSION_MINOR;
        a.Revision = PLM_VERSION_PATCH;
        return a;
    }();
    return app;
}

void setCommandLine(const QStringList& arguments)
{
    App().Command = arguments.join(u' ');
}

} // namespace forms
