#pragma once
// The main window's links: it serves the phone writers, the phone reads,
// Outlook access, the small windows, the options dialog, the automatic sync
// and the calendar entry editor, and the commands of its bar run the phone
// reads and deletions, the Outlook reads, the save, search, sort, about box,
// options dialog and log windows. The start-up installs them once the main
// window exists; prog().reset() clears them with every other link.

#include <functional>

class Main_Form;
namespace adodb {
class Recordset;
}

namespace WindowLinks {

void install(Main_Form& main);

// Main_Form.EntryDelete of a calendar row (table, silent, refetch), which
// the grid editing provides. Until it is set the phone reads' silent
// deletions report failure (nothing is deleted). Cleared by prog().reset().
using CalendarEntryDelete = std::function<bool(adodb::Recordset& table, bool silent, bool refetch)>;
void setCalendarEntryDelete(CalendarEntryDelete entryDelete);

} // namespace WindowLinks
