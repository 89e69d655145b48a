/*
 * Stores the edited contact: the boxes go into the working row, the row goes to the phone and to
 * Outlook, and the result is copied to the grid table. Which side is written, added or dropped
 * follows from the step between the loaded entry type and the new one, where 1 is Outlook, 2 the
 * phone and 3 both. A side is given up only after the write to the remaining side has succeeded. A
 * failed phone write ends the save, while a failed Outlook write lets it run on without the final
 * copy to the grid.
 */
#include "pelmora/cardeditor/contact_edit.h"

#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/allgemein_textlimits.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/numbers.h"

namespace {

using rowaccess::set;
using vb::Variant;

// Each text field with its Outlook copy, in the order of ContactEdit::TextField.
const std::array<std::pair<const char*, const char*>, ContactEdit::kTextFields> kSaveFields{{
    {"FirstName", "PIMFirstName"},
    {"LastName", "PIMLastName"},
    {"Company", "PIMCompany"},
    {"Street", "PIMStreet"},
    {"ZipCode", "PIMZipCode"},
    {"City", "PIMCity"},
    {"Country", "PIMCountry"},
    {"Phone", "PIMPhone"},
    {"PhoneWork", "PIMPhoneWork"},
    {"PhoneMobile", "PIMPhoneMobile"},
    {"Fax", "PIMFax"},
    {"eMail", "PIMeMail"},
    {"URL", "PIMURL"},
}};

const QString Vip = QStringLiteral("VIP");
const QString Separator = QStringLiteral("; ");

// The category list as its entries ("a; VIP" holds "a" and "VIP").
QStringList categories(const QString& list)
{
    // An empty list yields one empty entry, not none, since split returns the empty string as a
    // single part.
    QStringList items;
    for (const QString& item : list.split(QLatin1Char(';')))
        items << item.trimmed();
    return items;
}

} // namespace

namespace CardEditor {

// The VIP mark in the Outlook category list: an entry of its own, matched
// exactly, so that "VIPER" or "Non-VIP" are neither taken for it nor cut.
QString withVipCategory(const QString& list, bool vip)
{
    QStringList items = categories(list);
    if (vip) {
        if (items.contains(Vip))
            return list;
        // "Friends" becomes "Friends; VIP", and a blank list becomes "VIP" without a leading
        // separator.
        return list.trimmed().isEmpty() ? Vip : list + Separator + Vip;
    }
    // Without the mark the list goes back untouched, so its spacing is rewritten only when an
    // entry is really removed.
    if (!items.contains(Vip))
        return list;
    items.removeAll(Vip);
    // Empty entries go too: "a;;VIP" splits into "a", "" and "VIP" and ends as "a".
    items.removeAll(QString());
    return items.join(Separator);
}

} // namespace CardEditor

// Expects the grid table on the contact's row, unless the contact is new. Returns false when no
// target is ticked, when the phone write fails or on an error. A failed Outlook write alone still
// gives true.
bool ContactEdit::vCardEntrySave(adodb::Recordset& grid, adodb::Recordset& work)
{
    return trapped("ContactEdit", "vCardEntrySave", false, [&] {
        Allgemein::SwitchMousCursor(*this);
        auto& p = prog();
        auto& sides = CardEditor::contactSides();
        const bool newContact = p.NewEntryFlags[1] != 0;
        const bool pimBox = PIMEintragCheck.Value() == 1;
        const bool mobileBox = MobileEintragCheck.Value() == 1;

        if (!pimBox && !mobileBox) {
            // Reached from saveAfterQuestion when both boxes are clear; saveAndClose deals with
            // that case before calling.
            if (!newContact && m_targetsShown) {
                set(grid, "PIM", Variant(false));
                set(grid, "Mobile", Variant(false));
                sides.deleteEntry(grid);
            }
            Allgemein::ResetMousCursor(*this);
            return false;
        }

        bool changed = false;
        for (int f = 0; f < kTextFields; ++f) {
            const QString typed = textBox(TextField(f)).Text();
            // Exact comparison: a change of letter case is a change.
            const bool differs = typed != m_loaded.texts[std::size_t(f)];
            // A new contact has its fields written even where they are empty, but only a real
            // difference from the loaded text sets the changed mark.
            if (differs || newContact) {
                // The comparison used the text as typed; control characters are taken out just for
                // storing, and both copies receive the same cleaned value.
                const Variant value(Allgemein::RemoveCTRLCharactersFromString(typed));
                set(work, kSaveFields[std::size_t(f)].first, value);
                set(work, kSaveFields[std::size_t(f)].second, value);
                if (differs)
                    changed = true;
            }
        }
        set(work, "IsChanged", Variant(!newContact && changed));

        const int16_t vip = vipCheck.Value();
        // Ticking VIP on a contact with the Outlook list "Friends" stores a true flag, "Friends;
        // VIP" for Outlook and "VIP" for the phone.
        if (vip != m_loaded.VIP || newContact) {
            if (vip != m_loaded.VIP)
                changed = true;
            const bool on = vip == 1;
            set(work, "Categories", Variant(on));
            set(work, "CategoriesText", Variant(CardEditor::withVipCategory(rowaccess::text(work, "CategoriesText"), on)));
            set(work, "MobileCategoriesText", Variant(on ? Vip : QString()));
        }

        // With neither box ticked the method has already returned, so the remaining value 1 means
        // Outlook alone.
        const int16_t newType = pimBox && mobileBox ? 3 : (mobileBox ? 2 : 1);
        set(work, "EntryType", Variant(newType));
        set(work, "PIM", Variant(pimBox));
        set(work, "Mobile", Variant(mobileBox));
        // The row is completed before the writers below are handed it.
        work.Update();

        bool phoneWritten = false;
        bool outlookWritten = false;
        bool outlookFailed = false;
        // A failed phone write cleans the phone side up and ends the save.
        const auto phoneWrite = [&] {
            if (sides.phoneWrite(work)) {
                phoneWritten = true;
                return true;
            }
            sides.afterPhoneFailure();
            return false;
        };
        // A failure does not end the save as a phone failure does; it is remembered in
        // outlookFailed, so callers may ignore the result.
        const auto outlookWrite = [&](bool isNew) {
            if (sides.outlookWrite(work, isNew)) {
                outlookWritten = true;
                return true;
            }
            sides.afterOutlookFailure(grid);
            outlookFailed = true;
            return false;
        };
        // Called only where the phone gains a contact: a new one, or one that was in Outlook
        // alone. Rewriting a contact the phone already holds must not raise the count.
        const auto count = [&] {
            p.MobileContactCount = vb::checked16(p.MobileContactCount + 1);
            p.MobileContactsRead = -1;
        };
        const auto newGridRow = [&] {
            PLMADODB::vCardCreateNewRecord(grid);
            PLMADODB::CopyFromRecordset(grid, work);
        };
        // Drops one side of the grid row (the sides named by typeBefore go),
        // leaving a fresh row with the type the rest of the save fills.
        const auto dropSide = [&](int16_t typeBefore, int16_t rowType, const char* clearedFlag) {
            set(grid, "EntryType", Variant(typeBefore));
            set(grid, "PIM", Variant(false));
            set(grid, "Mobile", Variant(false));
            sides.deleteEntry(grid);
            // The calls below each follow a successful write, so the copy at the end of the save
            // fills this fresh row.
            PLMADODB::vCardCreateNewRecord(grid);
            set(grid, "EntryType", Variant(rowType));
            set(grid, clearedFlag, Variant(false));
        };

        // Taken from the loaded values, because the working row already carries the new type.
        const int16_t oldType = m_loaded.EntryType;
        if (newContact) {
            // The phone comes first: if it fails, the save ends before Outlook or the grid has
            // received the new contact.
            if (mobileBox) {
                if (!phoneWrite())
                    return false;
                count();
                newGridRow();
            }
            if (pimBox && outlookWrite(true)) {
                // After a phone write the grid row already exists and just takes over the Outlook
                // data; a second newGridRow would list the contact twice.
                if (phoneWritten)
                    vCard::vCardSyncOutlookEntry(grid, work);
                else
                    newGridRow();
            }
        } else if (oldType == newType) {
            // With the same targets and nothing changed, neither side is written.
            if (changed) {
                if (mobileBox && !phoneWrite())
                    return false;
                if (pimBox)
                    outlookWrite(false);
            }
        } else if (oldType == 1 && newType == 3) {
            // The phone does not hold the contact yet, so it is written even without a change;
            // Outlook is written again only if something changed.
            if (!phoneWrite())
                return false;
            count();
            if (changed)
                outlookWrite(false);
        } else if (oldType == 1 && newType == 2) {
            if (!phoneWrite())
                return false;
            count();
            dropSide(1, 2, "PIM");
        } else if (oldType == 2 && newType == 3) {
            // The reverse case: Outlook needs a new entry in any event, the phone a rewrite only
            // after a change.
            if (outlookWrite(true))
                vCard::vCardSyncOutlookEntry(grid, work);
            if (changed && !phoneWrite())
                return false;
        } else if (oldType == 2 && newType == 1) {
            // The phone copy goes only once Outlook holds the contact.
            if (outlookWrite(true)) {
                vCard::vCardSyncOutlookEntry(grid, work);
                dropSide(2, 2, "Mobile");
            }
        } else if (oldType == 3 && newType == 2) {
            // Written first, dropped after: a failed phone write keeps Outlook's.
            if (!phoneWrite())
                return false;
            dropSide(1, 2, "PIM");
        } else if (oldType == 3 && newType == 1) {
            // If the Outlook write fails, the phone copy stays, so the contact is not lost on both
            // sides.
            if (outlookWrite(false))
                dropSide(2, 1, "Mobile");
        }

        // After a failed Outlook write the grid table was read again, so its
        // current row need not be this contact's: nothing is copied over it.
        if ((phoneWritten || outlookWritten) && !outlookFailed)
            PLMADODB::CopyFromRecordset(grid, work);
        grid.UpdateBatch();
        if (!grid.isEOF() && p.MobileContactsRead != 0 && p.SaveTyp == 1)
            sides.writeMobFile(grid);

        auto& main = CardEditor::mainWindow();
        // Noted before the rebinding so that the row can be selected again afterwards. Positions
        // count from 1; a table without a current row reports a value below that, which the test
        // filters out.
        const int position = grid.AbsolutePosition();
        main.rebindContactGrid();
        if (position > 0 && grid.RecordCount() >= position) {
            grid.setAbsolutePosition(position);
            main.setContactGridRow(position);
        }
        main.refreshStatus();
        Allgemein::ResetMousCursor(*this);
        return true;
    });
}
