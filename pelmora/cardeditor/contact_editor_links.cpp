/*
 * Connects the contact editor with the main window and with the code that writes to the phone and
 * Outlook. Both links are plain pointers that are not owned here, so an installed object must
 * outlive its use. The writers have a built-in default, the main window has none.
 */
#include "pelmora/cardeditor/contact_editor_links.h"

#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/comdrvcode.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phoneread/vcard_merge.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/errors/vberror.h"

namespace CardEditor {

namespace {

MainWindowLink*& windowLink()
{
    static MainWindowLink* current = nullptr;
    return current;
}

ContactSides*& sidesLink()
{
    static ContactSides* current = nullptr;
    return current;
}

// The program's own writers.
class ProgramSides : public ContactSides {
public:
    bool phoneWrite(adodb::Recordset& row) override { return Mobile::SendSinglevCardEntry(row, true); }
    bool outlookWrite(adodb::Recordset& row, bool isNew) override
    {
        int16_t flag = isNew ? -1 : 0;
        return MOSOutlook::vCardWriteOutookEntry(row, flag, prog().OLContactFolder);
    }
    void afterPhoneFailure() override { Verwaltung::vCardClearAfterMobileError(false, false); }
    void afterOutlookFailure(adodb::Recordset& grid) override
    {
        // The Outlook part is removed before it is read in again, so the grid's rows may change
        // and callers must not rely on the current row.
        MOSOutlook::ClearOutlookFromGrid(grid, 0);
        MOSOutlook::vCardReadOutlook(-1, prog().OLContactFolder, grid, 0);
    }
    void deleteEntry(adodb::Recordset& grid) override { vCard::vCardEntryDelete(grid, true); }
    void writeMobFile(adodb::Recordset& grid) override { Allgemein::WriteMobFileforall(grid); }
    bool initComm() override { return ComDrvCode::InitComm(); }
    void deinitComm() override { ComDrvCode::DeinitComm(); }
};

} // namespace

void setMainWindowLink(MainWindowLink* link)
{
    // Created at the first installation and then kept, so the clearing is registered once however
    // often a link is set.
    static const ClearOnReset clear([] { windowLink() = nullptr; });
    windowLink() = link;
}

MainWindowLink& mainWindow()
{
    if (!windowLink())
        vb::Raise(vb::err::ObjectNotSet, QStringLiteral("Main_Form"));
    return *windowLink();
}

void setContactSides(ContactSides* sides)
{
    static const ClearOnReset clear([] { sidesLink() = nullptr; });
    sidesLink() = sides;
}

// The choice is made at each call, so an installed link takes effect at once, and clearing it
// brings the default back.
ContactSides& contactSides()
{
    static ProgramSides program;
    return sidesLink() ? *sidesLink() : program;
}

QString text(int id)
{
    return prog().LanguageTexts[id];
}

} // namespace CardEditor
