// The automatic sync of the view the main window shows.

#include "pelmora/autosync/autosync_run.h"

#include "pelmora/autosync/autosync_dates.h"
#include "pelmora/autosync/autosync_p.h"
#include "pelmora/autosync/autosync_window.h"
#include "pelmora/foundation/allgemein_calpairs.h"
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/sync/verwaltung.h"

#include <optional>

namespace AutoSync {

using adodb::Recordset;

namespace {

// Runs the automatic sync for the view on screen. SyncMain saves the sync window, takes hold of
// the phone, opens the link and hands over to calendarRun or contactRun, each of which reads the
// phone, then Outlook, then lets a walk chosen by SyncTyp write the differences. Both sides meet
// in one grid recordset, whose current position decides whether a walk starts at all. Settings,
// counts and the sync window live in the shared program state, and setWindow keeps the window's
// date pickers equal to it when a main window exists.
void setWindow(oledate::Date start, oledate::Date end)
{
    ProgramState& p = prog();
    p.SyncWindowStart = start;
    p.SyncWindowEnd = end;
    if (auto* w = runWindow())
        w->setPickers(start, end);
}

// The sync window as it stood when the object was built. The pickers are preferred as the source;
// without a main window the program state supplies the dates. restore() goes through setWindow, so
// state and pickers are put back together.
struct SavedWindow {
    oledate::Date start = 0, end = 0;
    SavedWindow()
    {
        if (auto* w = runWindow()) {
            start = w->startPicker();
            end = w->endPicker();
        } else {
            start = prog().SyncWindowStart;
            end = prog().SyncWindowEnd;
        }
    }
    void restore() const { setWindow(start, end); }
};

void statusUpdate()
{
    ProgramState& p = prog();
    if (p.SyncViews)
        p.SyncViews->SetProgressStatus();
    Mobile::SetStatusBarMobile(p.ContactsViewFlag);
}

// Steps of the calendar view; the run result.
bool calendarRun(const SavedWindow& saved)
{
    ProgramState& p = prog();
    Recordset& table = *p.CalendarGridRecordset;
    // Has to come before the dates are copied below: windowFor may leave them as they are, and the
    // repaired settings are then what Outlook is read over.
    CheckSyncWindowDefaults();
    oledate::Date start = p.SyncWindowStart, end = p.SyncWindowEnd;
    // With SyncTyp 3 the settings are not asked, because the phone's own entries determine the
    // days further down.
    if (p.SyncTyp != 3 && windowFor(RunKind::Interactive, start, end))
        setWindow(start, end);
    progressLine(550);
    Allgemein::ReadCalendarPairs();
    bool ok = Mobile::GetMobileEntries();
    // The phone's entries go to Outlook: Outlook is read over the days they
    // cover, so that those already there are found and not written a second
    // time; the window itself is not the run's to change.
    std::optional<PhoneEntriesWindow> phoneDays;
    // Built only after the phone was read, since the span is taken from its rows in the table. It
    // lives until this function returns, so the walk still runs under the widened window.
    if (ok && p.SyncTyp == 3)
        phoneDays.emplace(table);
    if (ok) {
        progressLine(551);
        ok = MOSOutlook::vCalReadOutlook(0, p.OutlookApp, table, -1);
    }
    if (!ok) {
        saved.restore();
        clearViewGrid();
        return false;
    }
    progressOpen();
    progressLine(552);
    if (auto* w = runWindow())
        w->commitGrid(0);
    // The reads can leave the table past its last row, and the tests below would then skip the
    // sync. The two counts make sure there is something to move to.
    if (table.isEOF() && (p.PIMCalendarCount > 0 || p.MobileEntryCount > 0))
        table.MoveFirst();
    bool result = true;
    if (p.SyncTyp == 3) {
        if (p.MobileEntryCount > 0 && !table.isEOF())
            result = MobileWritePIM(table);
    } else if (p.PIMCalendarRead != 0 && !table.isEOF()) {
        // A value other than 1 to 4 starts no walk; the result stays true, so the pairs are still
        // written and the grid is refreshed.
        switch (p.SyncZeitraum) {
        case 1: result = SyncAlarmAnzahl(table); break;
        case 2: result = SyncEntriesFrom(table); break;
        case 3: result = SyncEntriesFromTo(table); break;
        case 4: result = SyncnextEntries(table); break;
        default: break;
        }
    }
    if (result)
        Allgemein::WriteCalendarPairs(table);
    // For SyncZeitraum 2 the grid is left alone here, because SyncMain clears it and reads both
    // sides again after the run.
    if (p.SyncZeitraum != 2) {
        if (result) {
            if (auto* w = runWindow())
                w->refreshGrid(0);
        } else {
            clearViewGrid();
        }
    }
    return result;
}

// Steps of the contact view.
void contactRun()
{
    ProgramState& p = prog();
    Recordset& table = *p.ContactGridRecordset;
    progressLine(550);
    Allgemein::ReadMobFile();
    if (p.MobileContactCount > 0)
        Verwaltung::vCardClearAfterMobileError(false, false);
    RLX::RLXInfovCard(p.RLXFileStore, p.MobilePaths);
    statusUpdate();
    // A phone that fails as its book's room is asked has told its failure.
    bool result = Mobile::GetMobileVCardEntries(true) && RLX::readContactCapacity();
    // When a read fails, nothing is written to either side, but the closing steps below still run,
    // including the second read of the phone.
    if (result) {
        progressLine(551);
        result = MOSOutlook::vCardReadOutlook(0, p.OLContactFolder, table, -1);
        if (result) {
            progressOpen();
            progressLine(552);
            if (!table.isEOF()) {
                if (p.SyncTyp == 3)
                    result = vcardMobileWritePIM(table);
                else if (p.SyncTyp == 4)
                    result = CompleteSyncvCard(table);
                else
                    result = PIMwriteMobile(table);
            }
        }
    }
    progressOpen();
    progressLine(550);
    if (table.RecordCount() > 0)
        table.MoveFirst();
    if (p.MobileContactCount > 0)
        Verwaltung::vCardClearAfterMobileError(true, false);
    // Reads the phone a second time, after the writing, so that the table shows what the phone
    // holds now. A failure here only leaves MobileInfoRead unset; `result` keeps the outcome of
    // the sync itself.
    if (Mobile::GetMobileVCardEntries(true))
        p.MobileInfoRead = -1;
    progressText(p.LanguageTexts[553]);
    progressQuit();
    // Back to the first row, as the end-of-table test that follows would otherwise take a filled
    // table for an empty one.
    if (table.RecordCount() > 0)
        table.MoveFirst();
    if (!table.isEOF() && p.MobileContactsRead != 0)
        Allgemein::WriteMobFileforall(table);
    if (result) {
        if (auto* w = runWindow())
            w->refreshGrid(1);
    } else {
        clearViewGrid();
    }
}

// Opens and closes its own progress window, because SyncMain has closed the run's by then. The
// outcome of the read is not passed on.
void readOutlookAgain()
{
    ProgramState& p = prog();
    progressOpen();
    progressLine(551);
    MOSOutlook::vCalReadOutlook(0, p.OutlookApp, *p.CalendarGridRecordset, 0);
    progressQuit();
    busyCursor(false);
}

} // namespace

// Returns false on every path, so callers learn nothing from the result. The hold is taken before
// the link is opened; if it is refused, InitComm is not called.
bool SyncMain()
{
    ProgramState& p = prog();
    progressOpen();
    // Taken before calendarRun can move the window; the restore after the run depends on these
    // dates.
    const SavedWindow saved;
    std::optional<rlx::ImageSyncHold> hold;
    if (holdPhoneForRun(hold, "SyncMain") && ComDrvCode::InitComm()) {
        RunningMark running;
        busyCursor(true);
        progressStart();
        clearViewGrid();
        if (p.ContactsViewFlag == 0)
            calendarRun(saved);
        else
            contactRun();
        // Ended by hand so that the removal setting is back before any box opens. The destructor
        // then does nothing; it matters only when an error leaves the block early.
        running.end();
        // The sync's writing has ended: another Pelmora's sync need not wait
        // while this one's windows and boxes are open.
        hold.reset();
        // A store that another program wrote over during the run fails it,
        // told in a box.
        MOSOutlook::ConfirmStoreReadable(QStringLiteral("SyncMain"));
        statusUpdate();
        busyCursor(false);
    }
    // Releases the hold when InitComm failed and the block above was skipped; after a normal run
    // it is already empty.
    hold.reset();
    progressQuit();
    // The calendar run has moved the window for SyncZeitraum 2, so the saved one is put back first
    // and both sides are then read over it, phone before Outlook.
    if (p.SyncZeitraum == 2 && p.ContactsViewFlag == 0) {
        saved.restore();
        clearViewGrid();
        progressOpen();
        progressLine(550);
        if (!Mobile::GetMobileEntries()) {
            busyCursor(false);
            progressQuit();
            return false;
        }
        readOutlookAgain();
    }
    if (p.SyncZeitraum == 1)
        readOutlookAgain();
    if (p.GlobalCommandSilent == 0 && p.LogPendingFlag != 0) {
        if (auto* w = runWindow())
            w->showSummary();
    }
    if (auto* w = runWindow())
        w->EntryBackround();
    return false;
}

} // namespace AutoSync
