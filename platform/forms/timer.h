#pragma once
// The timer control on the program's clock: with manual time (tests) it
// fires when the clock is advanced, otherwise on a real Qt timer. Changing
// Interval or Enabled restarts the count; Interval 0 stops it.

#include "platform/forms/form.h"

class QTimer;

namespace forms {

class Timer : public Control {
public:
    using Control::Control;
    ~Timer() override;
    int Interval();
    void setInterval(int ms);
    bool Enabled();
    void setEnabled(bool on);

    std::function<void()> Tick; // the control's Timer event

protected:
    QWidget* create(QWidget* parent) override;
    void release() override;

private:
    void restart();
    void stop();
    void fire();
    void onClock();

    int m_interval = 0;
    bool m_enabled = true;
    int m_subscription = 0;
    qint64 m_due = 0;
    QTimer* m_qtimer = nullptr;
};

} // namespace forms
