// The grid commands' services in the running program.

#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/tables/plmadodb.h"
#include "pelmora/windowlinks/grid_commands.h"
#include "platform/errors/vberror.h"

namespace WindowLinks {

namespace {

// A table that was never made raises the runtime's "object not set".
adodb::Recordset& table(const std::shared_ptr<adodb::Recordset>& t)
{
    return PLMADODB::existing(t, QStringLiteral("Main_Form"));
}

// Tables are looked up in the program state at each call and not kept, since a clear may put
// another table in the same place.
class LiveServices : public GridCommandServices {
public:
    // Only binds the reference: MainCommands passes itself here while its own members are still
    // being built, so no operation may be called yet.
    explicit LiveServices(MainOperations& operations) : m_op(operations) {}

    bool transferView() override
    {
        ProgramState& p = prog();
        // Both pending tables must exist whichever view is shown; a missing one raises before the
        // transfer starts.
        return m_op.TransfertoMobile(table(p.ContactPendingRecordset), table(p.CalendarPendingRecordset));
    }
    bool transferCalendar() override { return m_op.TransfervCal(table(prog().CalendarPendingRecordset)); }
    bool transferContacts() override { return m_op.TransfervCard(table(prog().ContactPendingRecordset)); }
    void readOutlookCalendar() override { m_op.vCalReadOutlook(); }
    void readOutlookContacts() override
    {
        ProgramState& p = prog();
        // Goes straight to the Outlook reader, not through m_op. A missing contact table raises
        // here, while MainCommands::vCalReadOutlook passes over a missing calendar table.
        MOSOutlook::vCardReadOutlook(0, p.OLContactFolder, table(p.ContactGridRecordset), 0);
    }
    void readPhoneCalendar() override { m_op.vCalReadMobile(0); }
    void readPhoneContacts() override { m_op.vCardReadMobile(0); }
    void showSummary() override
    {
        // Without installed transfer windows the pointer is null and the log window takes their
        // place.
        if (Mobile::TransferWindows* windows = Mobile::transferWindows())
            windows->showSyncSummary();
        else
            m_op.ShowLog();
    }
    void entryBackround() override { m_op.EntryBackround(); }

private:
    // Not owned; it must outlive this object.
    MainOperations& m_op;
};

} // namespace

std::unique_ptr<GridCommandServices> liveGridServices(MainOperations& operations)
{
    return std::make_unique<LiveServices>(operations);
}

} // namespace WindowLinks
