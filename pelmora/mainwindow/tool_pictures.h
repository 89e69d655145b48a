#pragma once
// The pictures of the main window's tools, menus, status bar and window
// icon, drawn by the program itself in one style (a dark outline, a blue
// body and an orange accent on a 16-unit grid) and registered under their
// resource names.

namespace ToolPictures {

// Registers every picture that is not registered yet.
void install();

} // namespace ToolPictures
