#pragma once
// The one clock of the program. In normal runs it reads the system time;
// tests switch it to manual time, which stands still until advance() moves
// it. Timers (the forms layer's) subscribe to be told when time moved.

#include <QDateTime>

#include <functional>

namespace platform {

class Clock {
public:
    // Local wall-clock time (no time zone is ever shown or stored).
    static QDateTime now();
    // Milliseconds on a monotonic scale; manual time moves it by advance().
    static qint64 monotonicMs();

    static void setManual(const QDateTime& start);
    static void setSystem();
    static bool isManual();
    // Manual mode: move time on and tell the subscribers.
    static void advance(qint64 ms);

    using Observer = std::function<void()>;
    static int subscribe(Observer observer);
    static void unsubscribe(int id);
};

} // namespace platform
