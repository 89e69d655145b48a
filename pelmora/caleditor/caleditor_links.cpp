/*
 * Keeps the one main window pointer without owning it; the first set call registers its clearing
 * on reset.
 */
#include "pelmora/caleditor/caleditor_links.h"

#include "pelmora/foundation/program_state.h"

namespace MobileEntryLinks {
namespace {
MainWindow* g_main = nullptr;
}

void setMainWindow(MainWindow* link)
{
    static const ClearOnReset clear([] { g_main = nullptr; });
    g_main = link;
}

MainWindow* mainWindow()
{
    return g_main;
}

} // namespace MobileEntryLinks
