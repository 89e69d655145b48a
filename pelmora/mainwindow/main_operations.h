#pragma once
// The commands of the main window that other modules carry out: the reads,
// transfers, clears, searches, dialogs and editors the tool keys run, and
// the services of the close guard and the date-range frame. The main window
// calls them through this interface; the modules that own them install their
// implementation (setMainOperations), and tests install a recording one.
// Without one installed the defaults below run: they change nothing.

#include <cstdint>

class QString;
namespace adodb {
class Recordset;
}

class MainOperations {
public:
    virtual ~MainOperations() = default;

    // Reading (current view, both, calendar, contacts).
    virtual void ReadOrganizer() {}
    virtual void ReadOrganizerBoth() {}
    virtual void ReadOrganizerCal() {}
    virtual void ReadOrganizerCard() {}
    virtual void ReadMobile() {}
    virtual void ReadMobileBoth() {}
    virtual void ReadMobileCal() {}
    virtual void ReadMobileCard() {}
    // Queued transfers.
    virtual void TransferBoth() {}
    virtual void TransferCal() {}
    virtual void TransferCard() {}
    // Clearing the grids and the phone.
    virtual void ClearGrid() {}
    virtual void ClearGridBoth() {}
    virtual void ClearGridCal() {}
    virtual void ClearGridCard() {}
    virtual void ClearMobile() {}
    virtual void ClearMobileBoth() {}
    virtual void ClearMobileCal() {}
    virtual void ClearMobileCard() {}
    // Search and sort.
    virtual void GridexFindInColStart() {}
    virtual void GridExFindStart(const QString& /*text*/) {}
    virtual void SortGridEX() {}
    // Help, about box, options dialog (shown modally; it ends the options
    // command when it unloads, Main_Form::endOptionsCommand).
    virtual void CallHelp() {}
    virtual void ShowAbout() {}
    virtual void ShowOptions() {}
    // Entries.
    virtual void NewEntry() {}
    virtual void OpenEntry() {}
    virtual void DeleteEntry() {}
    // Deletes the table's current entry (kind 1 calendar) on its sides and
    // in the table, without a question; refetch rebinds the calendar grid.
    virtual bool EntryDelete(adodb::Recordset& /*table*/, int16_t /*kind*/, int16_t /*ask*/, int16_t /*refetch*/)
    {
        return true;
    }
    // Clears both flags of the current entry and deletes it as its view does.
    virtual void StartDeleteEntry(adodb::Recordset& /*table*/) {}
    // Deletes the current contact on each side whose flag was cleared (the
    // row goes when no side is left); false after a reported error.
    virtual bool vCardEntryDelete(adodb::Recordset& /*table*/, bool /*refetch*/) { return true; }
    // The sync summary window, shown modally.
    virtual void ShowLog() {}
    // Carries out the queued changes of the current view; false when it failed.
    virtual bool TransfertoMobile(adodb::Recordset& /*contactPending*/, adodb::Recordset& /*calendarPending*/)
    {
        return true;
    }
    virtual void SyncMain() {}
    // Ends the program after the main window was unloaded.
    virtual void EndProgram() {}

    // Pending lists one by one; false when a transfer failed.
    virtual bool TransfervCal(adodb::Recordset& /*pending*/) { return true; }
    virtual bool TransfervCard(adodb::Recordset& /*pending*/) { return true; }
    // Reads of one side into the grid tables.
    virtual void vCalReadMobile(int16_t /*quiet*/) {}
    virtual void vCardReadMobile(int16_t /*quiet*/) {}
    virtual void vCalReadOutlook() {}
    // Deleting every phone entry the table shows: all deleted, stopped by
    // the user, or failed with a reported error.
    enum class DeleteAll { Done, Cancelled, Failed };
    virtual DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset& /*table*/) { return DeleteAll::Done; }
    virtual DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset& /*table*/) { return DeleteAll::Done; }
    virtual void DeleteMobFile() {}
    // The phone information; true when the phone answered.
    virtual bool RLXInfoAll();
    // Colours the calendar rows inside the sync window.
    virtual void EntryBackround() {}
    // The nearly-full warning of the phone calendar.
    virtual void MobileEntriesPruefung() {}
    // The log of the run to its file.
    virtual void logWriteFile() {}
    // Unloads every window but this one and the progress window.
    virtual void UnloadOtherForms() {}
};

// The installed operations (the defaults when none is installed); cleared by
// prog().reset().
MainOperations& mainOperations();
void setMainOperations(MainOperations* operations);
