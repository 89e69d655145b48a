#pragma once
// The one bootstrap of the program's windows: the widget application, made
// when there is none (a test, a library used without its program), with the
// program's style.

namespace forms {

// Makes the application when there is none and gives it the program's
// style; without a display it draws offscreen.
void ensureApplication();

} // namespace forms
