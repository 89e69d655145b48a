#pragma once
// Mobile: the phone panels of the main window's status bar.

#include <cstdint>

namespace Mobile {

// Shows the phone, its connection and the places of the view (0 calendar,
// any other value contacts) in the status bar, then lets the main window
// recompute its menus. Nothing happens in a silent run.
void SetStatusBarMobile(int16_t view);

// What the last phone call found: a phone that answered is shown connected
// with its tools on again, one that failed as offline with them off. Only a
// change of state touches the variables, the tools and the status bar.
void SetPhoneConnected(bool connected);

// The auto-sync tool of both bands.
void SetAutoSyncTools(bool enabled);

// The tool that clears the phone's calendar.
void SetClearMobileCalTool(bool enabled);

} // namespace Mobile
