// The program entry and the ordered initialisation.

#include "pelmora/app/main_modul_p.h"

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/foundation/allgemein_forms.h"
#include "pelmora/foundation/allgemein_language.h"
#include "pelmora/foundation/allgemein_trace.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions_locale.h"
#include "pelmora/foundation/registry_funktions_settings.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/phone/atc.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/smallwindows/frmsplash.h"
#include "pelmora/startup/status_anzeige.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "platform/forms/loaded_forms.h"
#include "platform/locale/localeinfo.h"
#include "platform/system/paths.h"
#include "platform/forms/screen.h"
#include "platform/oledate/oledate.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace Main_Modul {

ExitStatus& runStatus()
{
    static ExitStatus status = Ok;
    return status;
}

bool& handedOver()
{
    static bool handed = false;
    return handed;
}

CalendarFolderTest& calendarFolderTest()
{
    static CalendarFolderTest test;
    return test;
}

void unloadAllWindows()
{
    if (Main_Form::exists()) {
        Main_Form::instance().Unload(forms::vbFormCode);
        return;
    }
    for (const QString& name : forms::loaded::names()) {
        if (const void* f = forms::loaded::find(name))
            const_cast<forms::Form*>(static_cast<const forms::Form*>(f))->Unload(forms::vbFormCode);
    }
}

namespace {

bool silent()
{
    return prog().GlobalCommandSilent != 0;
}

// Between the steps of a silent start: the user may have cancelled.
bool stillWanted()
{
    return !silent() || Status_Anzeige::instance().GetState() != 0;
}

// Failure of the start: the log when the tables exist, then every window.
void endFailedStart()
{
    auto& p = prog();
    p.GlobalCanBeUnload = -1;
    if (p.ADOAvailable != 0)
        logModul::logWriteFile();
    if (silent())
        Status_Anzeige::instance().Quit();
    unloadAllWindows();
}

// Without a stored choice the user's locale picks the language; when no
// library is installed for it, the English one serves instead of a failed load.
void useInstalledLanguage()
{
    auto& p = prog();
    if (p.Sprache.size() > 1)
        return;
    const QString code = QString::number(locale::GetUserDefaultLCID() & 0xFFFF, 16).toUpper().rightJustified(4, u'0');
    if (!QFileInfo::exists(platform::mapPath(SprachenStrings::libraryPath(code))))
        p.Sprache = QStringLiteral("0809");
}

// The errors of the run; the calendar folder's error of the start-up counts
// only for a run that uses the calendar (it stays in the log in any case).
bool errorsReported()
{
    const auto& p = prog();
    const bool usesCalendar = p.GlobalCommandBoth != 0 || p.GlobalCommandVCal != 0;
    const int notCounted = usesCalendar ? 0 : calendarFolderTest().errorsLogged;
    return p.ProgramErrorCount > notCounted || p.TransferErrorCount > 0;
}

} // namespace

int Main()
{
    auto& p = prog();
    runStatus() = Ok;
    handedOver() = false;
    calendarFolderTest() = {};
    // A silent run is silent from its first step: no box of the start-up
    // (the registry's among them) may wait for a person.
    std::unique_ptr<rlx::ImageSyncHold> phoneHold;
    if (SilentCommandLine()) {
        p.GlobalCommandSilent = -1;
        enterSilentMode();
        // A silent sync waits for another sync of the phone before it opens
        // anything: the other holds the store too while it writes. A second
        // run of this state folder waits for nothing: it is told that
        // Pelmora runs already and ends.
        if (SilentSyncCommandLine() && !forms::App().PrevInstance &&
            !(phoneHold = AutoSync::holdPhoneForSilentRun()))
            return runStatus() = RunErrors;
    }
    AutoSync::usePhoneWaits();
    trappedVoid("Main_Modul", "Main", [&] {
        p.GlobalCanBeUnload = 0;
        p.CommandBusy = 0;
        p.EntryToolBusy = 0;
        p.ContactFolderListCollected = 0;
        p.ContactFoldersListed = 0;
        p.UseRLX = -1;
        Registry_funktions::CheckNTPlatform();
        if (!PLMInitialize()) {
            if (runStatus() == Ok && !handedOver())
                runStatus() = InitFailed;
            endFailedStart();
        } else if (silent()) {
            p.GlobalCanBeUnload = -1;
            RLX::FileStoreRef store = p.RLXFileStore;
            const bool answered = RLX::RLXInfoAll(store, p.MobilePaths);
            p.RLXFileStore = store;
            if (answered) {
                if (!PLMRunSilent())
                    runStatus() = FolderFailed;
                else if (errorsReported())
                    runStatus() = RunErrors;
            } else {
                runStatus() = PhoneInfoFailed;
                Status_Anzeige::instance().Quit();
                logSummaryForm::instance().Load();
                presentSummary();
            }
            // An unattended run leaves its log behind, whatever its outcome;
            // a log it cannot leave is a failure of the run.
            if (!logModul::logWriteFile() && runStatus() == Ok)
                runStatus() = RunErrors;
            Main_Form::instance().Unload(forms::vbFormCode);
        } else {
            PLMRunDialog();
        }
        Allgemein::TraceVarItem(QStringLiteral("GlobalMaxMobileEntries"), QString::number(p.GlobalMaxMobileEntries),
                                QStringLiteral("Main_Modul"), QStringLiteral("Main"));
    }) || [&] {
        runStatus() = InitFailed;
        unloadAllWindows();
        return false;
    }();
    if (!forms::loaded::names().contains(QStringLiteral("Main_Form")) && p.DebugFile)
        p.DebugFile.reset();
    return runStatus();
}

bool PLMInitialize()
{
    auto& p = prog();
    return trapped("Main_Modul", "PLMInitialize", false, [&] {
        p.Sprache.clear();
        p.CurrentVCardVersion = QStringLiteral("1.0");
        p.SearchHistory = {QStringList{QString()}, QStringList{QString()}};
        p.RereadMobileInfo = -1;

        Registry_funktions::RegDateTimeFormatGet();
        // A silent run does not act on settings it cannot keep: it stops
        // with the registry's reason on the error output.
        if (!Registry_funktions::RegValCreate() && silent())
            return false;
        Registry_funktions::RegValGet();
        // The English texts stand ready in the program's folder before the
        // language is chosen.
        LanguageTexts::installEnglishLibrary(p.HomeDir);
        useInstalledLanguage();

        Allgemein::getFont(p.FormFont, p.FormFontSize, p.UserSizeFont, p.UserFont);

        p.ADOAvailable = 0;
        PLMCommandLine();
        // A start of the window that hands over to the Pelmora running on
        // this state folder ends before it loads its language: it shows
        // nothing of its own (the box of a language not installed
        // included). A silent one says in its language why it cannot run.
        if (!silent() && !Check4PrevInstance())
            return false;
        Allgemein::setStartLanguage();

        if (silent() && !Check4PrevInstance())
            return false;

        forms::AppObject& app = forms::App();
        app.OleServerBusyTimeout = 60000;
        app.OleRequestPendingTimeout = 60000;
        app.OleServerBusyRaiseError = true;

        const auto& t = p.LanguageTexts;
        if (silent()) {
            Status_Anzeige& status = Status_Anzeige::instance();
            status.Start(t[449], &Main_Form::instance(), 0);
            if (p.GlobalCommandOptions)
                status.SetText(t[887] + QStringLiteral("\r\n") + t[556]);
            else
                status.SetText(t[886] + t[549] + QStringLiteral("\r\n") + t[556]);
        } else {
            Allgemein::SwitchMousCursor(frmSplash::instance());
        }
        DebugTrace(QStringLiteral("Debug: frmSplash-Aufruf"));

        if (!PLMADODB::CreateInitAndSetAllRS())
            return false;
        ReportUnreadCommandLine();
        if (!stillWanted())
            return false;

        if (!ATC::InitPhoneLink())
            return false;
        if (!stillWanted())
            return false;

        if (!Check4Outlook())
            return false;
        DebugTrace(QStringLiteral("Debug: Check4Outlook"));
        if (!stillWanted())
            return false;

        if (!silent()) {
            Main_Form& main = Main_Form::instance();
            main.AppTimer.setInterval(65000);
            DebugTrace(QStringLiteral("Debug: AppTimer.Interval"), QStringLiteral("Debug:  AppTimer.Interval"));
            main.AppTimer.setEnabled(true);
            DebugTrace(QStringLiteral("Debug: AppTimer.Enabled"), QStringLiteral("Debug:  AppTimer.Enabled"));
        }

        PLMADODB::SetAllColCaptions();
        DebugTrace(QStringLiteral("Debug: RegDateCall finnished"), QStringLiteral("Debug: SetGridCaptions"));

        p.SyncWindowStart = std::floor(oledate::Now());
        mainOperations().EntryBackround();
        if (!stillWanted())
            return false;

        p.MobileCalendarRead = 0;
        p.LogColumnsReady = 0;
        p.CalendarTempIDCounter = 51;
        RLX::SetMobilePaths(p.MobilePaths);
        return true;
    });
}

} // namespace Main_Modul
