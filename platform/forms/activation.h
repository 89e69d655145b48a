#pragma once
// Bringing a window of another running instance to the front: the first
// instance's window answers activation requests under its title; a second
// instance asks it by that title. The request travels on the instances'
// link channel under a topic of its own, beside the program's own topics.

#include "platform/dde/dde.h"

#include <QString>

namespace forms {

class Form;

// Listens for activation requests addressed to `title` and brings `form`
// to the front (restored when minimised, raised, made active).
class ActivationTarget {
public:
    explicit ActivationTarget(Form& form);
    bool listen(const QString& title);
    void close();
    bool isListening() const { return m_source.isListening(); }

private:
    Form& m_form;
    dde::Source m_source;
};

// Asks the window listening under `title` to come to the front; false when
// no window answers (nothing listens, or it is busy past the wait).
bool AppActivate(const QString& title, int timeoutMs = 2000);

} // namespace forms
