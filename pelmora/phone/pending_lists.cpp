// Mobile: queuing entries in the pending lists and the consistency check that
// follows a queued delete.

#include "pelmora/phone/pending_lists.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/phone/phone_window.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/errors/numbers.h"

using adodb::Recordset;
using rowaccess::flag;
using rowaccess::number;
using rowaccess::set;
using rowaccess::text;

namespace Mobile {

namespace {

const QChar kTemporaryMark = QLatin1Char('T');

enum QueueField {
    TransferMode,
    TransferNew,
    PIMNew,
    PIM,
    Mobile,
    EntryID,
    UID,
    SubType,
    MobileID,
    kQueueFields
};
const rowaccess::FieldList<kQueueFields> queueFields{
    {"TransferMode", "TransferNew", "PIMNew", "PIM", "Mobile", "EntryID", "UID", "SubType", "MobileID"}};
using Ordinals = decltype(queueFields)::Ordinals;

bool isCalendarTable(const Recordset& table)
{
    return table.Fields().indexOf(QStringLiteral("StartDate")) >= 0;
}

// Appends a row with the schema's defaults and copies the current row of
// `table` into it; the list then stands on the copy.
void appendCopy(Recordset& table, Recordset& pending)
{
    if (isCalendarTable(pending))
        PLMADODB::vCalCreateNewRecord(pending);
    else
        PLMADODB::vCardCreateNewRecord(pending);
    if (!PLMADODB::CopyFromRecordset(pending, table))
        vb::Raise(vb::err::InvalidProcedureCall, QStringLiteral("Mobile"));
}

// Whether a queued write creates the entry on `target`: an Outlook write of
// a new item, a calendar write to no phone place yet, a contact write that
// the phone will name.
bool createsEntry(const Recordset& pending, const Ordinals& f, int16_t target, bool calendar)
{
    if (target == int16_t(Target::Outlook))
        return flag(pending, f[PIMNew]);
    if (!calendar)
        return text(pending, f[MobileID]).isEmpty();
    const int64_t place = number(pending, f[SubType]);
    return (place == -1 || place == 0) && hasNoPhoneIndex(text(pending, f[EntryID]));
}

// The walk of both checks: the rows whose field `compare` equals `key`.
void saveKontrolle(Recordset& pending, int compare, const QString& key)
{
    const auto f = queueFields.in(pending);
    const bool calendar = isCalendarTable(pending);
    // A key that every new row holds names no entry in particular.
    if (pending.isEOF() || pending.isBOF() || key.isEmpty() || key == u"-1" || key == u"0")
        return;
    const int16_t target = vb::checked16(number(pending, f[TransferNew]));
    pending.MoveFirst();
    bool dropAll = false;
    while (!pending.isEOF()) {
        if (text(pending, compare) == key && number(pending, f[TransferNew]) == target) {
            const bool isDelete = number(pending, f[TransferMode]) == 2;
            // Only a write that makes the entry on the target lets the delete
            // cancel out with it: the entry then never reaches the target.
            if (!dropAll && !isDelete && createsEntry(pending, f, target, calendar))
                dropAll = true;
            if (dropAll || !isDelete)
                pending.Delete();
        }
        pending.MoveNext();
    }
}

} // namespace

bool isTemporaryID(const QString& id)
{
    return id.size() > 1 && id.front() == kTemporaryMark;
}

QString nextTemporaryID(int16_t& counter)
{
    const QString id = kTemporaryMark + QString::number(counter);
    counter = vb::add16(counter, 1);
    return id;
}

bool hasNoPhoneIndex(const QString& entryID)
{
    return entryID.isEmpty() || entryID == u"0" || entryID == u"-1" || isTemporaryID(entryID);
}

void AssignCalendarTempIDs(Recordset& table)
{
    const auto f = queueFields.in(table);
    int16_t& counter = prog().CalendarTempIDCounter;
    if (text(table, f[EntryID]).isEmpty() || !flag(table, f[Mobile])) {
        set(table, f[EntryID], nextTemporaryID(counter));
        // The UID takes the counter's new value without advancing it again.
        if (text(table, f[UID]).isEmpty())
            set(table, f[UID], kTemporaryMark + QString::number(counter));
    }
    if (text(table, f[UID]).isEmpty())
        set(table, f[UID], nextTemporaryID(counter));
}

void AssignContactTempID(Recordset& table)
{
    const auto f = queueFields.in(table);
    const vb::Variant id = rowaccess::value(table, f[EntryID]);
    if (!id.isNull() && id.toString().isEmpty())
        set(table, f[EntryID], nextTemporaryID(prog().ContactTempIDCounter));
}

void QueueWrite(Recordset& table, Recordset& pending, Target target)
{
    const auto f = queueFields.in(table);
    set(table, f[TransferMode], int16_t(1));
    set(table, f[TransferNew], int16_t(target));
    table.Update();
    appendCopy(table, pending);
    setSaveTool(true);
}

void QueueDelete(Recordset& table, Recordset& pending, Target target)
{
    if (!table.isEOF() && !table.isBOF()) {
        const auto f = queueFields.in(table);
        set(table, f[TransferMode], int16_t(2));
        set(table, f[TransferNew], int16_t(target));
        table.Update();
        appendCopy(table, pending);
        const auto p = queueFields.in(pending);
        set(pending, p[PIM], target == Target::Outlook);
        set(pending, p[Mobile], target == Target::Phone);
        pending.Update();
        if (!isCalendarTable(pending)) {
            vcardSaveKontrolle(pending, text(pending, p[EntryID]));
        } else if (target == Target::Outlook && !text(pending, p[UID]).isEmpty()) {
            vcalSaveKontrolle(pending, text(pending, p[UID]), -1);
        } else {
            vcalSaveKontrolle(pending, text(pending, p[EntryID]), 0);
        }
    }
    setSaveTool(pending.RecordCount() > 0);
}

void vcalSaveKontrolle(Recordset& pending, const QString& key, int16_t byUID)
{
    trappedVoid("Mobile", "vcalSaveKontrolle", [&] {
        const auto f = queueFields.in(pending);
        saveKontrolle(pending, byUID != 0 ? f[UID] : f[EntryID], key);
    });
}

void vcardSaveKontrolle(Recordset& pending, const QString& key)
{
    trappedVoid("Mobile", "vcardSaveKontrolle", [&] {
        const auto f = queueFields.in(pending);
        if (!key.isEmpty()) {
            saveKontrolle(pending, f[EntryID], key);
            return;
        }
        // Without an EntryID the phone's file name identifies the contact;
        // a contact with neither matches no other queued row.
        if (pending.isEOF() || pending.isBOF())
            return;
        const QString mobileID = text(pending, f[MobileID]);
        if (!mobileID.isEmpty())
            saveKontrolle(pending, f[MobileID], mobileID);
    });
}

Recordset& existing(const std::shared_ptr<Recordset>& table)
{
    return PLMADODB::existing(table, QStringLiteral("Mobile"));
}

void setSaveTool(bool enabled)
{
    if (auto* link = phoneWindowLink())
        link->setToolEnabled(QStringLiteral("PLMTools"), QStringLiteral("PLMSave"), enabled);
}

} // namespace Mobile
