// The main window's commands with the automatic sync carried out here; every
// other command goes on to the operations installed before.

#include "pelmora/windowlinks/autosync_operations.h"

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"

#include <QString>

#include <memory>

namespace AutoSync {

namespace {

class Operations final : public ForwardingOperations {
public:
    explicit Operations(MainOperations& next) : ForwardingOperations(next) {}

    void SyncMain() override { AutoSync::SyncMain(); }
};

std::unique_ptr<Operations> g_operations;

} // namespace

void installOperations()
{
    static const ClearOnReset clear([] { g_operations.reset(); });
    MainOperations& before = mainOperations();
    if (&before == g_operations.get())
        return;
    g_operations = std::make_unique<Operations>(before);
    setMainOperations(g_operations.get());
}

} // namespace AutoSync
