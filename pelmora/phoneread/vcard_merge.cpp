/*
 * Deletes contacts on the phone and in Outlook as their side flags demand, merges the phone half
 * of a card into another row, and brings the contact table's cursor to the card shown in the main
 * window's grid. Single deletion and the delete-all walk share entryDelete, where a cleared flag
 * orders a deletion and EntryType tells which sides exist. A failed side leads to a rebuild of the
 * table, after which neither the row nor a remembered position may be used. The grid part has no
 * key to go by and compares the shown texts.
 */
#include "pelmora/phoneread/vcard_merge.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/mobile_status.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "pelmora/phoneread/phoneread_p.h"
#include "pelmora/sync/verwaltung.h"

namespace vCard {

namespace {

using rowaccess::FieldList;

// Same order as the names in deleteFields, since the values index that list.
enum DeleteField { dPIM, dMobile, dEntryType, kDeleteFields };
const FieldList<kDeleteFields> deleteFields{{"PIM", "Mobile", "EntryType"}};

constexpr std::size_t kMobileFields = 17;
// mergeSide relies on two places: Mobile at index 2, passed as flagIndex, and EntryType at the
// end, index 16. New fields belong between them.
const std::array<const char*, kMobileFields> kMobileNames{
    "MobileID",    "EntryFile", "Mobile",  "LastName", "FirstName", "Company",
    "Street",      "City",      "ZipCode", "Country",  "Phone",     "PhoneWork",
    "PhoneMobile", "Fax",       "eMail",   "URL",      "EntryType"};

// Copies the fields of the list but its last (EntryType), which becomes 3
// after the side flag (the list's third field).
template <std::size_t N>
void mergeSide(adodb::Recordset& target, adodb::Recordset& source, const FieldList<N>& targetFields,
               const FieldList<N>& sourceFields, std::size_t flagIndex)
{
    const auto t = targetFields.in(target);
    const auto s = sourceFields.in(source);
    // Stops one short of the end: with 17 fields, i runs from 0 to 15 and EntryType is set instead
    // of copied.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        rowaccess::set(target, t[i], rowaccess::value(source, s[i]));
        // Set right after the flag, so that flag and type agree even if a later field raises an
        // error.
        if (i == flagIndex)
            rowaccess::set(target, t[N - 1], vb::Variant(int16_t(3)));
    }
}

bool removeFromOutlook(adodb::Recordset& table)
{
    Mobile::OutlookSide* outlook = Mobile::outlookSide();
    // Without an Outlook side the removal counts as failed, so the row is not dropped as if it had
    // been deleted.
    return outlook && outlook->RemoveEntryFromOutlook(table);
}

void rebuildOutlook(adodb::Recordset& table)
{
    if (Mobile::OutlookSide* outlook = Mobile::outlookSide())
        outlook->rebuildOutlookContacts(table);
}

// vCardEntryDelete's work; `phoneFailed` tells a failed phone deletion.
bool entryDelete(adodb::Recordset& table, bool refetch, bool& phoneFailed)
{
    // Reset on each call, outside the trapped block, so it has a value even after an early error.
    phoneFailed = false;
    // The result is false only after an error. A side that could not be deleted still gives true;
    // for the phone, `phoneFailed` is the sign of it.
    return trapped("vCard", "vCardEntryDelete", false, [&] {
        const auto f = deleteFields.in(table);
        const bool pim = rowaccess::flag(table, f[dPIM]);
        const bool mobile = rowaccess::flag(table, f[dMobile]);
        // After a failed side the grid table has been rebuilt; the row of the
        // call may have gone or moved, so it is left as the rebuild made it.
        bool rebuilt = false;
        const auto deleteRow = [&] {
            table.Delete();
            table.UpdateBatch();
        };
        // Type 1 has only an Outlook side, 2 only a phone side, 3 both. Losing one side of type 3
        // leaves the type of the other; losing the last one deletes the row.
        switch (rowaccess::number(table, f[dEntryType])) {
        case 3:
            // Outlook goes first, and if it fails the phone is not touched: the rebuild may have
            // put another row under the cursor, and the wrong card could be deleted.
            if (!pim && !removeFromOutlook(table)) {
                rebuildOutlook(table);
                rebuilt = true;
            }
            if (!mobile && !rebuilt && !Mobile::RemoveEntryFromMobile(table)) {
                phoneFailed = true;
                Verwaltung::vCardClearAfterMobileError(false, false);
                rebuilt = true;
            }
            if (rebuilt)
                break;
            // Example: PIM set and Mobile cleared makes the row type 1 once the phone entry is
            // gone. With both flags set nothing was deleted, and the row keeps type 3.
            if (!pim && !mobile)
                deleteRow();
            else if (!pim)
                rowaccess::set(table, f[dEntryType], vb::Variant(int16_t(2)));
            else if (!mobile)
                rowaccess::set(table, f[dEntryType], vb::Variant(int16_t(1)));
            break;
        case 1:
            if (removeFromOutlook(table)) {
                // A phone side that is still flagged keeps the row alive, as type 2.
                if (mobile)
                    rowaccess::set(table, f[dEntryType], vb::Variant(int16_t(2)));
                else
                    deleteRow();
            } else {
                rebuildOutlook(table);
            }
            break;
        case 2:
            if (Mobile::RemoveEntryFromMobile(table)) {
                // In the delete-all walk a card known only to the phone has PIM cleared, so its
                // row goes here.
                if (pim)
                    rowaccess::set(table, f[dEntryType], vb::Variant(int16_t(1)));
                else
                    deleteRow();
            } else {
                phoneFailed = true;
                Verwaltung::vCardClearAfterMobileError(false, false);
            }
            break;
        default: break;
        }
        table.UpdateBatch();
        phoneread::showProgressStatus();
        Mobile::SetStatusBarMobile(prog().ContactsViewFlag);
        // The delete-all walk passes false, which saves a new binding of the grid after every row.
        if (refetch)
            phoneread::rebindGrid(1);
        return true;
    });
}

} // namespace

bool vCardEntryDelete(adodb::Recordset& table, bool refetch)
{
    bool phoneFailed = false;
    // The phone's failure is not passed on: the result is true unless an error was trapped.
    return entryDelete(table, refetch, phoneFailed);
}

bool vCardDeleteAllMobileEntries(adodb::Recordset& table)
{
    bool phoneFailed = false;
    const bool ok = trapped("vCard", "vCardDeleteAllMobileEntries", false, [&] {
        phoneread::progressStart(QStringLiteral("Pelmora"));
        if (table.RecordCount() > 0) {
            // Read once before the first deletion, so the total in the progress text stays the
            // same during the walk.
            const int total = prog().MobileContactCount;
            // Shown only: counted wide, past the last of 32767 entries.
            int counter = 1;
            table.MoveFirst();
            while (!table.isEOF()) {
                const int position = table.AbsolutePosition();
                const int mobile = deleteFields.in(table)[dMobile];
                if (rowaccess::flag(table, mobile)) {
                    phoneread::progressText(phoneread::deletingText(counter, total));
                    // Must come before entryDelete, which takes the cleared flag as the order to
                    // delete the phone side.
                    rowaccess::set(table, mobile, vb::Variant(false));
                    // Leaves before the position is used again, as a failed phone deletion has
                    // rebuilt the table.
                    if (!entryDelete(table, false, phoneFailed) || phoneFailed)
                        break;
                    // True when the deleted row was the last one: at position 5 with 4 rows left
                    // there is no follower.
                    if (table.RecordCount() == 0 || position > table.RecordCount())
                        break;
                    // A deleted row's follower has moved up to this position; a row kept for
                    // Outlook is met again with Mobile cleared and passed by MoveNext.
                    table.setAbsolutePosition(position);
                    if (!phoneread::progressGoOn())
                        break;
                    ++counter;
                } else {
                    table.MoveNext();
                }
                if (!phoneread::progressGoOn())
                    break;
            }
            phoneread::endDeleteWalk(table, 1);
        }
        phoneread::progressQuit();
        return true;
    });
    if (!ok)
        phoneread::progressQuit();
    // A cancel counts as success, since it only breaks the loop; an error or a failed phone
    // deletion does not.
    return ok && !phoneFailed;
}

// Both cursors must stand on the rows meant. The merge does not commit, so UpdateBatch is left to
// the caller.
void vCardSyncMobileEntry(adodb::Recordset& target, adodb::Recordset& source)
{
    static const FieldList<kMobileFields> targetFields{kMobileNames}, sourceFields{kMobileNames};
    trappedVoid("vCard", "vCardSyncMobileEntry",
                [&] { mergeSide(target, source, targetFields, sourceFields, 2); });
}

namespace {

// Grid columns 3 to 10 and the fields they show.
const FieldList<8> shownFields{
    {"LastName", "FirstName", "Company", "Phone", "Street", "ZipCode", "City", "Categories"}};

// Compares texts as shown, so two cards alike in all eight fields cannot be told apart.
bool rowMatchesGrid(const adodb::Recordset& table, const std::array<QString, 8>& cells)
{
    const auto f = shownFields.in(table);
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (rowaccess::text(table, f[i]) != cells[i])
            return false;
    return true;
}

// On false the array may be partly filled and must not be used: the first unreadable cell ends the
// loop.
bool gridCells(std::array<QString, 8>& cells)
{
    Mobile::ReadWindow* window = Mobile::readWindow();
    if (!window)
        return false;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!window->cardGridCell(int16_t(3 + i), cells[i]))
            return false;
    return true;
}

} // namespace

void FindCardGridRecord()
{
    adodb::Recordset& table = *prog().ContactGridRecordset;
    std::array<QString, 8> cells;
    if (table.RecordCount() == 0 || !gridCells(cells))
        return;
    // A search without a match runs to the end of the table, so the old place is kept and put back
    // afterwards. With a match the cursor stays on the first such row.
    const int position = table.AbsolutePosition();
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
        if (rowMatchesGrid(table, cells))
            return;
    table.setAbsolutePosition(position);
}

void SyncCardGridPosition()
{
    adodb::Recordset& table = *prog().ContactGridRecordset;
    std::array<QString, 8> cells;
    if (!gridCells(cells))
        return;
    // The end checks come first, as there is no current row to compare there. A current row that
    // already matches is kept, so among equal cards the cursor does not jump to the first.
    if (table.isEOF() || table.isBOF() || !rowMatchesGrid(table, cells))
        FindCardGridRecord();
}

} // namespace vCard
