// The areas whose installers the start-up runs after its own links, and the
// hooks they set. Each area adds its installer and its hooks here.

#include "pelmora/app/product_links.h"

#include "pelmora/app/silent_sync.h"
#include "pelmora/windowlinks/autosync_operations.h"
#include "pelmora/autosync/autosync_run.h"
#include "pelmora/autosync/autosync_window.h"
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/caleditor/install.h"
#include "pelmora/cardeditor/install_contact_editor.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/windowlinks/window_links.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace Main_Modul {

namespace {

// The main window's own links and commands come first: the editors and the
// automatic sync wrap the commands they carry out around them.
void installWindowLinks(Main_Form& main)
{
    WindowLinks::install(main);
}

void installEditors(Main_Form&)
{
    MobileEntry_Install::installCalendarEditor();
    CardEditor::installContactEditor();
}

// The end of the program once its main window has unloaded: the program's
// event loop ends when the command returns to it (without a running loop, as
// in a start that never reached it, there is nothing to end).
class ProgramEnd final : public ForwardingOperations {
public:
    explicit ProgramEnd(MainOperations& next) : ForwardingOperations(next) {}
    void EndProgram() override
    {
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::quit();
    }
};

void installProgramEnd(Main_Form&)
{
    static std::unique_ptr<ProgramEnd> end;
    static const ClearOnReset clear([] { end.reset(); });
    end = std::make_unique<ProgramEnd>(mainOperations());
    setMainOperations(end.get());
}

void installAutoSync(Main_Form&)
{
    AutoSync::installOperations();
    setSilentSyncRuns({AutoSync::SilendAutoSyncBoth, AutoSync::SilentAutoSyncvCal, AutoSync::SilentAutoSyncvCard});
}

template <void (*Run)()>
bool isRun(const std::function<void()>& run)
{
    const auto* target = run.template target<void (*)()>();
    return target && *target == Run;
}

} // namespace

const std::vector<AreaInstaller>& areaInstallers()
{
    static const std::vector<AreaInstaller> installers{installWindowLinks, installProgramEnd, installEditors,
                                                       installAutoSync};
    return installers;
}

const std::vector<ProductHook>& areaHooks()
{
    static const std::vector<ProductHook> hooks{
        {"transfer windows", [] { return Mobile::transferWindows() != nullptr; }},
        {"read window", [] { return Mobile::readWindow() != nullptr; }},
        {"Outlook window link", [] { return MOSOutlook::windowLink() != nullptr; }},
        {"options main link", [] { return prog().OptionsMain != nullptr; }},
        {"auto-sync run window", [] { return AutoSync::runWindow() != nullptr; }},
        {"calendar editor's main window", [] { return MobileEntryLinks::mainWindow() != nullptr; }},
        {"main operations forwarded", [] { return dynamic_cast<ForwardingOperations*>(&mainOperations()) != nullptr; }},
        {"silent sync runs",
         [] {
             const SilentSyncRuns& runs = silentSyncRuns();
             return isRun<AutoSync::SilendAutoSyncBoth>(runs.Both) && isRun<AutoSync::SilentAutoSyncvCal>(runs.VCal) &&
                    isRun<AutoSync::SilentAutoSyncvCard>(runs.VCard);
         }},
    };
    return hooks;
}

} // namespace Main_Modul
