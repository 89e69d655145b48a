/*
 * Keeps one set of three functions for the silent run, starting with functions that only read, and
 * lets a caller replace them singly or together.
 */
#include "pelmora/app/silent_sync.h"

#include "pelmora/foundation/program_state.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phoneread/mobile_silentread.h"

namespace Main_Modul {

namespace {

void readCalendars()
{
    // The phone is read even without the PIM; the store read also needs a recordset to
    // dereference.
    auto& p = prog();
    Mobile::SilentvCalReadMobile();
    if (p.OutlookAvailable && p.CalendarGridRecordset)
        MOSOutlook::SilentvCalReadOutlook(p.OutlookApp, *p.CalendarGridRecordset);
}

void readContacts()
{
    auto& p = prog();
    Mobile::SilentvCardReadMobile();
    if (p.OutlookAvailable && p.ContactGridRecordset)
        MOSOutlook::SilentvCardReadOutlook(p.OLContactFolder, *p.ContactGridRecordset);
}

SilentSyncRuns readingRuns()
{
    return {[] {
                readCalendars();
                readContacts();
            },
            readCalendars, readContacts};
}

SilentSyncRuns& installed()
{
    static SilentSyncRuns runs = readingRuns();
    return runs;
}

} // namespace

void setSilentSyncRuns(SilentSyncRuns runs)
{
    static const ClearOnReset clear([] { installed() = readingRuns(); });
    const SilentSyncRuns reading = readingRuns();
    // Each empty member falls back by itself: given only VCal, Both and VCard become reading runs,
    // even if an earlier call had set them.
    installed() = {runs.Both ? runs.Both : reading.Both, runs.VCal ? runs.VCal : reading.VCal,
                   runs.VCard ? runs.VCard : reading.VCard};
}

const SilentSyncRuns& silentSyncRuns()
{
    return installed();
}

} // namespace Main_Modul
