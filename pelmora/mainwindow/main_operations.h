#pragma once
// The commands of the main window that other modules carry out: the reads,
// transfers, clears, searches, dialogs and editors the tool keys run, and
// the services of the close guard and the date-range frame. The main window
// calls them through this interface; the modules that own them install their
// implementation (setMainOperations), and tests install a recording one.
// A command that nothing installed reaches the defaults below: each reports
// error 438 naming the command (a wiring fault is never silent), changes
// nothing and answers failure.

#include <cstdint>

class QString;
namespace adodb {
class Recordset;
}

class MainOperations {
public:
    virtual ~MainOperations() = default;

    // Reading (current view, both, calendar, contacts).
    virtual void ReadOrganizer() { missing("ReadOrganizer"); }
    virtual void ReadOrganizerBoth() { missing("ReadOrganizerBoth"); }
    virtual void ReadOrganizerCal() { missing("ReadOrganizerCal"); }
    virtual void ReadOrganizerCard() { missing("ReadOrganizerCard"); }
    virtual void ReadMobile() { missing("ReadMobile"); }
    virtual void ReadMobileBoth() { missing("ReadMobileBoth"); }
    virtual void ReadMobileCal() { missing("ReadMobileCal"); }
    virtual void ReadMobileCard() { missing("ReadMobileCard"); }
    // Queued transfers.
    virtual void TransferBoth() { missing("TransferBoth"); }
    virtual void TransferCal() { missing("TransferCal"); }
    virtual void TransferCard() { missing("TransferCard"); }
    // Clearing the grids and the phone.
    virtual void ClearGrid() { missing("ClearGrid"); }
    virtual void ClearGridBoth() { missing("ClearGridBoth"); }
    virtual void ClearGridCal() { missing("ClearGridCal"); }
    virtual void ClearGridCard() { missing("ClearGridCard"); }
    virtual void ClearMobile() { missing("ClearMobile"); }
    virtual void ClearMobileBoth() { missing("ClearMobileBoth"); }
    virtual void ClearMobileCal() { missing("ClearMobileCal"); }
    virtual void ClearMobileCard() { missing("ClearMobileCard"); }
    // Search and sort.
    virtual void GridexFindInColStart() { missing("GridexFindInColStart"); }
    virtual void GridExFindStart(const QString& /*text*/) { missing("GridExFindStart"); }
    virtual void SortGridEX() { missing("SortGridEX"); }
    // Help, about box, options dialog (shown modally; it ends the options
    // command when it unloads, Main_Form::endOptionsCommand).
    virtual void CallHelp() { missing("CallHelp"); }
    virtual void ShowAbout() { missing("ShowAbout"); }
    virtual void ShowOptions() { missing("ShowOptions"); }
    // Entries.
    virtual void NewEntry() { missing("NewEntry"); }
    virtual void OpenEntry() { missing("OpenEntry"); }
    virtual void DeleteEntry() { missing("DeleteEntry"); }
    // Deletes the table's current entry (kind 1 calendar) on its sides and
    // in the table, without a question; refetch rebinds the calendar grid.
    virtual bool EntryDelete(adodb::Recordset& /*table*/, int16_t /*kind*/, int16_t /*ask*/, int16_t /*refetch*/)
    {
        return missing("EntryDelete");
    }
    // Clears both flags of the current entry and deletes it as its view does.
    virtual void StartDeleteEntry(adodb::Recordset& /*table*/) { missing("StartDeleteEntry"); }
    // Deletes the current contact on each side whose flag was cleared (the
    // row goes when no side is left); false after a reported error.
    virtual bool vCardEntryDelete(adodb::Recordset& /*table*/, bool /*refetch*/) { return missing("vCardEntryDelete"); }
    // The sync summary window, shown modally.
    virtual void ShowLog() { missing("ShowLog"); }
    // Carries out the queued changes of the current view; false when it failed.
    virtual bool TransfertoMobile(adodb::Recordset& /*contactPending*/, adodb::Recordset& /*calendarPending*/)
    {
        return missing("TransfertoMobile");
    }
    virtual void SyncMain() { missing("SyncMain"); }
    // Ends the program after the main window was unloaded.
    virtual void EndProgram() { missing("EndProgram"); }

    // Pending lists one by one; false when a transfer failed.
    virtual bool TransfervCal(adodb::Recordset& /*pending*/) { return missing("TransfervCal"); }
    virtual bool TransfervCard(adodb::Recordset& /*pending*/) { return missing("TransfervCard"); }
    // Reads of one side into the grid tables.
    virtual void vCalReadMobile(int16_t /*quiet*/) { missing("vCalReadMobile"); }
    virtual void vCardReadMobile(int16_t /*quiet*/) { missing("vCardReadMobile"); }
    virtual void vCalReadOutlook() { missing("vCalReadOutlook"); }
    // Deleting every phone entry the table shows: all deleted, stopped by
    // the user, or failed with a reported error.
    enum class DeleteAll { Done, Cancelled, Failed };
    virtual DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset& /*table*/)
    {
        missing("vCalDeleteAllMobileEntries");
        return DeleteAll::Failed;
    }
    virtual DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset& /*table*/)
    {
        missing("vCardDeleteAllMobileEntries");
        return DeleteAll::Failed;
    }
    virtual void DeleteMobFile() { missing("DeleteMobFile"); }
    // The phone information; true when the phone answered.
    virtual bool RLXInfoAll();
    // Colours the calendar rows inside the sync window.
    virtual void EntryBackround() { missing("EntryBackround"); }
    // The nearly-full warning of the phone calendar.
    virtual void MobileEntriesPruefung() { missing("MobileEntriesPruefung"); }
    // The log of the run to its file.
    virtual void logWriteFile() { missing("logWriteFile"); }
    // Unloads every window but this one and the progress window.
    virtual void UnloadOtherForms() { missing("UnloadOtherForms"); }

protected:
    // Reports that `command` has no implementation (error 438 through the
    // error handler, module "MainOperations"); false.
    static bool missing(const char* command);
};

// Operations that pass every command on to the next operations (those
// installed before). An area that carries out a few commands derives from
// it and overrides only those, so a command added later still reaches the
// next operations.
class ForwardingOperations : public MainOperations {
public:
    // Without next operations the commands go to the defaults.
    ForwardingOperations() = default;
    explicit ForwardingOperations(MainOperations& next) : m_next(&next) {}
    ForwardingOperations(const ForwardingOperations&) = delete;
    ForwardingOperations& operator=(const ForwardingOperations&) = delete;

    void setNext(MainOperations& next) { m_next = &next; }
    MainOperations& next() const { return *m_next; }

    void ReadOrganizer() override { m_next->ReadOrganizer(); }
    void ReadOrganizerBoth() override { m_next->ReadOrganizerBoth(); }
    void ReadOrganizerCal() override { m_next->ReadOrganizerCal(); }
    void ReadOrganizerCard() override { m_next->ReadOrganizerCard(); }
    void ReadMobile() override { m_next->ReadMobile(); }
    void ReadMobileBoth() override { m_next->ReadMobileBoth(); }
    void ReadMobileCal() override { m_next->ReadMobileCal(); }
    void ReadMobileCard() override { m_next->ReadMobileCard(); }
    void TransferBoth() override { m_next->TransferBoth(); }
    void TransferCal() override { m_next->TransferCal(); }
    void TransferCard() override { m_next->TransferCard(); }
    void ClearGrid() override { m_next->ClearGrid(); }
    void ClearGridBoth() override { m_next->ClearGridBoth(); }
    void ClearGridCal() override { m_next->ClearGridCal(); }
    void ClearGridCard() override { m_next->ClearGridCard(); }
    void ClearMobile() override { m_next->ClearMobile(); }
    void ClearMobileBoth() override { m_next->ClearMobileBoth(); }
    void ClearMobileCal() override { m_next->ClearMobileCal(); }
    void ClearMobileCard() override { m_next->ClearMobileCard(); }
    void GridexFindInColStart() override { m_next->GridexFindInColStart(); }
    void GridExFindStart(const QString& text) override { m_next->GridExFindStart(text); }
    void SortGridEX() override { m_next->SortGridEX(); }
    void CallHelp() override { m_next->CallHelp(); }
    void ShowAbout() override { m_next->ShowAbout(); }
    void ShowOptions() override { m_next->ShowOptions(); }
    void NewEntry() override { m_next->NewEntry(); }
    void OpenEntry() override { m_next->OpenEntry(); }
    void DeleteEntry() override { m_next->DeleteEntry(); }
    bool EntryDelete(adodb::Recordset& table, int16_t kind, int16_t ask, int16_t refetch) override
    {
        return m_next->EntryDelete(table, kind, ask, refetch);
    }
    void StartDeleteEntry(adodb::Recordset& table) override { m_next->StartDeleteEntry(table); }
    bool vCardEntryDelete(adodb::Recordset& table, bool refetch) override
    {
        return m_next->vCardEntryDelete(table, refetch);
    }
    void ShowLog() override { m_next->ShowLog(); }
    bool TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending) override
    {
        return m_next->TransfertoMobile(contactPending, calendarPending);
    }
    void SyncMain() override { m_next->SyncMain(); }
    void EndProgram() override { m_next->EndProgram(); }
    bool TransfervCal(adodb::Recordset& pending) override { return m_next->TransfervCal(pending); }
    bool TransfervCard(adodb::Recordset& pending) override { return m_next->TransfervCard(pending); }
    void vCalReadMobile(int16_t quiet) override { m_next->vCalReadMobile(quiet); }
    void vCardReadMobile(int16_t quiet) override { m_next->vCardReadMobile(quiet); }
    void vCalReadOutlook() override { m_next->vCalReadOutlook(); }
    DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset& table) override
    {
        return m_next->vCalDeleteAllMobileEntries(table);
    }
    DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset& table) override
    {
        return m_next->vCardDeleteAllMobileEntries(table);
    }
    void DeleteMobFile() override { m_next->DeleteMobFile(); }
    bool RLXInfoAll() override { return m_next->RLXInfoAll(); }
    void EntryBackround() override { m_next->EntryBackround(); }
    void MobileEntriesPruefung() override { m_next->MobileEntriesPruefung(); }
    void logWriteFile() override { m_next->logWriteFile(); }
    void UnloadOtherForms() override { m_next->UnloadOtherForms(); }

private:
    MainOperations m_defaults;
    MainOperations* m_next = &m_defaults;
};

// The installed operations (the defaults when none is installed); cleared by
// prog().reset().
MainOperations& mainOperations();
void setMainOperations(MainOperations* operations);
