#include "platform/forms/msgbox_presenter.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace forms {
namespace {

QString buttonText(int answer)
{
    switch (answer) {
    case msgbox::vbOK: return QStringLiteral("OK");
    case msgbox::vbCancel: return QStringLiteral("Cancel");
    case msgbox::vbAbort: return QStringLiteral("&Abort");
    case msgbox::vbRetry: return QStringLiteral("&Retry");
    case msgbox::vbIgnore: return QStringLiteral("&Ignore");
    case msgbox::vbYes: return QStringLiteral("&Yes");
    case msgbox::vbNo: return QStringLiteral("&No");
    default: return QString::number(answer);
    }
}

QMessageBox::Icon qtIcon(int icon)
{
    switch (icon) {
    case msgbox::vbCritical: return QMessageBox::Critical;
    case msgbox::vbQuestion: return QMessageBox::Question;
    case msgbox::vbExclamation: return QMessageBox::Warning;
    case msgbox::vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBox makeMessageBox(const msgbox::Request& request)
{
    ensureApplication();
    MessageBox made;
    made.box = std::make_unique<QMessageBox>(qtIcon(request.icon()), request.title, request.prompt,
                                             QMessageBox::NoButton, QApplication::activeWindow());
    QMessageBox& box = *made.box;
    const auto answers = request.answers();
    auto& buttons = made.buttons;
    for (int a : answers) {
        auto* b = box.addButton(buttonText(a), QMessageBox::ActionRole);
        buttons.emplace_back(b, a);
        if (a == request.defaultAnswer())
            box.setDefaultButton(static_cast<QPushButton*>(b));
    }
    // Esc answers Cancel when the box offers it, else the only button.
    for (auto& [b, a] : buttons)
        if (a == msgbox::vbCancel || (answers.size() == 1))
            box.setEscapeButton(b);
    return made;
}

int QtMessageBoxPresenter::present(const msgbox::Request& request)
{
    MessageBox made = makeMessageBox(request);
    QMessageBox& box = *made.box;
    const auto& buttons = made.buttons;
    const auto answers = request.answers();
    box.exec();
    for (auto& [b, a] : buttons)
        if (box.clickedButton() == b)
            return a;
    return request.answers().size() == 1 ? answers.front() : msgbox::vbCancel;
}

} // namespace forms
