#include "pelmora/windowlinks/window_links.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/windowlinks/main_commands.h"
#include "pelmora/windowlinks/window_adapters.h"

#include <memory>

namespace WindowLinks {

void install(Main_Form& main)
{
    static std::unique_ptr<MainWindowAdapters> adapters;
    static std::unique_ptr<MainCommands> commands;
    if (!adapters)
        adapters = std::make_unique<MainWindowAdapters>(main);
    if (!commands)
        commands = std::make_unique<MainCommands>(main);
    Mobile::setTransferWindows(adapters.get());
    Mobile::setReadWindow(adapters.get());
    MOSOutlook::setWindowLink(adapters.get());
    SmallWindows::setMainWindowLink(adapters.get());
    prog().OptionsMain = adapters.get();
    AutoSync::setRunWindow(adapters.get());
    MobileEntryLinks::setMainWindow(adapters.get());
    // The commands not carried out here go to the operations installed
    // before, unless those are these again.
    MainOperations& before = mainOperations();
    if (&before != commands.get())
        commands->setNext(before);
    setMainOperations(commands.get());
    // The phone reads' silent deletions go through the main window's own.
    MainCommands* own = commands.get();
    setCalendarEntryDelete([own](adodb::Recordset& table, bool silent, bool refetch) {
        return own->EntryDelete(table, 1, silent ? -1 : 0, refetch ? -1 : 0);
    });
}

} // namespace WindowLinks
