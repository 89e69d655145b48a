#pragma once
// The mouse and keys of a script: each goes through the window system to the
// window shown at that place, as a person's click or key does. A control is
// named by its dialog id, optionally ":N" for the N-th shown control of that
// id (from 1), and is looked for in the shown modal dialog, else in the
// plug-in page of the host's current tab. Points are pixels from the
// control's top left corner.

#include <QString>
#include <QStringList>

class QTabBar;
class QWidget;

namespace host {
class Window;
}

namespace hostapp {

// What a command acts on: the page of the current tab and the host's tabs.
struct ScriptScene {
    host::Window* page = nullptr;
    QTabBar* hostTabs = nullptr;
};

// Runs one input command (click, drag, slide, row, tab, type, key) or
// prints a control's state (state) with its words; an empty text when it
// was done, else why not.
QString runInputCommand(const QString& command, const QStringList& words, const ScriptScene& scene);
bool isInputCommand(const QString& command);

// The window a picture shows: the modal dialog when one is shown.
QWidget* shownWindow(QWidget* main);

} // namespace hostapp
