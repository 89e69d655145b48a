/*
 * Answers and sends requests to bring a window to the front, both over a link named by the
 * window's title and a shared topic.
 */
#include "platform/forms/activation.h"

#include "platform/forms/form.h"

#include <QWidget>

namespace forms {

namespace {

const QString kTopic = QStringLiteral("AppActivate");
const QString kCommand = QStringLiteral("ACTIVATE");

} // namespace

ActivationTarget::ActivationTarget(Form& form) : m_form(form)
{
    m_source.LinkExecute = [this](const QString& command, int16_t& cancel) {
        // Returning early leaves cancel as the caller set it; only a request that is carried out
        // clears it.
        if (command != kCommand || !m_form.isLoaded())
            return;
        cancel = 0;
        QWidget* w = m_form.window();
        // Only the minimised bit is removed, so a maximised window comes back maximised.
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
        w->activateWindow();
    };
}

bool ActivationTarget::listen(const QString& title)
{
    return m_source.listen(title, kTopic);
}

void ActivationTarget::close()
{
    m_source.close();
}

bool AppActivate(const QString& title, int timeoutMs)
{
    return dde::execute(title + QLatin1Char('|') + kTopic, kCommand, timeoutMs) == dde::ExecuteResult::Accepted;
}

} // namespace forms
