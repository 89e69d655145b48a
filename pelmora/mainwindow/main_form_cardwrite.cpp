// Main_Form: the contact grid's row write-back. After the grid committed an
// edited contact, the change log tells which cells really changed; the
// Outlook-side copies and the VIP category follow, the contact is written to
// Outlook and the phone (at once or queued, as the writers decide), a side
// whose flag was cleared is removed, and the table is committed.

#include "pelmora/foundation/allgemein_mobfile.h"
#include "pelmora/foundation/outlook_state.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_cells.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/row_identity.h"
#include "pelmora/mainwindow/vip_category.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/sync/verwaltung.h"

using rowaccess::flag;
using rowaccess::number;
using rowaccess::set;
using rowaccess::text;
using vb::Variant;

namespace {

// The values are the grid's column numbers and index both the log marks and kCardFields. The loop
// over content columns runs from kLastName to kVIP.
enum CardColumn { kPIM = 1, kMobile, kLastName, kFirstName, kCompany, kPhone, kStreet, kZipCode, kCity, kVIP, kCardColumns = kVIP };

// The empty first name fills index 0, so a column number finds its field without an offset. A new
// column has to be added to the enum and here at the same position.
const char* const kCardFields[] = {"",      "PIM",     "Mobile", "LastName", "FirstName", "Company",
                                   "Phone", "Street", "ZipCode", "City",     "Categories"};

// The contact's side removal, found again by its identity afterwards.
void removeClearedSide(adodb::Recordset& t)
{
    const RowIdentity row(t);
    mainOperations().vCardEntryDelete(t, true);
    row.restore(t);
}

} // namespace

// On an error the log is emptied, so the next contact is not judged by old records.
void Main_Form::GridEXCard_AfterUpdate()
{
    if (!trappedVoid("Main_Form", "GridEXCard_AfterUpdate", [&] { contactRowWriteBack(); })) {
        // The failed row leaves no records behind; the grid shows the table
        // again. The queued transfers of other rows stay queued.
        gridEdit().CellChangeLog.clear();
        GridEXCard.ReBind(true);
        GridEXCard.Refetch();
    }
}

// The log is evaluated first, then the dependent fields are set, because the Outlook and phone
// writers work on the row as it stands. Commit, status and rebinding are shared by the deleted and
// the edited contact. A failed phone transfer leaves before them.
void Main_Form::contactRowWriteBack()
{
    auto& p = prog();
    auto& g = gridEdit();
    adodb::Recordset& t = *p.ContactGridRecordset;
    if (t.RecordCount() == 0)
        return g.CellChangeLog.clear();
    // It stays false for a deleted contact, so the phone file is not written again at the end for
    // that case.
    bool anyChanged = false;
    if (!flag(t, "PIM") && !flag(t, "Mobile")) {
        mainOperations().vCardEntryDelete(t, true);
    } else {
        // The two sides and the VIP column are compared as flags, so different spellings of the
        // same state are no change; the other columns are compared as text.
        const auto m = g.CellChangeLog.evaluate(kCardColumns, [&](int col, const QString& old) {
            if (col == kPIM || col == kMobile || col == kVIP)
                return flag(t, kCardFields[col]) != gridcells::oldFlag(old);
            return text(t, kCardFields[col]) != old;
        });
        auto edited = [&](int k) { return m[std::size_t(k)].edited; };
        auto changed = [&](int k) { return m[std::size_t(k)].changed; };
        bool textEdited = false;
        for (int k = kLastName; k <= kVIP; ++k)
            if (edited(k)) {
                set(t, "IsChanged", Variant(true));
                textEdited = true;
            }
        // This follows the loop on purpose: an edited side flag resets the mark even when text was
        // edited too.
        if (edited(kPIM) || edited(kMobile))
            set(t, "IsChanged", Variant(false));
        // The Outlook copies have to match the grid's fields before the contact is written to
        // Outlook further down.
        if (flag(t, "PIM")) {
            static const std::pair<int, const char*> copies[] = {
                {kFirstName, "PIMFirstName"}, {kLastName, "PIMLastName"}, {kCompany, "PIMCompany"},
                {kStreet, "PIMStreet"},       {kZipCode, "PIMZipCode"},   {kCity, "PIMCity"},
                {kPhone, "PIMPhone"}};
            for (const auto& [col, field] : copies)
                if (edited(col))
                    set(t, field, rowaccess::value(t, kCardFields[col]));
        }
        for (int k = 1; k <= kCardColumns; ++k)
            anyChanged = anyChanged || changed(k);
        if (anyChanged) {
            if (edited(kVIP)) {
                // The Outlook text is worked on from its present content, while the phone text is
                // replaced outright by "VIP" or nothing.
                if (flag(t, "Categories")) {
                    set(t, "CategoriesText", Variant(VipCategory::add(text(t, "CategoriesText"))));
                    set(t, "MobileCategoriesText", Variant(QStringLiteral("VIP")));
                } else {
                    set(t, "CategoriesText", Variant(VipCategory::remove(text(t, "CategoriesText"))));
                    set(t, "MobileCategoriesText", Variant(QString()));
                }
            }
            if (flag(t, "PIM")) {
                if (edited(kPIM) || textEdited) {
                    // The flag is set here, so a change means the contact is new to Outlook.
                    int16_t isNew = changed(kPIM) ? -1 : 0;
                    // When the write fails, the Outlook contacts are cleared and read in again,
                    // which may leave no current row.
                    if (!MOSOutlook::vCardWriteOutookEntry(t, isNew, p.OLContactFolder)) {
                        MOSOutlook::ClearOutlookFromGrid(t, 0);
                        MOSOutlook::vCardReadOutlook(-1, p.OLContactFolder, t, 0);
                    }
                }
                // Type 0 stands in for a missing row, so neither case below touches the table.
                const int64_t type = t.isEOF() ? 0 : number(t, "EntryType");
                // The phone held the contact before. Its copy is removed if the phone flag was
                // cleared; otherwise the contact now counts as being on both sides.
                if (type == 2 || type == 3) {
                    if (!flag(t, "Mobile"))
                        removeClearedSide(t);
                    else
                        set(t, "EntryType", Variant(int16_t(3)));
                }
            }
            if (!t.isEOF() && flag(t, "Mobile")) {
                if (edited(kMobile) || textEdited) {
                    bool write = true;
                    // Only a newly ticked contact takes a place and raises the count; later edits
                    // reuse its number.
                    if (changed(kMobile)) {
                        int16_t index = -1;
                        Verwaltung::GetFreeMobileEntryID(t, index);
                        if (index < 0) {
                            // No free place: the contact stays off the phone.
                            set(t, "Mobile", Variant(false));
                            write = false;
                        } else {
                            set(t, "EntryID", Variant(QString::number(index)));
                            // The new number is stored before the contact is sent.
                            t.Update();
                            p.MobileContactCount = int16_t(p.MobileContactCount + 1);
                            p.MobileContactsRead = -1;
                        }
                    }
                    // A failed transfer ends the write-back at once, so the removal of the Outlook
                    // copy below is not reached.
                    if (write && !Mobile::SendSinglevCardEntry(t, true)) {
                        Verwaltung::vCardClearAfterMobileError(false, false);
                        g.CellChangeLog.clear();
                        return;
                    }
                }
                const int64_t type = number(t, "EntryType");
                // The flag is tested again because a contact without a free place has lost it
                // above. Its Outlook copy must then stay.
                if (flag(t, "Mobile") && (type == 1 || type == 3)) {
                    if (!flag(t, "PIM"))
                        removeClearedSide(t);
                    else
                        set(t, "EntryType", Variant(int16_t(3)));
                }
            }
        }
    }
    if (!t.isEOF()) {
        t.UpdateBatch();
        // The phone file is written only after a real change, once the phone's contacts were read,
        // and with SaveTyp 1. It follows the commit.
        if (p.MobileContactsRead != 0 && p.SaveTyp == 1 && anyChanged)
            Allgemein::WriteMobFileforall(t);
    }
    SetProgressStatus(p.OutlookName, false);
    Mobile::SetStatusBarMobile(p.ContactsViewFlag);
    {
        // The rebinding can move the current row, so it is looked up again by its identity.
        const RowIdentity row(t);
        GridEXCard.ReBind(true);
        row.restore(t);
    }
    OnOffActiveBarButton();
    // The log must still hold its records here, as they decide whether the next edit is blocked;
    // it is emptied only at the very end.
    if (!g.CellChangeLog.isEmpty() && g.CardRowLeftByKey == 0)
        g.CardBlockNextEdit = -1;
    g.CardRowLeftByKey = 0;
    g.CellChangeLog.clear();
}
