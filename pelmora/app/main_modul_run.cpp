// After the initialisation: the silent run or the interactive set-up.

#include "pelmora/app/main_modul_p.h"
#include "pelmora/app/silent_sync.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/mainwindow/grid_columns.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/startup/status_anzeige.h"
#include "platform/forms/screen.h"
#include "platform/msgbox/msgbox.h"
#include "platform/outlook/outlook.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>

namespace Main_Modul {

// Main calls this before PLMInitialize, so both handlers must work while the tables do not exist
// yet: the error stream is written in every case, the error log only once ADOAvailable is set.
void enterSilentMode()
{
    // The box's text goes to the error stream as well as the run's error log.
    msgbox::setSilent(true, [](const msgbox::Request& r) {
        std::fputs((r.prompt + u'\n').toLocal8Bit().constData(), stderr);
        if (prog().ADOAvailable != 0) {
            // A local copy: a change made through this argument does not reach ProgramErrorCount,
            // which errorsReported compares at the end of the run.
            int16_t count = prog().ProgramErrorCount;
            logModul::LogErrorRecord(vb::Error(0, r.prompt, QStringLiteral("MsgBox")), QString(), count,
                                     QStringLiteral("Main_Modul"), QStringLiteral("MsgBox"));
        }
    });
    // The errors the run reports show no box; each says on the error stream
    // what went wrong, so that no failure of an unattended run goes unsaid.
    ErrorsCode::setSink([](const ErrorsCode::Report& r) {
        // Description and extra go in last and in one call, so a percent sequence inside the
        // description is not taken for a placeholder. Error 91 in Main_Modul.Main with description
        // "x" and no extra gives "pelmora: Main_Modul.Main: error 91: x".
        const QString line = QStringLiteral("pelmora: %1.%2: error %3: %4%5\n")
                                 .arg(r.modul, r.proc)
                                 .arg(r.error.Number)
                                 .arg(r.error.Description,
                                      r.extra.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.extra));
        std::fputs(line.toLocal8Bit().constData(), stderr);
    });
}

bool summaryWanted()
{
    // These two Qt platforms draw nothing on a screen, so a modal form there would wait for a
    // close that cannot come.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void presentSummary()
{
    if (summaryWanted()) {
        logSummaryForm::instance().Show(forms::vbModal);
        return;
    }
    // Both callers load the summary form before they come here; keep that order.
    QString text = prog().SummaryPrintText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

// False becomes FolderFailed in Main. True says only that the options form or the sync was
// reached: SilentAutoSync traps its own errors and returns nothing, so Main judges the sync by the
// error counts.
bool PLMRunSilent()
{
    auto& p = prog();
    return trapped("Main_Modul", "PLMRunSilent", false, [&] {
        Main_Form::instance().PLMInitForm();
        // Only a run that uses the calendar needs its folder; a failure the
        // start-up has reported already is not tested (and logged) again.
        if (p.GlobalCommandBoth || p.GlobalCommandVCal) {
            const CalendarFolderTest& calendar = calendarFolderTest();
            // When Check4Outlook left early, for instance with GlobalCommandNoOrg set, tested is
            // still false and the folder gets its first test here.
            const bool failedAtStart = calendar.tested && !calendar.open;
            if (failedAtStart || !MOSOutlook::TestOLCalFolder())
                return false;
        }
        QString failure;
        bool failed = false;
        try {
            // Raised inside the try, so that a PIM that is not there and a folder that does not
            // open end on the same path below.
            if (!p.OutlookApp)
                vb::Raise(vb::err::ObjectNotSet);
            p.OLContactFolder =
                p.OutlookApp->GetNamespace(QStringLiteral("MAPI"))->GetFolderFromID(p.FolderEntryID, p.FolderStoreID);
        } catch (...) {
            failed = true;
            failure = vb::toError(std::current_exception()).Description;
        }
        // An exception stops every kind of run, the options run too. A null folder without an
        // exception is accepted for the options run and for one with GlobalCommandVCal, and stops
        // the others.
        if (failed || (!p.OLContactFolder && !p.GlobalCommandOptions && !p.GlobalCommandVCal))
            throw vb::Error(-1987, failure, QStringLiteral("Main_Module:PLMRunSilent"));
        if (p.GlobalCommandOptions)
            SilentOptionForm();
        else
            SilentAutoSync();
        return true;
    });
}

void SilentAutoSync()
{
    auto& p = prog();
    Main_Form& main = Main_Form::instance();
    const bool done = trappedVoid("Main_Modul", "SilentAutoSync", [&] {
        p.SaveTyp = 1;
        Allgemein::SwitchMousCursor(main);
        Status_Anzeige& status = Status_Anzeige::instance();
        status.Start(p.LanguageTexts[449], &main, 0);
        status.Abbrechen.setVisible(true);
        status.SetText(p.LanguageTexts[885]);
        const SilentSyncRuns& runs = silentSyncRuns();
        // The first flag set wins, so Both together with VCal runs Both alone. With none set
        // nothing is synced, yet the summary still follows.
        if (p.GlobalCommandBoth)
            runs.Both();
        else if (p.GlobalCommandVCal)
            runs.VCal();
        else if (p.GlobalCommandVCard)
            runs.VCard();
        logSummaryForm& summary = logSummaryForm::instance();
        if (summary.isLoaded())
            summary.Unload(forms::vbFormCode);
        summary.Load();
        // Resized before it is centred, since Move works from the final width and height: a form
        // 800 wide on a screen 1920 wide gets its left edge at 560.
        summary.Form_Resize();
        summary.Move((forms::Screen::Width() - summary.Width()) / 2, (forms::Screen::Height() - summary.Height()) / 2);
        // Cursor and status window are put back first, because presentSummary may block until the
        // summary is closed.
        Allgemein::ResetMousCursor(main);
        status.Quit();
        presentSummary();
    });
    if (!done)
        Allgemein::ResetMousCursor(main);
}

void PLMRunDialog()
{
    auto& p = prog();
    Main_Form& main = Main_Form::instance();
    const bool done = trappedVoid("Main_Modul", "PLMRunDialog", [&] {
        p.ResizeEnabled = 0;
        DebugTrace(QStringLiteral("Debug: Main_Form.SetMenus_Click"));
        main.SetMenus_Click();
        DebugTrace(QStringLiteral("Debug: Main_Form.SetMenus_Click finnished"));
        main.ActiveBar21.Bands(QStringLiteral("PLMExtraMenu")).Tools(QStringLiteral("PLMComSettings")).setVisible(true);
        const forms::Font font = main.Font();
        p.MainFontName = font.Name;
        // Rounds to a whole size, by default with halves to the even number: 8.25 and 8.5 both
        // give 8, 9.75 gives 10.
        p.MainFontSize = int16_t(std::nearbyint(font.Size));
        // The layout is recalculated before the band's height is read, so that ToolBandHeight
        // belongs to the current layout.
        main.ActiveBar21.RecalcLayout();
        p.ToolBandHeight = main.ActiveBar21.Bands(QStringLiteral("PLMTools")).Height();
        DebugTrace(QStringLiteral("Debug: Main_Form.GridEXCal.Height finnished"));
        p.LayoutReady = 0;
        main.PLMInitForm();
        p.LayoutReady = -1;
        p.ResizeEnabled = -1;
        main.Refresh();
        // Decides only whether the sync tools are seen; whether they can be used hangs on SaveTyp.
        // SaveTyp 1 hides PLMSave and enables PLMAutoSync, other values do the reverse.
        const bool autoSyncShown = p.Sync == 1 && p.OutlookAvailable != 0;
        main.ActiveBar21.Bands(QStringLiteral("PLMTools")).Tools(QStringLiteral("PLMSave")).setVisible(p.SaveTyp != 1);
        for (const char* band : {"PLMTools", "PLMOrganizerMenu"}) {
            forms::Tool& tool = main.ActiveBar21.Bands(QString::fromLatin1(band)).Tools(QStringLiteral("PLMAutoSync"));
            tool.setEnabled(p.SaveTyp == 1);
            tool.setVisible(autoSyncShown);
        }
        Allgemein::SetFont(main, p.UserSizeFont, p.UserFont);
        Allgemein::SetLanguage();
        // Replaces the 65000 interval that PLMInitialize set; switching the timer off and on makes
        // the new interval count from here.
        main.AppTimer.setEnabled(false);
        main.AppTimer.setInterval(1500);
        main.AppTimer.setEnabled(true);
    });
    if (!done) {
        // After a failed set-up the timer still runs, but with 10 in place of 1500, so its next
        // tick comes almost at once.
        main.AppTimer.setEnabled(false);
        main.AppTimer.setInterval(10);
        main.AppTimer.setEnabled(true);
    }
}

} // namespace Main_Modul
