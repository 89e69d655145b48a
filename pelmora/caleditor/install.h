#pragma once
// Start-up installs the calendar entry editor as the main window's new and
// open entry commands: the installed main operations stay in force for every
// other command.

namespace MobileEntry_Install {
// In the calendar view the new command opens the editor on a new working
// row with the lowest free phone index, the open command on a copy of the
// grid's current row; the working table is emptied when the editor closes.
void installCalendarEditor();
} // namespace MobileEntry_Install

namespace MobileEntry_Install {
// The editor's own bar picture ("serie"), unless one is there already.
void installPictures();
} // namespace MobileEntry_Install
