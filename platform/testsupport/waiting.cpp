#include "platform/testsupport/waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace testsupport {

bool waitUntil(const std::function<bool()>& done, int ms, int pollMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        if (!QCoreApplication::instance()) {
            // No events to serve (a test that only watches another process).
            QThread::msleep(static_cast<unsigned long>(pollMs));
            continue;
        }
        QEventLoop pause;
        QTimer::singleShot(pollMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

void letTimersRun(int ms)
{
    // Timers fire in the order they fall due; a coarse one (the usual kind)
    // may fall due up to a twentieth of its time late, so this precise one
    // falls due a tenth later still.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
    timer.start(ms + ms / 10 + 1);
    waitUntil([&fired] { return fired; }, ms + kLongWaitMs);
}

} // namespace testsupport
