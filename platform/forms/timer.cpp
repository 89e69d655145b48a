/*
 * Runs Tick periodically from one of two sources: a platform::Clock subscription while that clock
 * is manual, a QTimer otherwise. Both end in fire(), which checks the state again before it calls
 * Tick. setInterval() and setEnabled() go through restart(), which first stops whatever is
 * running, so the two sources are not active together.
 */
#include "platform/forms/timer.h"

#include "platform/system/clock.h"

#include <QTimer>

namespace forms {

Timer::~Timer()
{
    stop();
}

QWidget* Timer::create(QWidget* parent)
{
    m_interval = 0;
    m_enabled = true;
    auto* w = new QWidget(parent);
    w->setFixedSize(0, 0);
    w->hide();
    m_qtimer = new QTimer(w);
    QObject::connect(m_qtimer, &QTimer::timeout, w, [this] { fire(); });
    return w;
}

void Timer::release()
{
    stop();
    m_qtimer = nullptr;
}

int Timer::Interval()
{
    widget();
    return m_interval;
}

void Timer::setInterval(int ms)
{
    widget();
    m_interval = std::max(0, ms);
    restart();
}

bool Timer::Enabled()
{
    widget();
    return m_enabled;
}

void Timer::setEnabled(bool on)
{
    widget();
    m_enabled = on;
    restart();
}

void Timer::stop()
{
    if (m_subscription) {
        platform::Clock::unsubscribe(m_subscription);
        m_subscription = 0;
    }
    if (m_qtimer)
        m_qtimer->stop();
}

void Timer::restart()
{
    stop();
    if (!existing() || !m_enabled || m_interval <= 0)
        return;
    if (platform::Clock::isManual()) {
        m_due = platform::Clock::monotonicMs() + m_interval;
        m_subscription = platform::Clock::subscribe([this] { onClock(); });
    } else if (m_qtimer) {
        m_qtimer->start(m_interval);
    }
}

void Timer::onClock()
{
    // One tick per whole interval that passed; a handler may stop or
    // restart the timer, or unload its window.
    while (m_subscription && existing() && m_interval > 0 && platform::Clock::monotonicMs() >= m_due) {
        // The due time moves on before the handler runs, so a restart() inside Tick keeps the
        // m_due it sets. With interval 100 and 100 due, a jump to 250 ticks twice and leaves 300
        // due.
        m_due += m_interval;
        fire();
    }
}

void Timer::fire()
{
    if (existing() && m_enabled && m_interval > 0 && Tick)
        Tick();
}

} // namespace forms
