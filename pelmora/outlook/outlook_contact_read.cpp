// MOSOutlook: the contacts of the folder in use read into a contact table,
// each merged into its phone counterpart or appended; distribution lists and
// contacts without a name are passed over, and during an automatic sync the
// contacts whose phone card the run could not read (HeldStoreContacts).

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_item_row.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

using adodb::Recordset;

namespace MOSOutlook {

using namespace detail;

namespace {

// One pass over the folder; the number of contacts read.
int32_t readContacts(const FolderPtr& folder, Recordset& table, bool silent)
{
    ProgramState& p = prog();
    Recordset& work = *p.ContactWorkRecordset;
    auto items = folder->Items();
    if (silent)
        items->Sort(QStringLiteral("[FileAs]"), 0);
    else
        items->Sort(QStringLiteral("[LastName]"), 2);
    if (!silent)
        progressSetText(lt(466));
    int32_t read = 0;
    const bool merge = p.MobileContactsRead && p.MobileContactCount > 0;
    for (int32_t j = 1; j <= items->Count(); ++j) {
        auto item = items->Item(j);
        if (!item)
            break;
        if (silent)
            progressSetLine([&] { return searchLine(QString::number(read)); });
        auto contact = std::dynamic_pointer_cast<outlook::ContactItem>(item);
        // A contact whose card the phone read could not take is neither
        // written to the phone anew nor compared: the pair stays as it is.
        const bool held = contact && p.AutoSyncRunning && !p.HeldStoreContacts.isEmpty() &&
                          p.HeldStoreContacts.contains(contact->EntryID());
        if (contact && !held && contact->Class() == outlook::olContact &&
            (!contact->LastName().isEmpty() || !contact->FirstName().isEmpty())) {
            if (!silent)
                progressSetLine([&] { return searchLine(QString::number(read)); });
            if (merge) {
                PLMADODB::vCardCreateNewRecord(work);
                Verwaltung::vCardInsertEntry(*contact, work);
                if (Verwaltung::vCardFindCompare(table, work)) {
                    vCard::vCardSyncOutlookEntry(table, work);
                    table.Update();
                } else {
                    PLMADODB::vCardCreateNewRecord(table, work);
                    PLMADODB::CopyFromRecordset(table, work);
                }
                work.MoveFirst();
                work.Delete();
            } else {
                // Nothing to merge with: the new row is filled in place of
                // the staged copy it would receive.
                PLMADODB::vCardCreateNewRecord(table);
                Verwaltung::vCardInsertEntry(*contact, table);
            }
            ++read;
        }
        if (!progressGetState()) {
            if (silent && p.AutoSyncRunning)
                throw detail::CancelledInAutoSync{};
            break;
        }
    }
    return read;
}

} // namespace

bool vCardReadOutlook(int16_t quiet, const FolderPtr& folder, Recordset& table, int16_t keepGrid)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return false;
    try {
        if (p.PIMContactCount > 0)
            ClearOutlookFromGrid(table, 0);
        progressStart(quiet);
        const int32_t read = folder ? readContacts(folder, table, false) : 0;
        p.PIMContactCount = read;
        p.PIMContactsRead = -1;
        showProgressStatus();
        table.UpdateBatch(adodb::adAffectAll);
        if (!keepGrid)
            rebindGrid(1);
        if (OutlookWindowLink* link = windowLink())
            link->gridToFirstRow(1, false);
        progressQuit();
        return true;
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul, QStringLiteral("vCardReadOutlook"));
        progressQuit();
        return false;
    }
}

bool SilentvCardReadOutlook(const FolderPtr& folder, Recordset& table)
{
    ProgramState& p = prog();
    if (!p.OutlookAvailable)
        return false;
    try {
        const int32_t read = folder ? readContacts(folder, table, true) : 0;
        p.PIMContactCount = read;
        p.PIMContactsRead = -1;
        return true;
    } catch (const detail::CancelledInAutoSync&) {
        return false;
    } catch (...) {
        ErrorsCode::ErrorHandler(vb::toError(std::current_exception()), kModul, QStringLiteral("vCardReadOutlook"));
        return false;
    }
}

} // namespace MOSOutlook
