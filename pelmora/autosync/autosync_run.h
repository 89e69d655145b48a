#pragma once
// AutoSync: the automatic sync of the current view (tool bar) and the silent
// command-line runs, the calendar's sync types and date-window walks, and
// the contact and phone-to-Outlook walks.

#include "platform/adodb/recordset.h"
#include "platform/rlx/rlx.h"

#include <cstdint>
#include <memory>

namespace AutoSync {

// --- Runs ------------------------------------------------------------------------
// The interactive run of the view the main window shows; always False.
bool SyncMain();
// Repairs the sync-window settings in memory before a calendar run.
void CheckSyncWindowDefaults();
// The silent runs: calendar and contacts, the calendar, the contacts.
void SilendAutoSyncBoth();
void SilentAutoSyncvCal();
void SilentAutoSyncvCard();
// This process's waits for the phone: told on the error output (a silent
// run) or in the progress window, and ended after ten minutes or the
// seconds of the setting "SyncWaitSeconds".
void usePhoneWaits();
// A silent run holds the phone from its start, while nothing is open yet
// (another sync of the phone holds the store too while it writes): it waits
// for another sync of the phone to end, saying so at once on the error
// output; false, told as an error, when the wait gave up (the run then ends
// with status 4, having changed nothing). The hold lasts while the returned
// object lives.
std::unique_ptr<rlx::ImageSyncHold> holdPhoneForSilentRun();

// --- One calendar row by the sync type ----------------------------------------------
// `balance`: phone places left after the walk's planned entries (negative
// when lacking); `counter`: the walk's row number, lowered when the row does
// not count. False when a write failed (the walk must stop writing).
bool SyncType(int16_t balance, adodb::Recordset& table, int16_t& counter);
// Writes an Outlook-only row to the phone; when it finds no place, phone
// entries leave the phone until it does or none is left: phone-only entries
// first (in table order), then single entries on both sides that start
// later than the row (the latest first), which stay as Outlook-only rows.
bool PIMOverMobile(adodb::Recordset& table, int16_t& counter);
bool PIMfillsMobile(adodb::Recordset& table, int16_t balance, int16_t& counter);
bool CompleteSync(adodb::Recordset& table, int16_t& counter);

// --- Date-window walks -----------------------------------------------------------------
bool SyncAlarmAnzahl(adodb::Recordset& table);
bool SyncEntriesFrom(adodb::Recordset& table);
bool SyncEntriesFromTo(adodb::Recordset& table);
bool SyncnextEntries(adodb::Recordset& table);

// --- Walks without a date window ---------------------------------------------------------
bool MobileWritePIM(adodb::Recordset& table);
bool vcardMobileWritePIM(adodb::Recordset& table);
bool PIMwriteMobile(adodb::Recordset& table);
bool CompleteSyncvCard(adodb::Recordset& table);

// A failed Outlook write in the middle of a calendar walk: the Outlook side
// of the calendar table is rebuilt once the walk is over.
void noteOutlookWriteFailed();
// Links the current phone-only calendar row to its appointment when Outlook
// holds it already; true when the row is linked now.
bool linkedInOutlook(adodb::Recordset& table);
void rebuildOutlookAfterWalk(adodb::Recordset& table);

} // namespace AutoSync
