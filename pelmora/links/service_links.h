#pragma once
// The links between the lower areas that other areas serve without a window
// or the Outlook store: the phone deletion and the sync engine for the
// pending lists, the progress window for the phone reads, and the font and
// help file of the window helpers. The program start installs them once;
// prog().reset() clears them with every other link.

namespace Links {

void installServiceLinks();

} // namespace Links
