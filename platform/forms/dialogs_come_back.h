#pragma once
// The toolkit's own dialogs (message boxes, file and print dialogs) offer no
// minimise button, but some window managers draw one on every window. A
// dialog minimised all the same comes back at once: while it waits for its
// answer, nothing else would bring it back where no task bar lists it.

namespace forms {

// Watches every dialog of the application from now on; once per
// application, nothing without one.
void bringBackMinimisedDialogs();

} // namespace forms
