#pragma once
// A script that drives the host as a person would, one command a line:
//   phone DIR      choose another phone image
//   nophone        no phone connected
//   answer N       the next box is answered N (6 Yes, 7 No, 1 OK)
//   close          close the window (the plug-ins are asked first)
//   grab FILE      save a picture of the window
//   wait MS        let the program run for a while
//   print TEXT     print TEXT on the standard output
// and the mouse and keys of a person (scriptinput.h), each through the
// window system to the window shown there:
//   click ID[:N] [X Y]       a click on a control (its middle, or X Y in it)
//   drag ID[:N] X1 Y1 X2 Y2  the left button pressed, moved and released
//   slide ID[:N] VALUE       a slider's handle dragged to a value
//   row ID[:N] R             a click on row R (from 0) of a list
//   tab [ID[:N]] I           a click on tab I (from 0) of the host or a control
//   type TEXT                the characters typed into the front window
//   key NAME                 Return, Escape, Tab, Space, Up, Down, Left, Right
//   state ID[:N]             print what the control shows: "state ID: enabled
//                            checked value=3 range=0..5 rows=42 selected=4 ..."
// Lines starting with "#" and empty lines are skipped; an unknown command
// or one that cannot be done is printed and skipped. A command that opens
// a modal dialog does not hold up the next ones: they go to the dialog.

#include "host/app/boxes.h"
#include "host/app/hostwindow.h"

#include <QStringList>

namespace hostapp {

class Script {
public:
    Script(HostWindow& window, ScriptBoxes& boxes, QStringList lines);
    // Runs the commands one after another from the event loop.
    void start();
    // Further commands, run after those before (a script read as it comes).
    void append(const QStringList& lines);

private:
    void step();
    void schedule(int delay);
    void run(const QString& line, const QString& command, const QString& argument);

    HostWindow& m_window;
    ScriptBoxes& m_boxes;
    QStringList m_lines;
    int m_next = 0;
    bool m_scheduled = false;
    // A command is running, in the event loop of that level.
    bool m_running = false;
    int m_runningLevel = 0;
};

} // namespace hostapp
