#pragma once
// The main window's commands carried out by the areas that own them: the
// phone reads and deletions, the entry deletions, the Outlook reads, the
// clears of the grids, the save and transfers of the queued changes, search,
// sort, about box, options dialog, help and log windows.
// Every other command goes on to the operations installed before these
// (the grid editing, the editors, the automatic sync), or to the defaults.

#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/windowlinks/grid_commands.h"

#include <memory>

class Main_Form;

namespace WindowLinks {

class MainCommands : public ForwardingOperations {
public:
    // The commands not carried out here go to the operations set by setNext.
    explicit MainCommands(Main_Form& main)
        : m_main(main), m_gridServices(liveGridServices(*this)), m_grid(main, *m_gridServices)
    {
    }

    void ReadOrganizer() override;
    void ReadOrganizerBoth() override;
    void ReadOrganizerCal() override;
    void ReadOrganizerCard() override;
    void ReadMobile() override;
    void ReadMobileBoth() override;
    void ReadMobileCal() override;
    void ReadMobileCard() override;
    void TransferBoth() override;
    void TransferCal() override;
    void TransferCard() override;
    void ClearGrid() override;
    void ClearGridBoth() override;
    void ClearGridCal() override;
    void ClearGridCard() override;
    // Phone clears (phone_clear_commands.cpp).
    void ClearMobile() override;
    void ClearMobileBoth() override;
    void ClearMobileCal() override;
    void ClearMobileCard() override;
    // Searches and the date-range background (search_commands.cpp).
    void GridexFindInColStart() override;
    void GridExFindStart(const QString& text) override;
    void EntryBackround() override;
    void SortGridEX() override;
    void CallHelp() override;
    void ShowAbout() override;
    void ShowOptions() override;
    void ShowLog() override;
    bool TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending) override;
    bool TransfervCal(adodb::Recordset& pending) override;
    bool TransfervCard(adodb::Recordset& pending) override;
    void vCalReadMobile(int16_t quiet) override;
    void vCardReadMobile(int16_t quiet) override;
    void vCalReadOutlook() override;
    DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset& table) override;
    DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset& table) override;
    void DeleteMobFile() override;
    void MobileEntriesPruefung() override;
    void logWriteFile() override;
    void UnloadOtherForms() override;
    bool vCardEntryDelete(adodb::Recordset& table, bool refetch) override;
    // Deletions (entry_delete.cpp): the confirmed command of the view shown,
    // the start of a delete from both sides, and the calendar decision.
    void DeleteEntry() override;
    void StartDeleteEntry(adodb::Recordset& table) override;
    bool EntryDelete(adodb::Recordset& table, int16_t kind, int16_t silent, int16_t refetch) override;

private:
    bool decideCalendarDelete(adodb::Recordset& table);
    void clearPhone(const char* procedure, bool calendar, bool contacts);

    Main_Form& m_main;
    // The reads, clears and transfers of the grids (grid_commands.h).
    std::unique_ptr<GridCommandServices> m_gridServices;
    GridCommands m_grid;
};

} // namespace WindowLinks
