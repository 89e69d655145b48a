/*
 * Joins the contact editor and the main window in both directions. The editor reaches the main
 * form, its contact grid and its status line through a link object, while the window's New and
 * Open commands reach the editor through an operations object laid over the one installed before.
 * Both commands fill or empty the shared working recordset around the editor and do nothing while
 * that recordset is absent.
 */
#include "pelmora/cardeditor/install_contact_editor.h"

#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/grid_edit_state.h"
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
        // The row is made current first and then scrolled into view, so the selection cannot end
        // up outside the visible part of the grid.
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
class ContactEntryOperations : public ForwardingOperations {
public:
    explicit ContactEntryOperations(MainOperations& next) : ForwardingOperations(next) {}

    void NewEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            vCardNewEntry();
        else
            next().NewEntry();
    }
    // Nothing opens while a cell edit of either grid is still pending; the
    // calendar editor's new-entry mark is dropped in any case.
    void OpenEntry() override
    {
        prog().NewEntryFlags[0] = 0;
        if (!gridEdit().CellChangeLog.isEmpty())
            return;
        if (prog().ContactsViewFlag != 0)
            vCardOpenEntry();
        else
            next().OpenEntry();
    }
};

} // namespace

void installContactEditor()
{
    // Static, like the operations below, because the setters are handed bare pointers that must
    // stay valid after this function returns.
    static MainFormLink link;
    setMainWindowLink(&link);
    static std::unique_ptr<ContactEntryOperations> operations;
    // The operations in force are read here, before the replacement is set, so next() leads to the
    // former ones and not back to this object.
    operations = std::make_unique<ContactEntryOperations>(mainOperations());
    setMainOperations(operations.get());
}

void vCardNewEntry()
{
    trappedVoid("Main_Form", "vCardNewEntry", [] {
        auto& p = prog();
        if (!p.ContactWorkRecordset)
            return;
        // -1 marks a new contact and 0 an existing one; the flag is set before the editor is
        // loaded again.
        p.NewEntryFlags[1] = -1;
        ContactEdit::instance().Unload();
        // Emptied first, so that the row created next is the only one in the working table.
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
        // An empty contact grid has no current row to copy, so Open ends quietly.
        if (!p.ContactGridRecordset || !p.ContactWorkRecordset || p.ContactGridRecordset->RecordCount() == 0)
            return;
        p.NewEntryFlags[1] = 0;
        ContactEdit::instance().Unload();
        ContactEdit::vCardOpenEntry(*p.ContactGridRecordset, *p.ContactWorkRecordset);
    });
}

} // namespace CardEditor
