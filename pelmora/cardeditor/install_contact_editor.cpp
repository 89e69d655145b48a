#include "pelmora/cardeditor/install_contact_editor.h"

#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/smallwindows/frmabout.h"
#include "pelmora/tables/plmadodb.h"

#include <QString>

#include <memory>

namespace CardEditor {

namespace {

class MainFormLink : public MainWindowLink {
public:
    forms::Form& mainForm() override { return Main_Form::instance(); }
    void rebindContactGrid() override { Main_Form::instance().GridEXCard.ReBind(); }
    int contactGridRow() override { return Main_Form::instance().GridEXCard.Row(); }
    void setContactGridRow(int row) override
    {
        forms::Grid& grid = Main_Form::instance().GridEXCard;
        grid.setRow(row);
        grid.MakeRowVisible(row);
    }
    void refreshStatus() override
    {
        Main_Form::instance().SetProgressStatus(prog().OutlookName, false);
        Mobile::SetStatusBarMobile(prog().ContactsViewFlag);
    }
    void showAbout(forms::Form& owner) override { frmAbout::instance().Show(forms::vbModal, &owner); }
};

// The operations installed before, with New and Open of the contact view
// opening the contact editor.
class ContactEntryOperations : public MainOperations {
public:
    explicit ContactEntryOperations(MainOperations& next) : m_next(next) {}

    void NewEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            vCardNewEntry();
        else
            m_next.NewEntry();
    }
    void OpenEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            vCardOpenEntry();
        else
            m_next.OpenEntry();
    }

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
    void DeleteEntry() override { m_next.DeleteEntry(); }
    void ShowLog() override { m_next.ShowLog(); }
    bool TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending) override { return m_next.TransfertoMobile(contactPending, calendarPending); }
    void SyncMain() override { m_next.SyncMain(); }
    void EndProgram() override { m_next.EndProgram(); }
    bool TransfervCal(adodb::Recordset& pending) override { return m_next.TransfervCal(pending); }
    bool TransfervCard(adodb::Recordset& pending) override { return m_next.TransfervCard(pending); }
    void vCalReadMobile(int16_t quiet) override { m_next.vCalReadMobile(quiet); }
    void vCardReadMobile(int16_t quiet) override { m_next.vCardReadMobile(quiet); }
    void vCalReadOutlook() override { m_next.vCalReadOutlook(); }
private:
    MainOperations& m_next;
};

} // namespace

void installContactEditor()
{
    static MainFormLink link;
    setMainWindowLink(&link);
    static std::unique_ptr<ContactEntryOperations> operations;
    operations = std::make_unique<ContactEntryOperations>(mainOperations());
    setMainOperations(operations.get());
}

void vCardNewEntry()
{
    trappedVoid("Main_Form", "vCardNewEntry", [] {
        auto& p = prog();
        if (!p.ContactWorkRecordset)
            return;
        p.NewEntryFlags[1] = -1;
        ContactEdit::instance().Unload();
        PLMADODB::ClearRecordSet(*p.ContactWorkRecordset);
        PLMADODB::vCardCreateNewRecord(*p.ContactWorkRecordset);
        ContactEdit::ContactEditFormShow();
        PLMADODB::ClearRecordSet(*p.ContactWorkRecordset);
    });
}

void vCardOpenEntry()
{
    trappedVoid("Main_Form", "vCardEintragOpen", [] {
        auto& p = prog();
        if (!p.ContactGridRecordset || !p.ContactWorkRecordset || p.ContactGridRecordset->RecordCount() == 0)
            return;
        p.NewEntryFlags[1] = 0;
        ContactEdit::instance().Unload();
        ContactEdit::vCardOpenEntry(*p.ContactGridRecordset, *p.ContactWorkRecordset);
    });
}

} // namespace CardEditor
