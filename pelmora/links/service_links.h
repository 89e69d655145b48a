#pragma once
// The links between the areas below the windows: the phone deletion and the
// sync engine for the pending lists, the progress window for the phone
// reads, the font and help file of the window helpers, the Outlook side of
// the pending lists, the phone reads, the contact pair merge and the options
// dialog, and the dialog's removal choices and fonts. The program start
// installs them once; prog().reset() clears them with every other link.

namespace Links {

void installServiceLinks();

} // namespace Links
