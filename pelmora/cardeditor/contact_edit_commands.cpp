/*
 * Runs the contact editor's commands: it labels the menus and toolbar, answers clicks on them and
 * on the two target boxes, and decides at closing whether typed text is saved or dropped. A tool
 * click goes through ActiveBar21_ToolClick to a command method, which leaves the storing to
 * vCardEntrySave or to the writers behind contactSides(). The methods share the grid table, the
 * working row and the new-entry flag in the program state, and m_loaded in the form. A change test
 * and the save it leads to must run before these are replaced, since they read them.
 */
#include "pelmora/cardeditor/contact_edit.h"

#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/allgemein_contactpair.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"

using CardEditor::text;

namespace {

const QString Menu = QStringLiteral("Menu");
const QString Toolbar = QStringLiteral("Toolbar");
const QString Hilfe = QStringLiteral("Hilfe");

// Read from the program state at each call and not kept, because vCardNeuBearbeitung turns the
// flag on while the editor stays open.
bool isNew()
{
    return prog().NewEntryFlags[1] != 0;
}

adodb::Recordset& table(std::shared_ptr<adodb::Recordset>& t)
{
    return PLMADODB::existing(t, QStringLiteral("ContactEdit"));
}

// The delete warning for a contact. A failed warning also marks the delete
// as cancelled; that mark is taken back here so that it cannot cancel the
// next question, and the error goes on to the caller's report.
void confirmDelete(adodb::Recordset& table, int16_t staysPIM, int16_t staysMobile)
{
    try {
        Allgemein::ConfirmEntryDelete(table, 2, staysPIM, staysMobile);
    } catch (...) {
        prog().DeleteCancelFlag = 0;
        throw;
    }
}

// The contact being edited is this table's current row, so code that sets its flags and then
// deletes it must not move the table in between.
adodb::Recordset& grid()
{
    return table(prog().ContactGridRecordset);
}

// Typed values are gathered in this row before they go to the phone, to Outlook and to the grid
// table. vCardEditChangedControl compares the boxes with it.
adodb::Recordset& work()
{
    return table(prog().ContactWorkRecordset);
}

// The working row's fields the change test compares, in its order, with
// their boxes.
const std::array<std::pair<ContactEdit::TextField, const char*>, ContactEdit::kTextFields> kCompareOrder{{
    {ContactEdit::fLastName, "LastName"},
    {ContactEdit::fFirstName, "FirstName"},
    {ContactEdit::fCompany, "Company"},
    {ContactEdit::fPhone, "Phone"},
    {ContactEdit::fPhoneWork, "PhoneWork"},
    {ContactEdit::fPhoneMobile, "PhoneMobile"},
    {ContactEdit::fFax, "Fax"},
    {ContactEdit::feMail, "eMail"},
    {ContactEdit::fStreet, "Street"},
    {ContactEdit::fCity, "City"},
    {ContactEdit::fZipCode, "ZipCode"},
    {ContactEdit::fCountry, "Country"},
    {ContactEdit::fURL, "URL"},
}};

} // namespace

void ContactEdit::InitActiveBar()
{
    trappedVoid("ContactEdit", "InitActiveBar", [&] {
        forms::Band& menu = ActiveBar21.Bands(Menu);
        menu.Tools(QStringLiteral("neu")).setCaption(text(560));
        menu.Tools(QStringLiteral("loeschen")).setCaption(text(561));
        menu.Tools(QStringLiteral("speichern_schliessen")).setCaption(text(593));
        menu.Tools(QStringLiteral("schliessen")).setCaption(text(594));
        forms::Band& help = ActiveBar21.Bands(Hilfe);
        help.Tools(Hilfe).setCaption(text(454));
        help.Tools(QStringLiteral("Ueber")).setCaption(text(562));
        forms::Band& main = ActiveBar21.Bands(QStringLiteral("ContactMain_Menu"));
        main.Tools(QStringLiteral("Kontakt")).setCaption(text(595));
        main.Tools(Hilfe).setCaption(text(454));
        help.Tools(Hilfe).setCaption(text(464));
        // The toolbar's tools carry keys the menu uses too, but they are given tooltips here and
        // no caption.
        forms::Band& bar = ActiveBar21.Bands(Toolbar);
        bar.Tools(QStringLiteral("neu")).setToolTipText(text(563));
        bar.Tools(QStringLiteral("loeschen")).setToolTipText(text(564));
        bar.Tools(QStringLiteral("speichern_schliessen")).setToolTipText(text(565));
        // Just the menu entry is hidden; ActiveBar21_ToolClick still answers its key.
        menu.Tools(QStringLiteral("schliessen")).setVisible(false);
        ActiveBar21.setTitleText(text(596));
    });
}

void ContactEdit::SetImages_ContactEdit()
{
    trappedVoid("ContactEdit", "SetImages_ContactEdit", [&] {
        // The band is held by reference, which works because the band names are constants of this
        // file and outlive the table.
        struct Picture {
            const QString& band;
            const char* tool;
            const char* name;
        };
        // A tool that stands in both the menu and the toolbar is listed twice, because the lookup
        // goes by band and key.
        for (const Picture& p : {Picture{Menu, "neu", "NEW"}, {Menu, "loeschen", "LOESCHEN"},
                                 {Menu, "speichern_schliessen", "SAVE"}, {Hilfe, "Hilfe", "HELP"},
                                 {Hilfe, "Ueber", "UEBER"}, {Toolbar, "neu", "NEW"}, {Toolbar, "loeschen", "LOESCHEN"},
                                 {Toolbar, "speichern_schliessen", "SAVE"}})
            ActiveBar21.Bands(p.band)
                .Tools(QString::fromLatin1(p.tool))
                .setPicture(0, forms::pictures::LoadResPicture(QString::fromLatin1(p.name)));
        setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
        // The frames' pictures are resources named after their controls;
        // a missing one leaves its place empty.
        for (forms::Image* image : {&ImageVIP, &ImageMobile, &ImagePIM, &GesichtImage, &HausImage, &PhoneImage, &WebImage})
            if (forms::pictures::has(image->Name()))
                image->setPicture(forms::pictures::LoadResPicture(image->Name()));
    });
}

// Deleting needs a side to delete from, so the command is on while at least one target box is
// ticked. The menu entry and the toolbar button are switched together so that they cannot
// disagree.
void ContactEdit::setDeleteTools()
{
    const bool on = PIMEintragCheck.Value() == 1 || MobileEintragCheck.Value() == 1;
    ActiveBar21.Bands(Toolbar).Tools(QStringLiteral("loeschen")).setEnabled(on);
    ActiveBar21.Bands(Menu).Tools(QStringLiteral("loeschen")).setEnabled(on);
}

// Menu and toolbar share their keys, so one branch serves both places, and a key without a branch
// does nothing. The trap here also covers saveAndClose and deleteCommand, which have none of their
// own.
void ContactEdit::ActiveBar21_ToolClick(forms::Tool& tool)
{
    trappedVoid("ContactEdit", "ActiveBar21_ToolClick", [&] {
        const QString key = tool.Key();
        if (key == QLatin1String("Ueber"))
            CardEditor::mainWindow().showAbout(*this);
        else if (key == QLatin1String("Hilfe"))
            Allgemein::CallHelp();
        else if (key == QLatin1String("schliessen"))
            Unload();
        else if (key == QLatin1String("neu"))
            vCardNeuBearbeitung(work());
        else if (key == QLatin1String("speichern_schliessen"))
            saveAndClose();
        else if (key == QLatin1String("loeschen"))
            deleteCommand();
    });
}

// Nothing is trimmed, so a box holding a single space counts as a name.
bool ContactEdit::bothNamesEmpty()
{
    return LastNameText.Text().isEmpty() && FirstNameText.Text().isEmpty();
}

// Relies on the TextField values running from 0 to kTextFields - 1 without a gap, since the cast
// turns the counter into a field.
bool ContactEdit::anyText()
{
    for (int f = 0; f < kTextFields; ++f)
        if (!textBox(TextField(f)).Text().isEmpty())
            return true;
    return false;
}

// Stores the contact as the target boxes say and closes the editor. With both boxes clear, an
// existing contact is taken off both sides and no name is asked for. With a box ticked a name is
// required; without one the editor stays open and the focus goes to the last name.
void ContactEdit::saveAndClose()
{
    Allgemein::SwitchMousCursor(*this);
    auto& sides = CardEditor::contactSides();
    if (PIMEintragCheck.Value() != 1 && MobileEintragCheck.Value() != 1) {
        // Only targets the display really showed may say "stored nowhere".
        if (!isNew() && m_targetsShown) {
            // deleteEntry removes the sides whose flag is cleared in the current grid row, so both
            // flags have to be cleared before the call.
            rowaccess::set(grid(), "PIM", vb::Variant(false));
            rowaccess::set(grid(), "Mobile", vb::Variant(false));
            sides.deleteEntry(grid());
        }
        Allgemein::ResetMousCursor(*this);
        Unload();
        return;
    }
    if (MobileEintragCheck.Value() == 1)
        sides.initComm();
    if (bothNamesEmpty()) {
        Allgemein::ResetMousCursor(*this);
        LastNameText.SetFocus();
        return;
    }
    // The save has to come before Unload, because Form_QueryUnload empties the working row when
    // the window closes.
    vCardEntrySave(grid(), work());
    sides.deinitComm();
    Allgemein::ResetMousCursor(*this);
    Unload();
}

// Deletes the shown contact from both sides after a question, then closes the editor. A new
// contact has nothing stored yet, so it closes without the question.
void ContactEdit::deleteCommand()
{
    auto& p = prog();
    if (!isNew()) {
        confirmDelete(grid(), 0, 0);
        // The answer comes back through the program state and not as a return value, so the code
        // that asked must also take the mark back.
        if (p.DeleteCancelFlag != 0) {
            // Cancelled: the editor stays open with what was typed.
            p.DeleteCancelFlag = 0;
            return;
        }
        Allgemein::SwitchMousCursor(*this);
        adodb::Recordset& g = grid();
        if (g.RecordCount() > 0) {
            auto& sides = CardEditor::contactSides();
            // The short circuit opens the phone link just for a contact held on the phone. If the
            // link does not open, the contact is deleted on neither side.
            const bool gate = !rowaccess::flag(g, "Mobile") || sides.initComm();
            if (gate) {
                rowaccess::set(g, "PIM", vb::Variant(false));
                rowaccess::set(g, "Mobile", vb::Variant(false));
                sides.deleteEntry(g);
                CardEditor::mainWindow().rebindContactGrid();
                sides.deinitComm();
            }
        }
        Allgemein::ResetMousCursor(*this);
    }
    Unload();
}

// Offers to store the changes; an answer other than Yes writes nothing. With neither target box
// ticked the save still runs, and vCardEntrySave then handles the contact as one to be removed.
void ContactEdit::saveAfterQuestion()
{
    if (msgbox::MsgBox(text(583), msgbox::vbYesNo | msgbox::vbQuestion, QStringLiteral("Pelmora")) != msgbox::vbYes)
        return;
    Allgemein::SwitchMousCursor(*this);
    auto& sides = CardEditor::contactSides();
    // A contact meant for the phone is saved only when the link opens, while one for Outlook alone
    // passes the gate without calling initComm.
    const bool gate = MobileEintragCheck.Value() != 1 || sides.initComm();
    if (gate)
        vCardEntrySave(grid(), work());
    sides.deinitComm();
    Allgemein::ResetMousCursor(*this);
}

// No is the default button, so pressing Enter without reading keeps the typed text.
bool ContactEdit::discardWithoutName()
{
    const QString prompt = QStringLiteral("This contact has no name, and a contact needs a last name or a first name "
                                          "to be saved.\r\nClose it and discard your changes? Choose No to go back "
                                          "and enter a name.");
    return msgbox::MsgBox(prompt, msgbox::vbYesNo | msgbox::vbExclamation | msgbox::vbDefaultButton2,
                          QStringLiteral("Pelmora")) == msgbox::vbYes;
}

// Starts an empty contact in the open editor. The change test and the save come first, because
// they need the flag, the working row and the loaded values of the contact shown so far.
void ContactEdit::vCardNeuBearbeitung(adodb::Recordset& w)
{
    trappedVoid("ContactEdit", "vCardNeuBearbeitung", [&] {
        if (vCardEditChangedControl(w) != 0)
            saveAfterQuestion();
        // New begins a new contact, so that a later save cannot write the
        // typed fields over the contact shown before.
        prog().NewEntryFlags[1] = -1;
        PLMADODB::ClearRecordSet(w);
        PLMADODB::vCardCreateNewRecord(w);
        // Emptied before ResetContactEdit, which records the preset boxes in it; in the other
        // order those values would be lost.
        m_loaded = LoadedValues();
        ResetContactEdit();
    });
}

// Empties the boxes and ticks the targets that can take a contact at the moment; a target that
// cannot is cleared and locked.
void ContactEdit::ResetContactEdit()
{
    trappedVoid("ContactEdit", "ResetContactEdit", [&] {
        for (int f = 0; f < kTextFields; ++f)
            textBox(TextField(f)).setText(QString());
        vipCheck.setValue(0);
        const auto& p = prog();
        // With 250 of 250 places used, 250 < 250 fails and the box is locked; with 249 used it is
        // ticked and free. Phone contacts that have not been read lock it too.
        if (p.MobileContactCount < p.MobileContactCapacity && p.MobileContactsRead != 0) {
            MobileEintragCheck.setValue(1);
            MobileEintragCheck.setEnabled(true);
        } else {
            MobileEintragCheck.setEnabled(false);
            MobileEintragCheck.setValue(0);
        }
        if (p.OutlookAvailable != 0 && p.ContactFolderCount > 0) {
            PIMEintragCheck.setEnabled(true);
            PIMEintragCheck.setValue(1);
        } else {
            PIMEintragCheck.setEnabled(false);
            PIMEintragCheck.setValue(0);
        }
        // The presets become the loaded values, so that the save sees the VIP mark as changed only
        // if it was altered afterwards.
        m_loaded.Mobile = MobileEintragCheck.Value();
        m_loaded.VIP = vipCheck.Value();
        m_loaded.PIM = PIMEintragCheck.Value();
        m_targetsShown = true;
    });
}

// Returns -1 for changed and 0 for unchanged. For a new contact typed text alone decides, so the
// preset target boxes bring up no question. An existing contact is compared with the working row,
// and the first difference found ends the test.
int16_t ContactEdit::vCardEditChangedControl(adodb::Recordset& w)
{
    // An error counts as a change: asking once too often loses nothing.
    return trapped("ContactEdit", "vCardEditChangedControl", int16_t(-1), [&]() -> int16_t {
        if (isNew())
            return anyText() ? -1 : 0;
        for (const auto& [field, name] : kCompareOrder) {
            const vb::Variant stored = rowaccess::value(w, name);
            if (stored.isNull())
                continue;
            // Case counts: a case-only edit is written by the save, so it is
            // worth the question too.
            if (textBox(field).Text() != stored.toString())
                return -1;
        }
        struct Box {
            forms::CheckBox* box;
            const char* field;
        };
        for (const Box& b : {Box{&PIMEintragCheck, "PIM"}, {&MobileEintragCheck, "Mobile"}, {&vipCheck, "Categories"}}) {
            // Just the value 1 is a tick; another state compares as not ticked with the flag in
            // the row.
            const bool ticked = b.box->Value() == 1;
            if (ticked != rowaccess::flag(w, b.field))
                return b.box->Enabled() ? -1 : 0;
        }
        return 0;
    });
}

// Asks for confirmation when a target box of a stored contact is cleared, and ticks the box again
// if the user cancels. The contact itself is not removed here; that is left to the save.
void ContactEdit::targetBoxChanged(forms::CheckBox& box, bool phoneBox)
{
    trappedVoid("ContactEdit", phoneBox ? "MobileEintragCheck_Click" : "PIMEintragCheck_Click", [&] {
        auto& p = prog();
        // The table pointer is tested directly and not through grid(), so that a missing table
        // simply means no question.
        if (p.ContactGridRecordset && p.ContactGridRecordset->RecordCount() > 0 && !isNew() &&
            box.Value() != 1) {
            adodb::Recordset& g = *p.ContactGridRecordset;
            if (rowaccess::flag(g, phoneBox ? "Mobile" : "PIM")) {
                // The two values name the side that keeps the contact. If it is held on both and
                // the phone box is cleared, staysPIM is -1 and staysMobile is 0; if it is held on
                // the phone alone, both are 0.
                const int16_t staysPIM = phoneBox && rowaccess::flag(g, "PIM") ? -1 : 0;
                const int16_t staysMobile = !phoneBox && rowaccess::flag(g, "Mobile") ? -1 : 0;
                confirmDelete(g, staysPIM, staysMobile);
                if (p.DeleteCancelFlag != 0) {
                    // Setting the box back to 1 cannot lead to a second question, since the test
                    // above requires a value other than 1.
                    box.setValue(1);
                    p.DeleteCancelFlag = 0;
                }
            }
        }
    });
    // This has a trap of its own, so that the delete tools follow the boxes even if the question
    // above ended in an error.
    trappedVoid("ContactEdit", phoneBox ? "MobileEintragCheck_Click" : "PIMEintragCheck_Click",
                [&] { setDeleteTools(); });
}

void ContactEdit::MobileEintragCheck_Click()
{
    targetBoxChanged(MobileEintragCheck, true);
}

void ContactEdit::PIMEintragCheck_Click()
{
    targetBoxChanged(PIMEintragCheck, false);
}

// Questions are asked only when the window is closed by its control menu; the Unload calls of the
// commands have already settled what to store. A new contact without a ticked target closes
// unasked as well.
void ContactEdit::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode)
{
    trappedVoid("ContactEdit", "Form_QueryUnload", [&] {
        const bool anyTarget = PIMEintragCheck.Value() == 1 || MobileEintragCheck.Value() == 1;
        if (UnloadMode == forms::vbFormControlMenu && (!isNew() || anyTarget)) {
            if (bothNamesEmpty()) {
                // Without a name nothing can be stored. Unchanged, the
                // contact stays as it was and the window closes; changes are
                // discarded only when the user says so, told why.
                const bool changed = isNew() ? anyText() : vCardEditChangedControl(work()) != 0;
                if (changed && !discardWithoutName()) {
                    Cancel = 1;
                    LastNameText.SetFocus();
                }
            } else if (vCardEditChangedControl(work()) != 0) {
                saveAfterQuestion();
                ResetContactEdit();
            }
        }
    });
    // Kept apart from the block above so that an error there does not leave the working row
    // filled. A refused close keeps the row, because the user goes on editing it.
    if (Cancel != 1)
        trappedVoid("ContactEdit", "Form_QueryUnload", [&] { PLMADODB::ClearRecordSet(work()); });
}
