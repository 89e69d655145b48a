// Mobile: carrying out the pending calendar list.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/pending_lists.h"
#include "pelmora/phone/pending_transfers.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/transfer_dispatch.h"
#include "pelmora/phone/transfer_links.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/numbers.h"
#include "platform/rlx/rlx.h"

#include <QSet>

using adodb::Recordset;
using rowaccess::flag;
using rowaccess::number;
using rowaccess::set;
using rowaccess::text;

namespace Mobile {

namespace {

enum CalField { EntryID, SubType, UID, IsRecurring, PIMNew, Start, Text, kCalFields };
const rowaccess::FieldList<kCalFields> calFields{
    {"EntryID", "SubType", "UID", "IsRecurring", "PIMNew", "Start", "Text"}};
using Ordinals = decltype(calFields)::Ordinals;

// What identifies a new entry besides its key, which many new rows share:
// its own UID, or its start and text.
struct NewEntry {
    QString uid;
    double start = 0;
    QString entryText;

    bool holds(const Recordset& table, const Ordinals& t) const
    {
        if (!uid.isEmpty())
            return rowaccess::text(table, t[UID]) == uid;
        return rowaccess::date(table, t[Start]) == start && rowaccess::text(table, t[Text]) == entryText;
    }
};

// Gives the rows of a new entry that still hold the shared key `key` the
// phone index; the table returns to its row.
void giveIndexToNewEntry(Recordset& table, const QString& key, const QString& index, const NewEntry& entry)
{
    if (table.RecordCount() == 0)
        return;
    const auto t = calFields.in(table);
    const bool onRow = !table.isEOF() && !table.isBOF();
    const adodb::BookmarkValue mark = onRow ? table.Bookmark() : 0;
    const int position = onRow ? 0 : table.AbsolutePosition();
    // The table's index on EntryID leads to the rows of the key.
    const adodb::Criterion wanted{t[EntryID], vb::Variant(key)};
    table.MoveFirst();
    for (table.Find(wanted); !table.isEOF(); table.Find(wanted, 1)) {
        if (rowaccess::text(table, t[EntryID]) != key || !entry.holds(table, t))
            continue;
        set(table, t[SubType], index.toShort());
        set(table, t[EntryID], index);
        table.Update();
    }
    if (onRow)
        table.setBookmark(mark);
    else
        table.setAbsolutePosition(position);
}

// The phone places the list holds or has written in this run: the grid
// alone does not know them once the phone's side of it was withdrawn (after
// a failure) while the list kept its entries, and a written row leaves the
// list.
QSet<int> placesOfTheList;

void listPlaces(Recordset& pending)
{
    static const ClearOnReset clear([] { placesOfTheList.clear(); });
    placesOfTheList.clear();
    const int entryId = calFields.in(pending)[EntryID];
    for (int row = 1; row <= pending.RecordCount(); ++row) {
        bool number = false;
        const int place = pending.valueAt(row, entryId).toString().toInt(&number);
        if (number)
            placesOfTheList.insert(place);
    }
}

// A phone place for a queued phone write that has none: the lowest free
// index of the grid table, given to every row of the entry in the grid and
// the list. False when the phone has no free place.
bool takePhoneIndex(Recordset& r)
{
    const auto f = calFields.in(r);
    const QString key = text(r, f[EntryID]);
    const int64_t place = number(r, f[SubType]);
    if ((place != -1 && place != 0) || !hasNoPhoneIndex(key))
        return true;
    ProgramState& p = prog();
    Recordset& grid = existing(p.CalendarGridRecordset);
    int16_t free = -1;
    if (auto* engine = syncEngine())
        engine->GetFreeMobileEntryID(grid, free, placesOfTheList);
    if (free < 0)
        return false;
    placesOfTheList.insert(free);
    const QString index = QString::number(free);
    if (isTemporaryID(key)) {
        // A temporary id belongs to one entry: its series key.
        PLMADODB::SetSerieSubType(grid, key, index);
        PLMADODB::SetSerieEntryID(grid, key, index);
        PLMADODB::SetSerieSubType(r, key, index);
        PLMADODB::SetSerieEntryID(r, key, index);
    } else {
        const NewEntry entry{text(r, f[UID]), rowaccess::date(r, f[Start]), text(r, f[Text])};
        giveIndexToNewEntry(grid, key, index, entry);
        giveIndexToNewEntry(r, key, index, entry);
    }
    set(r, f[EntryID], index);
    set(r, f[SubType], free);
    r.Update();
    if (!grid.isEOF() && !grid.isBOF())
        grid.Update();
    return true;
}

// No free place: the row is logged as failed and stays queued.
void logPhoneFull(Recordset& r)
{
    const com::HRESULT full = rlx::code::MEMORYFULL;
    LogPhoneTransfer(r, vb::Error(int32_t(full), prog().LanguageTexts[721], QStringLiteral("Mobile")),
                     writeActionText(r), QStringLiteral("SendSingleEntry"));
}

void outlookWrite(OutlookWriters& outlook, Recordset& r)
{
    const auto f = calFields.in(r);
    const QString oldUID = text(r, f[UID]);
    const QString oldEntryID = text(r, f[EntryID]);
    bool pimNew = flag(r, f[PIMNew]);
    outlook.WriteOutlookEntry(r, pimNew);
    const QString uid = text(r, f[UID]);
    Recordset& grid = existing(prog().CalendarGridRecordset);
    int16_t byEntryID = 0;
    if (!grid.isEOF())
        PLMADODB::SetSerieUIDAndEntryID(grid, oldEntryID, uid, byEntryID);
    int16_t byUID = -1;
    PLMADODB::SetSerieUIDAndEntryID(r, oldUID, uid, byUID);
    PLMADODB::SetSerieUIDAndEntryID(r, oldEntryID, uid, byEntryID);
}

RowOutcome calendarRow(Recordset& r)
{
    const TransferAction action = DispatchTransfer(r);
    RowOutcome outcome = RowOutcome::Done;
    switch (action) {
    case TransferAction::PhoneWrite:
        if (!takePhoneIndex(r)) {
            logPhoneFull(r);
            return RowOutcome::Stopped;
        }
        switch (WriteCalendarEntry(r)) {
        case CalendarWrite::Done: break;
        // The phone did not take this entry's text (the log names it): the
        // row stays queued and the others go on.
        case CalendarWrite::Refused: return RowOutcome::Kept;
        case CalendarWrite::Failed: return RowOutcome::Failed;
        }
        break;
    case TransferAction::PhoneDelete:
        if (auto* deleter = phoneDeleter())
            deleter->RemoveEntryFromMobile(vb::checked16(number(r, "SubType")), r);
        else
            outcome = RowOutcome::Kept;
        break;
    case TransferAction::OutlookWrite:
        if (auto* outlook = outlookWriters())
            outlookWrite(*outlook, r);
        else
            outcome = RowOutcome::Kept;
        break;
    case TransferAction::OutlookDelete:
        if (auto* outlook = outlookWriters())
            outlook->RemoveEntryFromOutlook(r);
        else
            outcome = RowOutcome::Kept;
        break;
    case TransferAction::Nothing: break;
    }
    const auto f = calFields.in(r);
    if (flag(r, f[IsRecurring]) && !text(r, f[UID]).isEmpty()) {
        int16_t byEntryID = 0;
        PLMADODB::SetSerieUIDAndEntryID(r, text(r, f[EntryID]), text(r, f[UID]), byEntryID);
    }
    return outcome;
}

} // namespace

bool TransfervCal(Recordset& pending)
{
    listPlaces(pending);
    const ListExit exit = RunPendingList(pending, 897, "TransfervCal", calendarRow);
    if (exit == ListExit::Failed)
        KeepGridsAfterFailedWrite();
    return exit == ListExit::Normal || exit == ListExit::Empty;
}

} // namespace Mobile
