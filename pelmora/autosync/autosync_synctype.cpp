// One calendar row of an automatic sync by the sync type, and the removal of
// phone-only entries that makes room for the Outlook entries.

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
#include "platform/errors/vberror.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace AutoSync {

using adodb::Recordset;
using vb::Variant;

namespace {

enum F { Kind, EntryType, PIM, Mobile_, EntryID, SubType, UID, Recurring, Valid, Start };
const rowaccess::FieldList<10> kFields(
    {"Recordset", "EntryType", "PIM", "Mobile", "EntryID", "SubType", "UID", "IsRecurring", "ValidFlag", "Start"});

bool outlookRebuildDue = false;

// The phone entries that a run of "Outlook over phone" may take off the
// phone to make room, listed once per run when the first place is needed:
// the phone-only rows in table order, then the single (not series) rows on
// both sides by their start, the latest last. A row on both sides makes room
// only for an entry that starts before it, so the phone ends with the
// earliest entries and a second run has nothing to swap.
struct RoomToMake {
    std::vector<adodb::BookmarkValue> phoneOnly;
    std::size_t next = 0;
    std::vector<std::pair<oledate::Date, adodb::BookmarkValue>> bothSides;
};
RoomToMake room;

enum class Room { Made, NoneLeft, Failed };

void listRoom(Recordset& table)
{
    const auto f = kFields.in(table);
    room = {};
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        // A place the phone could not read is kept: nothing tells what it holds.
        if (!rowaccess::flag(table, f[Valid]))
            continue;
        const auto type = rowaccess::number(table, f[EntryType]);
        if (type == 2)
            room.phoneOnly.push_back(table.Bookmark());
        else if (type == 3 && !rowaccess::flag(table, f[Recurring]))
            room.bothSides.emplace_back(rowaccess::date(table, f[Start]), table.Bookmark());
    }
    std::stable_sort(room.bothSides.begin(), room.bothSides.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Takes `row` off the phone: a phone-only row leaves the table, a row on
// both sides stays as an Outlook-only row. False when the phone refused.
bool takeOff(Recordset& table, adodb::BookmarkValue row, int16_t type)
{
    const auto f = kFields.in(table);
    table.setBookmark(row);
    if (!Mobile::RemoveEntryFromMobile(table)) {
        // The clean-up has withdrawn the phone side of the table.
        Verwaltung::vCalClearAfterMobileError();
        return false;
    }
    if (type == 2) {
        table.Delete();
        table.UpdateBatch();
        return true;
    }
    rowaccess::set(table, f[EntryType], Variant(int16_t(1)));
    rowaccess::set(table, f[EntryID], Variant(rowaccess::text(table, f[UID])));
    rowaccess::set(table, f[Mobile_], Variant(false));
    table.Update();
    return true;
}

// Whether `row` is still in the table with the side `type`.
bool still(Recordset& table, adodb::BookmarkValue row, int16_t type)
{
    try {
        table.setBookmark(row);
    } catch (const vb::Error&) {
        return false; // gone from the table meanwhile
    }
    return rowaccess::number(table, kFields.in(table)[EntryType]) == type;
}

// The removal that makes room for the current row: the next phone entry the
// list offers leaves the phone; the table is left on the current row.
Room SyncRemove(Recordset& table)
{
    static const ClearOnReset clear([] { room = {}; });
    ProgramState& p = prog();
    const adodb::BookmarkValue walkRow = table.Bookmark();
    const oledate::Date walkStart = rowaccess::date(table, kFields.in(table)[Start]);
    if (p.SyncRemoveDone == 0) {
        listRoom(table);
        p.SyncRemoveDone = -1;
    }
    Room made = Room::NoneLeft;
    while (made == Room::NoneLeft && room.next < room.phoneOnly.size()) {
        const adodb::BookmarkValue row = room.phoneOnly[room.next++];
        if (still(table, row, 2))
            made = takeOff(table, row, 2) ? Room::Made : Room::Failed;
    }
    while (made == Room::NoneLeft && !room.bothSides.empty() && room.bothSides.back().first > walkStart) {
        const adodb::BookmarkValue row = room.bothSides.back().second;
        room.bothSides.pop_back();
        if (still(table, row, 3))
            made = takeOff(table, row, 3) ? Room::Made : Room::Failed;
    }
    table.setBookmark(walkRow);
    return made;
}

// The phone write of the current row at the lowest free index; without a
// free index the row is left as it is. `relinkSeries`: the other rows of a
// series take the new index too. `takePlaces`: phone-only entries leave the
// phone while the places the program may fill are taken.
bool phoneWrite(Recordset& table, bool relinkSeries, bool takePlaces = false)
{
    ProgramState& p = prog();
    const auto f = kFields.in(table);
    int16_t index = -1;
    bool free = false;
    for (;;) {
        const bool full = takePlaces && p.MobileEntryCount >= p.GlobalMaxMobileEntries;
        free = !full && Verwaltung::GetFreeMobileEntryID(table, index);
        if (free || !takePlaces)
            break;
        // Taking an entry off the phone relies on its store side, which
        // this walk may have written: the writes so far are committed first.
        if (auto* batch = MOSOutlook::WalkBatch::underWay(); batch && !batch->flush()) {
            noteOutlookWriteFailed();
            return false;
        }
        const Room made = SyncRemove(table);
        if (made == Room::Failed)
            return false;
        if (made == Room::NoneLeft)
            break;
    }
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
            // Room is made when a row needs a place (see PIMOverMobile), not
            // planned from the balance before the first row.
            if (p.PIMCalendarCount > 0 && isCalendarRow(table))
                return PIMOverMobile(table, counter);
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
        // Outlook wins: a phone entry leaves the phone for each row that
        // finds no place, and only then; see SyncRemove for which.
        return phoneWrite(table, false, true);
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

} // namespace AutoSync
