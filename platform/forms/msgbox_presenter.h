#pragma once
// The message-box service shown to a person: a real Qt message box with the
// original's buttons, icons and answers. The program installs it at start
// (msgbox::setPresenter); tests keep their scripted responder.

#include "platform/msgbox/msgbox.h"

namespace forms {

class QtMessageBoxPresenter : public msgbox::Presenter {
public:
    int present(const msgbox::Request& request) override;
};

} // namespace forms
