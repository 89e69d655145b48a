#pragma once
// MOSOutlook: Pelmora's link to the PIM store. Reading the appointments of
// the sync window (with their series) and the contacts of the folder in use
// into the entry tables, writing, finding and deleting single entries, and
// the list of contact folders. The Outlook objects and the folder list are
// members of ProgramState (outlook_state.h).

#include "platform/adodb/recordset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace outlook {
class Application;
class MAPIFolder;
class WriteBatch;
} // namespace outlook

namespace MOSOutlook {

using AppPtr = std::shared_ptr<outlook::Application>;
using FolderPtr = std::shared_ptr<outlook::MAPIFolder>;

// --- Appointments ------------------------------------------------------------
// The appointments of the sync window into `table` (interactive read).
bool vCalReadOutlook(int16_t quiet, const AppPtr& application, adodb::Recordset& table, int16_t keepGrid);
// The same for the silent command-line runs.
bool SilentvCalReadOutlook(const AppPtr& application, adodb::Recordset& table);
// Whether the default calendar folder opens and tells its name; when it does
// not, the report says why under its text. `storeFailure`, why the PIM's
// store did not open at all, is told as that reason without asking the PIM.
bool TestOLCalFolder(const QString& storeFailure = {});
// Takes the Outlook side out of a calendar or contact table.
void ClearOutlookFromGrid(adodb::Recordset& table, int16_t keepOutsideWindow);
// Moves the current series row to its occurrence in the sync window.
bool vCalReadSingleOutlookEntry(const AppPtr& application, adodb::Recordset& table);
// Links the current phone row to the appointment that starts with it.
void SearchingforaOutlookEntry(const AppPtr& application, adodb::Recordset& table);
// Writes (or queues) the current calendar row.
bool WriteOutlookEntry(adodb::Recordset& table, int16_t& isNew);

// --- Batches of writes ------------------------------------------------------------
// The store's writes of one sync walk in batches (outlook::WriteBatch): open
// while it lives, committed by flush() before a step that relies on the
// writes so far (the phone's side, the contact snapshot) and by finish() at
// the walk's end. Both log a failure as an error of `proc` and answer false:
// the rows the walk marked as written since the last commit are then not in
// the store. Without Outlook in use there is no batch.
class WalkBatch {
public:
    explicit WalkBatch(const char* proc);
    ~WalkBatch();
    WalkBatch(const WalkBatch&) = delete;
    WalkBatch& operator=(const WalkBatch&) = delete;
    bool flush();  // commits, then goes on in a new batch
    bool finish(); // commits; the writes that follow go on one by one
    // The batch of the walk under way, or none.
    static WalkBatch* underWay();

private:
    void open();
    QString m_proc;
    WalkBatch* m_outer;
    std::unique_ptr<outlook::WriteBatch> m_batch;
};

// The last step of a run that wrote to the store: false, with the store's
// failure logged as an error of `proc`, when the store's file can no longer
// be read.
bool ConfirmStoreReadable(const QString& proc);

// --- Removal ---------------------------------------------------------------------
// Deletes (or queues the deletion of) the item linked to the current row of
// a calendar or contact table.
bool RemoveEntryFromOutlook(adodb::Recordset& table, const FolderPtr& folder);
// The consistency check that follows a queued deletion in a pending list
// (Mobile.vcalSaveKontrolle with the key and whether it is a UID, or
// Mobile.vcardSaveKontrolle with the key), run on the list standing on the
// queued row. Installed by the pending lists' owner; without it the step is
// left out.
using PendingCheck = std::function<void(adodb::Recordset& pending, bool calendar, const QString& key, int16_t byUID)>;
void setPendingCheck(PendingCheck check);

// --- Contact folders -------------------------------------------------------------
bool OutlookContactFolder(int16_t quiet);
bool OutlookContactFolderList(const FolderPtr& folder, int16_t quiet);
// The lines of the options dialog's folder list and the one to select.
bool BuildOutlookContactFolderList(std::vector<QString>& lines, int& selected);
bool InitContactFolder();
bool PreSetFolderArray();

// --- Contacts ----------------------------------------------------------------------
bool vCardReadOutlook(int16_t quiet, const FolderPtr& folder, adodb::Recordset& table, int16_t keepGrid);
bool SilentvCardReadOutlook(const FolderPtr& folder, adodb::Recordset& table);
bool vCardWriteOutookEntry(adodb::Recordset& table, int16_t& isNew, const FolderPtr& folder);
void vCardSearchingforOutlookEntry(adodb::Recordset& table, const FolderPtr& folder);
// What the lookup does, during an automatic sync, with a hit that is not the
// phone contact's counterpart: Allgemein.MobFileAuswertung (staged hit, the
// contact table), which weighs it against the phone-contact snapshot and
// lets pending window events run. Installed by the snapshot's owner; without
// it the step is left out.
using SnapshotStep = std::function<void(adodb::Recordset& staged, adodb::Recordset& table)>;
void setSnapshotStep(SnapshotStep step);
// Installs the writers the contact pair merge hands a changed contact to,
// both at once: an Outlook-bound contact to vCardWriteOutookEntry over its
// existing contact in OLContactFolder, a phone-bound one to
// Mobile::SendSinglevCardEntry, learning its file name.
void installContactPairWriters();
// Whether the merge's writers are those installContactPairWriters installs.
bool contactPairWritersInstalled();

// --- Windows ---------------------------------------------------------------------------
// What Outlook access asks of the windows: the progress window, the grids
// and the date-range frame. The windows provide it at start-up; without it
// (silent runs before the windows exist, tests) these steps are left out and
// the progress window never reports a cancel.
class OutlookWindowLink {
public:
    virtual ~OutlookWindowLink() = default;
    // Status_Anzeige.Start (caption, the main window as owner, quiet),
    // SetText, GetState (False: the user cancelled), Quit.
    virtual void progressStart(const QString& caption, int16_t quiet) = 0;
    virtual void progressSetText(const QString& text) = 0;
    virtual bool progressGetState() = 0;
    virtual void progressQuit() = 0;
    // Grid of a view (0 calendar, 1 contacts) to its first row; the calendar
    // grid also to column 7 when `textColumn` is set.
    virtual void gridToFirstRow(int16_t view, bool textColumn) = 0;
    // The date-range frame's end date control.
    virtual void setEndDatePicker(double date) = 0;
};
void setWindowLink(OutlookWindowLink* link);
OutlookWindowLink* windowLink();

} // namespace MOSOutlook
