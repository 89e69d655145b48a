#pragma once
// Who answers the host's message boxes when a script drives it (a person
// gets the forms layer's real boxes).

#include "platform/msgbox/msgbox.h"

#include <deque>

namespace hostapp {

// Prints "box: [title] prompt" (line feeds as "\n") and the answer on the
// standard output; answers from the queue, else with the default button.
class ScriptBoxes : public msgbox::Presenter {
public:
    int present(const msgbox::Request& request) override;
    std::deque<int> answers;
};

} // namespace hostapp
