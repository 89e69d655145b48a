#pragma once
// A window without a minimise button of its own (a dialog of the program,
// the toolkit's message boxes, file and print dialogs) that a window manager
// minimises all the same (some draw the button on every window, and take
// the windows it stands over along) comes back at once: while it waits for
// its answer, nothing else would bring it back where no task bar lists it.

namespace forms {

// Watches every window of the application from now on; once per
// application, nothing without one.
void bringBackMinimisedWindows();

} // namespace forms
