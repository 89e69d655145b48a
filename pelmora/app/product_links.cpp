/*
 * Builds adapters around one Main_Form and gives other modules raw pointers to them, while
 * function statics here keep ownership. The log form and message-box title are linked first, then
 * the grid views, small windows and settings. The area installers follow, and last the flag that
 * productHooks reports is set. Registering the phone server and the store is a separate call,
 * which installing the links does not make. The hook list only observes this state: a check reads
 * the current value when its isSet is called.
 */
#include "pelmora/app/product_links.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/links/service_links.h"
#include "pelmora/logwindows/log_form.h"
#include "pelmora/mainwindow/gridtableviews.h"
#include "pelmora/app/start_picture.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_window_settings.h"
#include "pelmora/mainwindow/tool_pictures.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "pelmora/smallwindows/main_window_link.h"
#include "platform/com/object.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"
#include "platform/outlook/outlook.h"
#include "platform/rlx/rlx.h"

#include <QDir>

#include <memory>

namespace Main_Modul {

namespace {

// The main window as the small windows see it.
class SmallWindowsMain : public SmallWindows::MainWindowLink {
public:
    explicit SmallWindowsMain(Main_Form& main) : m_main(main) {}
    forms::Form& mainForm() override { return m_main; }
    QPixmap mainIcon() override
    {
        return forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon);
    }
    // Both grids are returned by reference, so callers work on the main window's own grids and not
    // on copies.
    forms::Grid& GridEXCal() override { return m_main.GridEXCal; }
    forms::Grid& GridEXCard() override { return m_main.GridEXCard; }

private:
    // Held by reference, so the form must outlive this adapter, which a static in
    // installProductLinks keeps until the next install.
    Main_Form& m_main;
};

// Set as the last step of installProductLinks, and cleared on a program reset.
bool g_installed = false;

} // namespace

void registerServers(const QString& home)
{
    rlx::registerServer(rlx::imageDirIn(home));
    outlook::registerOutlook(QDir(home).filePath(QStringLiteral("pim.sqlite")));
}

void installProductLinks(Main_Form& main)
{
    // A function static, so the reset action is registered once however often the links are
    // installed.
    static const ClearOnReset clear([] {
        g_installed = false;
        msgbox::setProgramTitle(nullptr);
    });
    ErrorsCode::installErrorRoutine(true);
    // A box given no title carries the program's title.
    msgbox::setProgramTitle([] { return prog().AppTitle; });
    // The windows' pictures stand ready before the first window loads.
    ToolPictures::install();
    // Safe to repeat on a second install, since it returns at once when the picture's name is
    // already registered.
    installStartPicture();
    log_Form& log = log_Form::instance();
    logModul::setLogViews(&log);
    // The grids' pending-edit log is kept and cleared by the grid editing.
    static std::unique_ptr<PLMADODB::GridTableViews> views;
    // The static owns the views and the grid module gets only a pointer. A second install destroys
    // the earlier object here, so setTableViews must follow each replacement.
    views = std::make_unique<PLMADODB::GridTableViews>(main.GridEXCal, main.GridEXCard, log.logAuflistung,
                                                       log.logContact, log.GridEXPLMFehler, [] {});
    PLMADODB::setTableViews(views.get());
    Links::installServiceLinks();
    static std::unique_ptr<SmallWindowsMain> small;
    small = std::make_unique<SmallWindowsMain>(main);
    SmallWindows::setMainWindowLink(small.get());
    // The settings size a first start's window from the screen and the grids.
    static std::unique_ptr<MainWindowSettings> settings;
    settings = std::make_unique<MainWindowSettings>(main);
    Registry_funktions::setSettingsWindow(settings.get());
    // The areas come after the links above, so an installer can already use the log, grid and
    // settings views. The order of the list is the order of the calls.
    for (AreaInstaller install : areaInstallers())
        install(main);
    // Not reached when an installer throws.
    g_installed = true;
}

std::vector<ProductHook> productHooks()
{
    // The checks capture nothing, as isSet is a plain function pointer. "PIM in use" needs both an
    // application object and a nonzero OutlookAvailable, so it reads as unset while NOORG has that
    // flag at 0.
    std::vector<ProductHook> hooks{
        {"product links installed", [] { return g_installed; }},
        {"phone server registered", [] { return com::IsClassRegistered(rlx::CLSID_ATCPhone); }},
        {"PIM store registered", [] { return com::IsClassRegistered(outlook::CLSID_Application); }},
        {"message-box presenter", [] { return msgbox::presenter() != nullptr; }},
        {"message-box title", [] { return msgbox::hasProgramTitle(); }},
        {"phone-command object", [] { return prog().ATCObject != nullptr; }},
        {"phone paths", [] { return !prog().MobilePaths.RootFolder.isEmpty(); }},
        {"log views", [] { return logModul::logViews() != nullptr; }},
        {"grid views", [] { return PLMADODB::tableViews() != nullptr; }},
        {"phone window link", [] { return Mobile::phoneWindowLink() != nullptr; }},
        {"sync views", [] { return prog().SyncViews != nullptr; }},
        {"contact pair writers", MOSOutlook::contactPairWritersInstalled},
        {"options font", [] { return prog().OptionsFont != nullptr; }},
        {"settings window", [] { return Registry_funktions::settingsWindow() != nullptr; }},
        {"phone deleter", [] { return Mobile::phoneDeleter() != nullptr; }},
        {"sync engine", [] { return Mobile::syncEngine() != nullptr; }},
        {"progress window", [] { return Mobile::progressWindow() != nullptr; }},
        {"PIM in use", [] { return prog().OutlookApp != nullptr && prog().OutlookAvailable != 0; }},
        {"contact folder", [] { return prog().OLContactFolder != nullptr; }},
    };
    // Appended at the end, so the start-up's own hooks stay in front; a name that occurs twice is
    // listed twice.
    for (const ProductHook& hook : areaHooks())
        hooks.push_back(hook);
    return hooks;
}

} // namespace Main_Modul
