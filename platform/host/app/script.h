#pragma once
// A script that drives the host as a person would, one command a line:
//   phone DIR      choose another phone image
//   nophone        no phone connected
//   answer N       the next box is answered N (6 Yes, 7 No, 1 OK)
//   close          close the window (the plug-ins are asked first)
//   grab FILE      save a picture of the window
//   wait MS        let the program run for a while
//   print TEXT     print TEXT on the standard output
// Lines starting with "#" and empty lines are skipped; an unknown command
// is printed and skipped.

#include "platform/host/app/boxes.h"
#include "platform/host/app/hostwindow.h"

#include <QStringList>

namespace hostapp {

class Script {
public:
    Script(HostWindow& window, ScriptBoxes& boxes, QStringList lines);
    // Runs the commands one after another from the event loop.
    void start();

private:
    void step();

    HostWindow& m_window;
    ScriptBoxes& m_boxes;
    QStringList m_lines;
    int m_next = 0;
};

} // namespace hostapp
