#pragma once
// The screen, the application object, DoEvents and the twips scale.

#include "platform/forms/application.h"

#include <QString>
#include <QStringList>

namespace forms {

inline constexpr int TwipsPerPixel = 15;
inline int toPixels(int twips) { return (twips + (twips >= 0 ? 7 : -7)) / TwipsPerPixel; }
inline int toTwips(int pixels) { return pixels * TwipsPerPixel; }

// Let every pending window event run.
void DoEvents();
// DoEvents for a loop that calls it once per step of a long run: events
// posted by the program run at every call, the window system's (input,
// timers, painting) at most every `everyMs` milliseconds, so that a window
// stays responsive without a look at the window system per step.
void DoEventsEvery(int everyMs);

namespace Screen {
int Width();
int Height();
// The part of the screen that windows may take (without panels and docks),
// in twips.
int AvailableLeft();
int AvailableTop();
int AvailableWidth();
int AvailableHeight();
int TwipsPerPixelX();
int TwipsPerPixelY();
// Whether the program's windows reach a screen a user looks at: false on
// the platforms that draw nowhere (offscreen, minimal), as a run without a
// display has.
bool ShowsWindows();
// The program-wide mouse pointer (0 default, 11 hourglass, 99 custom).
int MousePointer();
void setMousePointer(int pointer);
} // namespace Screen

struct AppObject {
    QString Title;
    QString Path;
    QString EXEName;
    bool PrevInstance = false;
    // The suite's version (the build's project version).
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
    int OleServerBusyTimeout = 10000;
    int OleRequestPendingTimeout = 5000;
    bool OleServerBusyRaiseError = false;
    // The command line after the program's name, as one text.
    QString Command;
};

// The one App object; filled from the running program on first use.
AppObject& App();
// Take the command line (argv without the program's name).
void setCommandLine(const QStringList& arguments);

} // namespace forms
