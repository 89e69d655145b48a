/*
 * Gives wall-clock and monotonic time from the system, or from values that move only through
 * advance once setManual was called. Both modes share one static state, and observers are told by
 * advance alone, so they hear nothing while the system clock is in use.
 */
#include "platform/system/clock.h"

#include <QElapsedTimer>

#include <map>

namespace platform {
namespace {

struct ClockState {
    bool manual = false;
    QDateTime manualNow;
    qint64 manualMono = 0;
    QElapsedTimer elapsed;
    std::map<int, Clock::Observer> observers;
    int nextId = 1;
    ClockState() { elapsed.start(); }
};

ClockState& st()
{
    static ClockState s;
    return s;
}

} // namespace

QDateTime Clock::now()
{
    if (st().manual)
        return st().manualNow;
    return QDateTime::currentDateTime();
}

qint64 Clock::monotonicMs()
{
    return st().manual ? st().manualMono : st().elapsed.elapsed();
}

void Clock::setManual(const QDateTime& start)
{
    st().manual = true;
    // The monotonic count is not reset: after advance(500), a new setManual still leaves
    // monotonicMs at 500.
    st().manualNow = start;
}

void Clock::setSystem()
{
    st().manual = false;
}

bool Clock::isManual()
{
    return st().manual;
}

void Clock::advance(qint64 ms)
{
    if (!st().manual)
        return;
    st().manualNow = st().manualNow.addMSecs(ms);
    st().manualMono += ms;
    // Copy: an observer may subscribe or unsubscribe while being told.
    const auto observers = st().observers;
    // Both times have already moved, so an observer reads the new ones. One unsubscribed during
    // the round is skipped; one added waits for the next advance.
    for (const auto& [id, fn] : observers)
        if (st().observers.count(id))
            fn();
}

int Clock::subscribe(Observer observer)
{
    const int id = st().nextId++;
    st().observers.emplace(id, std::move(observer));
    return id;
}

void Clock::unsubscribe(int id)
{
    st().observers.erase(id);
}

} // namespace platform
