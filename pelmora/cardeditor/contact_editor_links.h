#pragma once
// What the contact editor asks of the areas beside it: the main window (its
// window, contact grid, status panel and about box) and the two sides a
// contact is stored on (the phone and Outlook writers, the deletion, the
// clean-ups after a failure, the snapshot file and the phone link). The
// start-up installs both (installContactEditor); prog().reset() clears them.
// Without a main window link the editor raises error 91; without a sides
// link it uses the program's own writers.

#include "platform/adodb/recordset.h"
#include "platform/forms/form.h"

#include <QString>

namespace CardEditor {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual forms::Form& mainForm() = 0;
    // GridEXCard: rebound to its table; its current row (1-based) read and set.
    virtual void rebindContactGrid() = 0;
    virtual int contactGridRow() = 0;
    virtual void setContactGridRow(int row) = 0;
    // Main_Form.SetProgressStatus(OutlookName, False) and the phone status.
    virtual void refreshStatus() = 0;
    // The about box, modal over the editor.
    virtual void showAbout(forms::Form& owner) = 0;
};
void setMainWindowLink(MainWindowLink* link);
MainWindowLink& mainWindow();

// The writers and clean-ups the save and the delete command use.
class ContactSides {
public:
    virtual ~ContactSides() = default;
    // Mobile.SendSinglevCardEntry of the row, learning the phone's name.
    virtual bool phoneWrite(adodb::Recordset& row) = 0;
    // MOSOutlook.vCardWriteOutookEntry of the row into OLContactFolder.
    virtual bool outlookWrite(adodb::Recordset& row, bool isNew) = 0;
    // The phone side of the contact table cleaned up after a failed write.
    virtual void afterPhoneFailure() = 0;
    // The Outlook side of the grid table taken out and read again.
    virtual void afterOutlookFailure(adodb::Recordset& grid) = 0;
    // The contact of the grid table's current row deleted on the sides whose
    // flag (PIM, Mobile) is cleared, the row leaving when none stays.
    virtual void deleteEntry(adodb::Recordset& grid) = 0;
    // MobFile.txt rewritten from the grid table.
    virtual void writeMobFile(adodb::Recordset& grid) = 0;
    // ComDrvCode.InitComm / DeinitComm.
    virtual bool initComm() = 0;
    virtual void deinitComm() = 0;
};
void setContactSides(ContactSides* sides);
ContactSides& contactSides();

// A language text by id.
QString text(int id);

} // namespace CardEditor
