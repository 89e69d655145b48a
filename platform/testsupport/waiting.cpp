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

} // namespace testsupport
