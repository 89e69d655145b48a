#pragma once
// The one bootstrap of the program's windows: the widget application, made
// when there is none (a test, a library used without its program), with the
// program's style; and the error output kept for the program's own words.

namespace forms {

// Makes the application when there is none and gives it the program's
// style; without a display it draws offscreen.
void ensureApplication();

// Keeps the window toolkit's own notes (a platform without some window
// call, a missing runtime folder) out of the error output, which then
// carries the program's own messages and the toolkit's errors. Every
// program calls it first thing, before its application is made; the
// program's own warnings use a logging category of their own.
void keepToolkitNotesOut();

} // namespace forms
