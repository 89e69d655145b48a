#pragma once
// The message-box service shown to a person: a real Qt message box with the
// buttons, icon and answer codes of the box's style. The program installs it at start
// (msgbox::setPresenter); tests keep their scripted responder.

#include "platform/msgbox/msgbox.h"

#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QMessageBox;

namespace forms {

// The box a request is shown as, with each button and its answer; made,
// not shown.
struct MessageBox {
    std::unique_ptr<QMessageBox> box;
    std::vector<std::pair<QAbstractButton*, int>> buttons;
};
MessageBox makeMessageBox(const msgbox::Request& request);

class QtMessageBoxPresenter : public msgbox::Presenter {
public:
    int present(const msgbox::Request& request) override;
};

} // namespace forms
