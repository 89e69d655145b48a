// The main window's commands with the automatic sync carried out here; every
// other command goes on to the operations installed before.

#include "pelmora/autosync/autosync_operations.h"

#include "pelmora/autosync/autosync_run.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"

#include <QString>

#include <memory>

namespace AutoSync {

namespace {

// Puts the automatic sync in front of the main window's existing commands. An Operations object
// wraps the operations that were installed before it, answers SyncMain itself and passes the other
// commands to the wrapped object with their arguments and results unchanged. installOperations
// builds the one instance, keeps it in g_operations and registers it as the current operations.
class Operations final : public MainOperations {
public:
    explicit Operations(MainOperations& next) : m_next(next) {}

    // The qualified name is needed: a plain SyncMain() would find this member and call itself
    // without end. The bool is dropped, as it is false on every path.
    void SyncMain() override { AutoSync::SyncMain(); }

    // From here on the members only forward. A command left out would either stop the class from
    // compiling or run the base class's own body instead of the installed one.
    void ReadOrganizer() override { m_next.ReadOrganizer(); }
    void ReadOrganizerBoth() override { m_next.ReadOrganizerBoth(); }
    void ReadOrganizerCal() override { m_next.ReadOrganizerCal(); }
    void ReadOrganizerCard() override { m_next.ReadOrganizerCard(); }
    void ReadMobile() override { m_next.ReadMobile(); }
    void ReadMobileBoth() override { m_next.ReadMobileBoth(); }
    void ReadMobileCal() override { m_next.ReadMobileCal(); }
    void ReadMobileCard() override { m_next.ReadMobileCard(); }
    void TransferBoth() override { m_next.TransferBoth(); }
    void TransferCal() override { m_next.TransferCal(); }
    void TransferCard() override { m_next.TransferCard(); }
    void ClearGrid() override { m_next.ClearGrid(); }
    void ClearGridBoth() override { m_next.ClearGridBoth(); }
    void ClearGridCal() override { m_next.ClearGridCal(); }
    void ClearGridCard() override { m_next.ClearGridCard(); }
    void ClearMobile() override { m_next.ClearMobile(); }
    void ClearMobileBoth() override { m_next.ClearMobileBoth(); }
    void ClearMobileCal() override { m_next.ClearMobileCal(); }
    void ClearMobileCard() override { m_next.ClearMobileCard(); }
    void GridexFindInColStart() override { m_next.GridexFindInColStart(); }
    void GridExFindStart(const QString& text) override { m_next.GridExFindStart(text); }
    void SortGridEX() override { m_next.SortGridEX(); }
    void CallHelp() override { m_next.CallHelp(); }
    void ShowAbout() override { m_next.ShowAbout(); }
    void ShowOptions() override { m_next.ShowOptions(); }
    void NewEntry() override { m_next.NewEntry(); }
    void OpenEntry() override { m_next.OpenEntry(); }
    void DeleteEntry() override { m_next.DeleteEntry(); }
    void ShowLog() override { m_next.ShowLog(); }
    // The pending lists go on by reference, so the wrapped operations work on the caller's own
    // recordsets, and their result comes back as it is.
    bool TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending) override { return m_next.TransfertoMobile(contactPending, calendarPending); }
    void EndProgram() override { m_next.EndProgram(); }
    bool TransfervCal(adodb::Recordset& pending) override { return m_next.TransfervCal(pending); }
    bool TransfervCard(adodb::Recordset& pending) override { return m_next.TransfervCard(pending); }
    void vCalReadMobile(int16_t quiet) override { m_next.vCalReadMobile(quiet); }
    void vCardReadMobile(int16_t quiet) override { m_next.vCardReadMobile(quiet); }
    void vCalReadOutlook() override { m_next.vCalReadOutlook(); }
    DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset& table) override { return m_next.vCalDeleteAllMobileEntries(table); }
    DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset& table) override { return m_next.vCardDeleteAllMobileEntries(table); }
    void DeleteMobFile() override { m_next.DeleteMobFile(); }
    bool RLXInfoAll() override { return m_next.RLXInfoAll(); }
    void EntryBackround() override { m_next.EntryBackround(); }
    void MobileEntriesPruefung() override { m_next.MobileEntriesPruefung(); }
    void logWriteFile() override { m_next.logWriteFile(); }
    void UnloadOtherForms() override { m_next.UnloadOtherForms(); }

private:
    // Not owned: the wrapped operations have to outlive this object.
    MainOperations& m_next;
};

// Sole owner of the wrapper; setMainOperations gets only the raw pointer.
std::unique_ptr<Operations> g_operations;

} // namespace

void installOperations()
{
    // A function-local static, so the clearing is registered once, however often this function is
    // called.
    static const ClearOnReset clear([] { g_operations.reset(); });
    MainOperations& before = mainOperations();
    // A second call in a row finds the wrapper already current and stops. Without this test the
    // new object would wrap the old one, which the assignment below destroys, leaving m_next
    // dangling. On the first call g_operations is null and the test cannot match.
    if (&before == g_operations.get())
        return;
    // `before` was fetched ahead of the registration below; fetched after it, the wrapper would
    // forward to itself.
    g_operations = std::make_unique<Operations>(before);
    setMainOperations(g_operations.get());
}

} // namespace AutoSync
