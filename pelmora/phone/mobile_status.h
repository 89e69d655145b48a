#pragma once
// Mobile: the phone panels of the main window's status bar.

#include <cstdint>

namespace Mobile {

// Shows the phone, its connection and the places of the view (0 calendar,
// any other value contacts) in the status bar, then lets the main window
// recompute its menus. Nothing happens in a silent run.
void SetStatusBarMobile(int16_t view);

} // namespace Mobile
