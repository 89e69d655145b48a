#include "platform/forms/msgbox_presenter.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace forms {
namespace {

// Room in pixels a title bar gives beside the title: the window's icon and
// up to four buttons, with their gaps.
constexpr int kTitleBarExtras = 140;

// A button's text: the toolkit's name of its standard button in the
// language of its translations (the program's language, where they are
// installed), else the English text with its access key.
QString buttonText(int answer)
{
    struct Name {
        int answer;
        const char* toolkit; // the toolkit's own source text
        const char* english;
    };
    static constexpr Name names[] = {
        {msgbox::vbOK, "OK", "OK"},           {msgbox::vbCancel, "Cancel", "Cancel"},
        {msgbox::vbAbort, "Abort", "&Abort"}, {msgbox::vbRetry, "Retry", "&Retry"},
        {msgbox::vbIgnore, "Ignore", "&Ignore"}, {msgbox::vbYes, "&Yes", "&Yes"},
        {msgbox::vbNo, "&No", "&No"},
    };
    for (const Name& name : names) {
        if (name.answer != answer)
            continue;
        const QString translated = QCoreApplication::translate("QPlatformTheme", name.toolkit);
        return translated == QLatin1String(name.toolkit) ? QString::fromLatin1(name.english) : translated;
    }
    return QString::number(answer);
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
    // Wide enough for its title, which the window manager writes in bold
    // between the window's icon and its buttons: a short question under a
    // long title must not cut the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int width = QFontMetrics(bold).horizontalAdvance(request.title) + kTitleBarExtras;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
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
