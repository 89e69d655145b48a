#pragma once
// What the phone writers and the pending-list transfers ask of the areas
// beside them: the Outlook writers, the deletion of a single phone entry,
// the sync engine's free phone index and clean-ups, and the windows (cursor,
// progress window, grids, sync summary). Each area provides its part at
// start-up; prog().reset() clears them. Without one, a step that needs it is
// left out (see each).

#include "platform/adodb/recordset.h"

#include <QSet>
#include <QString>

#include <cstdint>

namespace Mobile {

// Outlook access: the single-entry writers, acting at once while a pending
// list runs. Each logs its own transfer; the contact folder in use is the
// implementer's.
class OutlookWriters {
public:
    virtual ~OutlookWriters() = default;
    // Creates (PIMNew) or updates the appointment of the table's current row
    // and leaves the item's id in its UID.
    virtual bool WriteOutlookEntry(adodb::Recordset& table, bool& PIMNew) = 0;
    // The same for a contact.
    virtual bool vCardWriteOutookEntry(adodb::Recordset& table, bool& PIMNew) = 0;
    // Deletes the item linked by the row's UID.
    virtual bool RemoveEntryFromOutlook(adodb::Recordset& table) = 0;
};
void setOutlookWriters(OutlookWriters* writers);
OutlookWriters* outlookWriters();

// Deleting a single phone entry (calendar index or phone-book file) of the
// table's current row; at once while a pending list runs, and logged.
class PhoneDeleter {
public:
    virtual ~PhoneDeleter() = default;
    virtual bool RemoveEntryFromMobile(int16_t flag, adodb::Recordset& table) = 0;
};
void setPhoneDeleter(PhoneDeleter* deleter);
PhoneDeleter* phoneDeleter();

// The sync engine's part.
class SyncEngine {
public:
    virtual ~SyncEngine() = default;
    // The lowest index of the phone's calendar range that no row of the
    // table holds as EntryID and that is not in `alsoUsed`; False with -1
    // when none is free.
    virtual bool GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>& alsoUsed) = 0;
    // The grid tables after a failed phone access.
    virtual void vCalClearAfterMobileError() = 0;
    virtual void vCardClearAfterMobileError(int16_t& noGridRefresh, int16_t& dropAll) = 0;
    // True when `search` holds the counterpart of the current row of `row`
    // (the contact matching rule); `search` then stands on it.
    virtual bool vCardFindCompare(adodb::Recordset& search, adodb::Recordset& row) = 0;
};
void setSyncEngine(SyncEngine* engine);
SyncEngine* syncEngine();

// The windows: the main window's cursor, grids and summary, and the
// progress window with its Cancel button.
class TransferWindows {
public:
    virtual ~TransferWindows() = default;
    virtual void SwitchMousCursor() = 0;
    virtual void ResetMousCursor() = 0;
    // Status_Anzeige: the Cancel button made visible, Start (caption, owner
    // the main window, not quiet), SetText, GetState (False: stop), Quit.
    virtual void showCancel() = 0;
    virtual void progressStart(const QString& caption) = 0;
    virtual void progressSetText(const QString& text) = 0;
    virtual bool progressGetState() = 0;
    virtual void progressQuit() = 0;
    // Main_Form.ClearGrid: clears the grid of the current view, asking first
    // whether queued changes are to be transferred.
    virtual void ClearGrid() = 0;
    // GridEXCard bound to its table again and refreshed.
    virtual void rebindContactGrid() = 0;
    // logSummaryForm shown modally over the main window.
    virtual void showSyncSummary() = 0;
    // EntryShow: the phone contact and the Outlook contact side by side,
    // shown modally over the main window with the progress window hidden
    // meanwhile; the user's choice (EntryShowChoice: 1 phone over Outlook,
    // 2 Outlook over phone, 3 both stay, 0 closed without a choice).
    virtual int16_t compareContacts(adodb::Recordset& phone, adodb::Recordset& outlook) = 0;
};
void setTransferWindows(TransferWindows* windows);
TransferWindows* transferWindows();

} // namespace Mobile
