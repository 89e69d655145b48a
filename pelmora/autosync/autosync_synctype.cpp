// One calendar row of an automatic sync by the sync type, and the removal of
// phone entries that makes room for the Outlook entries.

#include "pelmora/autosync/autosync_run.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phoneread/mobile_remove.h"
#include "pelmora/sync/autosync.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/numbers.h"

namespace AutoSync {

using adodb::Recordset;
using vb::Variant;

namespace {

enum F { Kind, EntryType, PIM, Mobile_, EntryID, SubType, UID, Recurring, Valid };
const rowaccess::FieldList<9> kFields(
    {"Recordset", "EntryType", "PIM", "Mobile", "EntryID", "SubType", "UID", "IsRecurring", "ValidFlag"});

bool outlookRebuildDue = false;

// The phone write of the current row at the lowest free index; without a
// free index the row is left as it is. `relinkSeries`: the other rows of a
// series take the new index too.
bool phoneWrite(Recordset& table, bool relinkSeries)
{
    ProgramState& p = prog();
    const auto f = kFields.in(table);
    int16_t index = -1;
    const bool free = Verwaltung::GetFreeMobileEntryID(table, index);
    // No place left on the phone: writing at index -1 would only fail and
    // withdraw the phone side, so the row stays as it is.
    if (!free)
        return true;
    const QString oldKey = rowaccess::text(table, f[EntryID]);
    const Variant oldType = rowaccess::value(table, f[EntryType]);
    const Variant oldSubType = rowaccess::value(table, f[SubType]);
    rowaccess::set(table, f[EntryType], Variant(int16_t(3)));
    rowaccess::set(table, f[Mobile_], Variant(true));
    rowaccess::set(table, f[EntryID], Variant(QString::number(index)));
    rowaccess::set(table, f[SubType], Variant(index));
    table.Update();
    switch (Mobile::WriteCalendarEntry(table)) {
    case Mobile::CalendarWrite::Done: break;
    case Mobile::CalendarWrite::Refused:
        // The phone did not take this entry (the log names it); the link is
        // fine, so the row stays an Outlook row and the run goes on.
        rowaccess::set(table, f[EntryType], oldType);
        rowaccess::set(table, f[Mobile_], Variant(false));
        rowaccess::set(table, f[EntryID], Variant(oldKey));
        rowaccess::set(table, f[SubType], oldSubType);
        table.Update();
        return true;
    case Mobile::CalendarWrite::Failed:
        Verwaltung::vCalClearAfterMobileError();
        return false;
    }
    p.MobileEntryCount = vb::add16(p.MobileEntryCount, 1);
    p.MobileCalendarRead = -1;
    if (rowaccess::flag(table, f[Recurring])) {
        const QString newKey = QString::number(index);
        if (relinkSeries)
            PLMADODB::SetSerieEntryID(table, oldKey, newKey);
        PLMADODB::vCalCreateMobileSerieRecords(table);
    }
    return true;
}

bool isCalendarRow(const Recordset& table)
{
    return rowaccess::text(table, kFields.in(table)[Kind]) == u"RSCalendar";
}

} // namespace

void noteOutlookWriteFailed() { outlookRebuildDue = true; }

bool linkedInOutlook(Recordset& table)
{
    // The Outlook read of a run stops early while the phone is full, so a
    // phone-only row may well be in Outlook already: it is linked, not
    // written a second time.
    MOSOutlook::SearchingforaOutlookEntry(prog().OutlookApp, table);
    return !table.isEOF() && rowaccess::number(table, kFields.in(table)[EntryType]) != 2;
}

void rebuildOutlookAfterWalk(Recordset& table)
{
    if (!outlookRebuildDue)
        return;
    outlookRebuildDue = false;
    ProgramState& p = prog();
    MOSOutlook::ClearOutlookFromGrid(table, 0);
    MOSOutlook::vCalReadOutlook(-1, p.OutlookApp, table, 0);
}

bool SyncType(int16_t balance, Recordset& table, int16_t& counter)
{
    return trapped("AutoSync", "SyncType", false, [&] {
        ProgramState& p = prog();
        switch (p.SyncTyp) {
        case 1:
            if (p.PIMCalendarCount > 0 && isCalendarRow(table)) {
                const int16_t remove = balance < 0 ? vb::sub16(0, balance) : int16_t(0);
                if (remove != 0 && p.SyncRemoveDone == 0 && !SyncRemove(table, remove))
                    return false;
                return PIMOverMobile(table, counter);
            }
            return true;
        case 2:
            if (p.PIMCalendarCount > 0 && isCalendarRow(table))
                return PIMfillsMobile(table, balance, counter);
            return true;
        case 4:
            if ((p.PIMCalendarCount > 0 || p.MobileEntryCount > 0) && isCalendarRow(table))
                return CompleteSync(table, counter);
            return true;
        default:
            return false;
        }
    });
}

bool PIMOverMobile(Recordset& table, int16_t& counter)
{
    return trapped("AutoSync", "PIMOverMobile", false, [&] {
        const auto f = kFields.in(table);
        if (!EntryTypeCheck(prog().SyncTermine, table) || rowaccess::number(table, f[EntryType]) != 1) {
            counter = vb::sub16(counter, 1);
            return true;
        }
        return phoneWrite(table, false);
    });
}

bool PIMfillsMobile(Recordset& table, int16_t balance, int16_t& counter)
{
    return trapped("AutoSync", "PIMfillsMobile", false, [&] {
        const int16_t lack = balance < 0 ? vb::sub16(0, balance) : int16_t(0);
        if (!EntryTypeCheck(prog().SyncTermine, table)) {
            counter = vb::sub16(counter, 1);
            return true;
        }
        if (vb::sub16(prog().GlobalMaxMobileEntries, lack) < counter)
            return true;
        if (rowaccess::number(table, kFields.in(table)[EntryType]) == 1)
            return phoneWrite(table, false);
        return true;
    });
}

bool CompleteSync(Recordset& table, int16_t& counter)
{
    return trapped("AutoSync", "CompleteSync", false, [&] {
        ProgramState& p = prog();
        const auto f = kFields.in(table);
        if (!EntryTypeCheck(p.SyncTermine, table)) {
            counter = vb::sub16(counter, 1);
            return true;
        }
        const auto type = rowaccess::number(table, f[EntryType]);
        if (type == 1)
            return counter <= p.GlobalMaxMobileEntries ? phoneWrite(table, true) : true;
        if (type != 2)
            return true;
        // The placeholder of an unreadable phone place is no appointment.
        if (!rowaccess::flag(table, f[Valid]) || linkedInOutlook(table))
            return true;
        rowaccess::set(table, f[EntryType], Variant(int16_t(3)));
        rowaccess::set(table, f[PIM], Variant(true));
        int16_t isNew = -1;
        if (!MOSOutlook::WriteOutlookEntry(table, isNew)) {
            // The row stays a phone-only row for the next run; the Outlook
            // side is read again once the walk is over.
            rowaccess::set(table, f[EntryType], Variant(int16_t(2)));
            rowaccess::set(table, f[PIM], Variant(false));
            table.Update();
            noteOutlookWriteFailed();
            return true;
        }
        if (rowaccess::flag(table, f[Recurring]))
            MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, table);
        return true;
    });
}

bool SyncRemove(Recordset& table, int16_t count)
{
    return trapped("AutoSync", "SyncRemove", false, [&] {
        ProgramState& p = prog();
        const auto f = kFields.in(table);
        int16_t handled = 0;
        bool ok = true;
        // The walk goes on with its own row (an Outlook-only row, which the
        // removal passes over), not again from the first row.
        const bool onRow = !table.isEOF() && !table.isBOF();
        const adodb::BookmarkValue walkRow = onRow ? table.Bookmark() : 0;
        table.MoveFirst();
        while (!table.isEOF() && handled < count) {
            const auto type = rowaccess::number(table, f[EntryType]);
            if (type == 1) {
                table.MoveNext();
                continue;
            }
            ++handled;
            if (!Mobile::RemoveEntryFromMobile(table)) {
                // The clean-up has withdrawn the phone side of the table;
                // the rows left are no longer the phone's.
                Verwaltung::vCalClearAfterMobileError();
                ok = false;
                break;
            }
            if (type == 2) {
                table.Delete();
                table.UpdateBatch();
                table.MoveNext();
                continue;
            }
            rowaccess::set(table, f[EntryType], Variant(int16_t(1)));
            rowaccess::set(table, f[EntryID], Variant(rowaccess::text(table, f[UID])));
            rowaccess::set(table, f[Mobile_], Variant(false));
            table.Update();
            table.MoveNext();
        }
        p.SyncRemoveDone = -1;
        if (ok && onRow)
            table.setBookmark(walkRow);
        else if (table.RecordCount() > 0)
            table.MoveFirst();
        return ok;
    });
}

} // namespace AutoSync
