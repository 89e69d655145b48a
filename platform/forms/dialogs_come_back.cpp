/*
 * Installs one event filter on the application object, which sees the window state changes of
 * every dialog, and restores a minimised one from a zero timer rather than inside the event.
 */
#include "platform/forms/dialogs_come_back.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace forms {

namespace {

class DialogsComeBack : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::WindowStateChange)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        // A dialog that offers a minimise button itself stays minimised.
        if (!dialog || !dialog->isWindow() || !dialog->isMinimized() ||
            (dialog->windowFlags() & Qt::WindowMinimizeButtonHint))
            return false;
        // After the toolkit has taken the new state in.
        QTimer::singleShot(0, dialog, [shown = QPointer<QDialog>(dialog)] {
            // By now the dialog may be deleted, hidden or already restored.
            if (!shown || !shown->isVisible() || !shown->isMinimized())
                return;
            shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
            shown->show();
            shown->raise();
            shown->activateWindow();
        });
        return false;
    }
};

} // namespace

void bringBackMinimisedDialogs()
{
    static QPointer<QObject> watcher;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || watcher)
        return;
    // The application owns the watcher, so the pointer clears with it and a later application gets
    // a new one.
    watcher = new DialogsComeBack(app);
    app->installEventFilter(watcher);
}

} // namespace forms
