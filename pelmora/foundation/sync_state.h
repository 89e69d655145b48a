#pragma once
// Program-wide state of the sync engine and of the contact pair merge: the
// Outlook side's load state of the two views, the answer of the last delete
// confirmation, and the hooks through which these services reach windows
// and writers that are not part of them. ProgramState inherits it, so every
// module reaches it through prog(); prog().reset() clears it with the rest.

#include "platform/oledate/oledate.h"

#include <cstdint>

namespace adodb {
class Recordset;
}

// What the sync engine asks of the main window's grids and progress panel.
// The main window provides it; without it (tests, runs without windows)
// these steps are left out.
class SyncViewLink {
public:
    virtual ~SyncViewLink() = default;
    // The grid of a view (0 calendar, any other value contacts) binds its
    // table again (rebind with True).
    virtual void rebindGrid(int16_t view) = 0;
    // Main_Form.SetProgressStatus with the Outlook application's name and a
    // False clear flag.
    virtual void SetProgressStatus() = 0;
    // The grid of a view lets go of its table (before the table is replaced).
    virtual void detachGrid(int16_t view) = 0;
    // The grid of a view binds the new table and captions its columns.
    virtual void bindGrid(int16_t view, adodb::Recordset& table) = 0;
};

// The two writers the contact pair merge hands a changed contact to,
// installed together by the Outlook layer (MOSOutlook::installContactPairWriters);
// without them a contact the merge marks for a side is an error.
class ContactPairWriters {
public:
    virtual ~ContactPairWriters() = default;
    // MOSOutlook.vCardWriteOutookEntry of the current row as an existing item
    // in OLContactFolder.
    virtual void writeOutlookContact(adodb::Recordset& table) = 0;
    // Mobile.SendSinglevCardEntry of the current row, learning a new file name.
    virtual void sendPhoneContact(adodb::Recordset& table) = 0;
};

struct SyncState {
    // A pending list being carried out, an automatic sync running, the start
    // of the sync window.
    int16_t TransferRunning = 0;
    int16_t AutoSyncRunning = 0;
    // The phone entries that may make room for the Outlook entries of a
    // sync have been listed in this run (cleared when a run starts).
    int16_t SyncRemoveDone = 0;
    oledate::Date SyncWindowStart = 0;

    // Outlook side of the views: whether Outlook has been read into the
    // view's grid table, and how many of its rows have PIM True.
    int16_t PIMCalendarRead = 0;
    int32_t PIMCalendarCount = 0;
    int16_t PIMContactsRead = 0;
    int32_t PIMContactCount = 0;
    // True (-1) when the user did not confirm the last deletion.
    int16_t DeleteCancelFlag = 0;

    SyncViewLink* SyncViews = nullptr;
    ContactPairWriters* ContactWriters = nullptr;

    void reset() { *this = SyncState(); }
};
