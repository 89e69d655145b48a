// The silent command-line runs: calendar and contacts, the calendar, the
// contacts, without the main window.

#include "pelmora/autosync/autosync_run.h"

#include "pelmora/autosync/autosync_dates.h"
#include "pelmora/autosync/autosync_p.h"
#include "pelmora/foundation/allgemein_calpairs.h"
#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phoneread/mobile_silentread.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

#include <optional>

namespace AutoSync {

using adodb::Recordset;

namespace {

// Reads the phone's entries, each of which is looked up in the store: the
// look-ups share one transaction instead of taking the store's lock each.
bool readPhoneWithStore(bool (*read)())
{
    MOSOutlook::WalkBatch lookUps("SilentReadMobile");
    const bool read_ = read();
    return lookUps.finish() && read_;
}

void emptyTable(Recordset& table)
{
    if (table.RecordCount() > 0)
        PLMADODB::ClearRecordSet(table);
}

// Steps of the calendar; false when a read failed.
bool silentCalendar(RunKind kind)
{
    ProgramState& p = prog();
    Recordset& table = *p.CalendarGridRecordset;
    CheckSyncWindowDefaults();
    progressStart();
    oledate::Date start = p.SyncWindowStart, end = p.SyncWindowEnd;
    if (p.SyncTyp != 3 && windowFor(kind, start, end)) {
        p.SyncWindowStart = start;
        p.SyncWindowEnd = end;
    }
    progressLine(550);
    Allgemein::ReadCalendarPairs();
    if (!readPhoneWithStore(Mobile::SilentvCalReadMobile))
        return false;
    // The phone's entries go to Outlook: Outlook is read over the days they
    // cover, so that those already there are not written again; the window
    // comes back afterwards.
    std::optional<PhoneEntriesWindow> phoneDays;
    if (p.SyncTyp == 3)
        phoneDays.emplace(table);
    progressLine(551);
    if (!MOSOutlook::SilentvCalReadOutlook(p.OutlookApp, table))
        return false;
    progressLine(552);
    if (p.SyncTyp == 3) {
        if (p.MobileEntryCount > 0 && !table.isEOF())
            MobileWritePIM(table);
    } else if (p.PIMCalendarRead != 0 && !table.isEOF()) {
        switch (p.SyncZeitraum) {
        case 1: SyncAlarmAnzahl(table); break;
        case 2: SyncEntriesFrom(table); break;
        case 3: SyncEntriesFromTo(table); break;
        case 4: SyncnextEntries(table); break;
        default: break;
        }
    }
    Allgemein::WriteCalendarPairs(table);
    return true;
}

// Steps of the contacts; false when a read failed.
bool silentContacts()
{
    ProgramState& p = prog();
    Recordset& table = *p.ContactGridRecordset;
    progressLine(550);
    if (!readPhoneWithStore(Mobile::SilentvCardReadMobile))
        return false;
    // The last run's snapshot served the phone's look-ups, which are done;
    // the next run reads it again.
    p.MobFileFields = Allgemein::ContactSnapshot();
    // A phone that fails here has told its failure; how full its book is
    // is not known, so nothing is written to it or counted as left off.
    if (!RLX::readContactCapacity())
        return false;
    progressLine(551);
    if (!MOSOutlook::SilentvCardReadOutlook(p.OLContactFolder, table))
        return false;
    progressLine(552);
    if (!table.isEOF()) {
        if (p.SyncTyp == 3)
            vcardMobileWritePIM(table);
        else if (p.SyncTyp == 4)
            CompleteSyncvCard(table);
        else
            PIMwriteMobile(table);
    }
    if (table.RecordCount() > 0)
        table.MoveFirst();
    if (!table.isEOF() && p.MobileContactsRead != 0)
        Allgemein::WriteMobFileforall(table);
    return true;
}

void prepareContacts()
{
    ProgramState& p = prog();
    if (p.MobileContactCount > 0)
        Verwaltung::vCardClearAfterMobileError(false, false);
    p.MobileInfoRead = 0;
    Allgemein::ReadMobFile();
}

// Runs `body` with the run marked as running and the removal switched off;
// an error ends the run with both given back and the progress window closed.
template <class Body> void silentRun(const char* name, Body&& body)
{
    std::optional<rlx::ImageSyncHold> hold;
    if (!holdPhoneForRun(hold, name)) {
        progressQuit();
        return;
    }
    RunningMark running;
    const bool completed = trappedVoid("AutoSync", name, [&] { body(running); });
    if (!completed) {
        running.end();
        progressQuit();
    }
    // A store that another program wrote over during the run fails it.
    MOSOutlook::ConfirmStoreReadable(QString::fromLatin1(name));
}

} // namespace

void SilendAutoSyncBoth()
{
    if (!ComDrvCode::InitComm()) {
        progressQuit();
        return;
    }
    progressOpen();
    silentRun("SilendAutoSyncBoth", [](RunningMark& running) {
        ProgramState& p = prog();
        if (silentCalendar(RunKind::SilentBoth)) {
            // The calendar's rows stay for the end of the run; the indexes its
            // look-ups built are not needed while the contacts are compared.
            p.CalendarGridRecordset->ReleaseIndexes();
            prepareContacts();
            silentContacts();
        }
        running.end();
        emptyTable(*p.ContactGridRecordset);
        emptyTable(*p.CalendarGridRecordset);
        progressQuit();
    });
}

void SilentAutoSyncvCal()
{
    ProgramState& p = prog();
    if (!ComDrvCode::InitComm()) {
        emptyTable(*p.CalendarGridRecordset);
        progressQuit();
        return;
    }
    progressOpen();
    silentRun("SilentAutoSyncvCal", [&](RunningMark& running) {
        silentCalendar(RunKind::SilentCal);
        running.end();
        emptyTable(*p.CalendarGridRecordset);
        progressQuit();
    });
}

void SilentAutoSyncvCard()
{
    progressOpen();
    silentRun("SilentAutoSyncvCard", [](RunningMark& running) {
        ProgramState& p = prog();
        Allgemein::ReadMobFile();
        progressStart();
        if (p.MobileContactCount > 0)
            Verwaltung::vCardClearAfterMobileError(false, false);
        silentContacts();
        running.end();
        emptyTable(*p.ContactGridRecordset);
    });
}

} // namespace AutoSync
