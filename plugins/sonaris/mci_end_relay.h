#pragma once
// The end of a play on the PC, as the player's notice reaches a window: the
// player notifies this object, which runs the window's handler. Notices
// still queued when it goes are dropped with it.

#include "platform/mci/mci.h"

#include <QObject>

#include <functional>

class MciEndRelay : public QObject {
public:
    explicit MciEndRelay(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)) {}
    bool event(QEvent* e) override
    {
        if (e->type() != mci::NotifyEvent::eventType())
            return QObject::event(e);
        m_onEnd();
        return true;
    }

private:
    std::function<void()> m_onEnd;
};
