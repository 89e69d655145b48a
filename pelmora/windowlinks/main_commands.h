#pragma once
// The main window's commands carried out by the areas that own them: the
// phone reads and deletions, the Outlook reads, the save of the queued
// changes, search, sort, about box, options dialog, help and log windows.
// Every other command goes on to the operations installed before these
// (the grid editing, the editors, the automatic sync), or to the defaults.

#include "pelmora/mainwindow/main_operations.h"

class Main_Form;

namespace WindowLinks {

class MainCommands : public MainOperations {
public:
    explicit MainCommands(Main_Form& main) : m_main(main) {}
    // The operations the commands not carried out here go to.
    void setNext(MainOperations& next) { m_next = &next; }

    void ReadOrganizer() override;
    void ReadOrganizerBoth() override;
    void ReadOrganizerCal() override;
    void ReadOrganizerCard() override;
    void ReadMobile() override;
    void ReadMobileBoth() override;
    void ReadMobileCal() override;
    void ReadMobileCard() override;
    void ClearMobile() override;
    void ClearMobileBoth() override;
    void ClearMobileCal() override;
    void ClearMobileCard() override;
    void GridexFindInColStart() override;
    void GridExFindStart(const QString& text) override;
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

    // Carried out by the operations installed before.
    void TransferBoth() override { m_next->TransferBoth(); }
    void TransferCal() override { m_next->TransferCal(); }
    void TransferCard() override { m_next->TransferCard(); }
    void ClearGrid() override { m_next->ClearGrid(); }
    void ClearGridBoth() override { m_next->ClearGridBoth(); }
    void ClearGridCal() override { m_next->ClearGridCal(); }
    void ClearGridCard() override { m_next->ClearGridCard(); }
    void NewEntry() override { m_next->NewEntry(); }
    void OpenEntry() override { m_next->OpenEntry(); }
    void DeleteEntry() override { m_next->DeleteEntry(); }
    void SyncMain() override { m_next->SyncMain(); }
    void EndProgram() override { m_next->EndProgram(); }
    bool RLXInfoAll() override { return m_next->RLXInfoAll(); }
    void EntryBackround() override { m_next->EntryBackround(); }

private:
    void clearPhone(bool calendar, bool contacts);

    Main_Form& m_main;
    MainOperations m_defaults;
    MainOperations* m_next = &m_defaults;
};

} // namespace WindowLinks
