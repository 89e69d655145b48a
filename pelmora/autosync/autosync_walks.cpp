// The walks of an automatic sync without a date window: the phone calendar
// into Outlook, and the contacts in either direction.

#include "pelmora/autosync/autosync_run.h"

#include "pelmora/autosync/autosync_p.h"
#include "pelmora/autosync/walk_counter.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/logmodul.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/phone/phone_writers.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/errors/numbers.h"
#include "platform/rlx/rlx.h"

#include <optional>

namespace AutoSync {

using adodb::Recordset;
using vb::Variant;

namespace {

enum F { EntryType, PIM, Mobile_, Valid, Recurring };
const rowaccess::FieldList<5> kCal({"EntryType", "PIM", "Mobile", "ValidFlag", "IsRecurring"});
const rowaccess::FieldList<3> kCard({"EntryType", "PIM", "Mobile"});

int16_t smaller(int32_t a, int32_t b) { return int16_t(a < b ? a : b); }

// The phone book's places still free.
int16_t freeContactPlaces()
{
    const ProgramState& p = prog();
    const int32_t left = int32_t(p.MobileContactCapacity) - p.MobileContactCount;
    return int16_t(left > 0 ? left : 0);
}

// One Outlook-only contact to the phone; false when the write failed (the
// phone side of the table is then withdrawn when `cleanUp`). The row learns
// the card's file name: the contact snapshot written after the run pairs the
// card with its store contact by it, so that a later change reaches the card.
bool contactToPhone(Recordset& table, const std::array<int, 3>& f, bool cleanUp)
{
    ProgramState& p = prog();
    rowaccess::set(table, f[Mobile_], Variant(true));
    if (!Mobile::SendSinglevCardEntry(table, true)) {
        if (cleanUp)
            Verwaltung::vCardClearAfterMobileError(false, false);
        return false;
    }
    rowaccess::set(table, f[EntryType], Variant(int16_t(3)));
    table.Update();
    p.MobileContactCount = vb::add16(p.MobileContactCount, 1);
    return true;
}

// After a walk of the store's contacts to the phone: the contacts it left
// in the store only because the phone book is full are counted for the
// summary and named in the run's error log, so that nobody takes the phone
// for complete. The table's position is kept.
void countContactsLeftOff(Recordset& table, const std::array<int, 3>& f)
{
    ProgramState& p = prog();
    p.ContactsLeftOffPhone = 0;
    if (p.MobileContactCount < p.MobileContactCapacity || table.RecordCount() == 0)
        return;
    int32_t left = 0;
    for (int row = 1; row <= table.RecordCount(); ++row) {
        const Variant type = table.valueAt(row, f[EntryType]);
        left += !type.isNull() && !type.isEmpty() && type.toInt64() == 1;
    }
    if (left == 0)
        return;
    p.ContactsLeftOffPhone = left;
    noteLeftOffPhone(left, "contacts", "phone book", p.MobileContactCapacity, "contacts", "ContactCapacity");
}

bool contactToOutlook(Recordset& table, const std::array<int, 3>& f)
{
    rowaccess::set(table, f[PIM], Variant(true));
    int16_t isNew = -1;
    return MOSOutlook::vCardWriteOutookEntry(table, isNew, prog().OLContactFolder);
}

} // namespace

void noteLeftOffPhone(int32_t left, const char* kind, const char* place, int32_t holds, const char* held,
                      const char* proc)
{
    const QString text = QStringLiteral("%1 %2 did not fit on the phone: its %3 holds %4 %5 and is full. They are "
                                        "in the PIM store only.")
                             .arg(QString::number(left), QLatin1String(kind), QLatin1String(place),
                                  QString::number(holds), QLatin1String(held));
    // A notice, not a failure: the run wrote all the phone has room for, and
    // a store larger than the phone must not fail every scheduled run.
    int16_t notCounted = 0;
    logModul::LogErrorRecord(vb::Error(0, text, QStringLiteral("AutoSync")), QString(), notCounted,
                             QStringLiteral("AutoSync"), QLatin1String(proc));
}

bool MobileWritePIM(Recordset& table)
{
    return trapped("AutoSync", "MobileWritePIM", false, [&] {
        ProgramState& p = prog();
        const auto f = kCal.in(table);
        MOSOutlook::WalkBatch batch("MobileWritePIM");
        WalkCounter counter(p.MobileEntryCount);
        int written = 0;
        if (table.RecordCount() > 0) {
            table.MoveFirst();
            while (counter.within() && !table.isEOF()) {
                // Only the phone's own entries count toward the phone's
                // number of entries; the placeholder of an unreadable place
                // is not written.
                if (rowaccess::number(table, f[EntryType]) != 2 || !rowaccess::flag(table, f[Valid])) {
                    table.MoveNext();
                    continue;
                }
                if (linkedInOutlook(table)) {
                    table.MoveNext();
                    if (!progressState())
                        break;
                    counter.next();
                    continue;
                }
                rowaccess::set(table, f[EntryType], Variant(int16_t(3)));
                rowaccess::set(table, f[PIM], Variant(true));
                progressEntry(++written, true);
                int16_t isNew = -1;
                if (MOSOutlook::WriteOutlookEntry(table, isNew)) {
                    if (p.GlobalCommandSilent == 0 && rowaccess::flag(table, f[Recurring]))
                        MOSOutlook::vCalReadSingleOutlookEntry(p.OutlookApp, table);
                } else {
                    rowaccess::set(table, f[EntryType], Variant(int16_t(2)));
                    rowaccess::set(table, f[PIM], Variant(false));
                    table.Update();
                    noteOutlookWriteFailed();
                }
                if (!table.isEOF())
                    table.MoveNext();
                if (!progressState())
                    break;
                counter.next();
            }
        }
        if (!batch.finish())
            noteOutlookWriteFailed();
        rebuildOutlookAfterWalk(table);
        return table.isEOF() || counter.passed();
    });
}

bool vcardMobileWritePIM(Recordset& table)
{
    return trapped("AutoSync", "vcardMobileWritePIM", false, [&] {
        const auto f = kCard.in(table);
        MOSOutlook::WalkBatch batch("vcardMobileWritePIM");
        WalkCounter counter(prog().MobileContactCount);
        int written = 0;
        if (table.RecordCount() > 0) {
            table.MoveFirst();
            while (counter.within() && !table.isEOF()) {
                if (rowaccess::number(table, f[EntryType]) == 2) {
                    progressEntry(++written, true);
                    if (!contactToOutlook(table, f)) {
                        MOSOutlook::ClearOutlookFromGrid(table, 0);
                        return false;
                    }
                } else {
                    counter.count() = vb::sub16(counter.count(), 1);
                }
                if (!table.isEOF())
                    table.MoveNext();
                if (!progressState())
                    break;
                counter.next();
            }
        }
        if (!batch.finish()) {
            MOSOutlook::ClearOutlookFromGrid(table, 0);
            return false;
        }
        return table.isEOF() || counter.passed();
    });
}

bool PIMwriteMobile(Recordset& table)
{
    return trapped("AutoSync", "PIMwriteMobile", false, [&] {
        const auto f = kCard.in(table);
        // Only the places the phone book has left can take a contact.
        WalkCounter counter(smaller(prog().PIMContactCount, freeContactPlaces()));
        int written = 1;
        if (table.RecordCount() > 0)
            table.MoveFirst();
        // One hold of the phone's lock serves many contacts.
        std::optional<rlx::ImageWalk> phoneWalk(std::in_place);
        while (counter.within() && !table.isEOF()) {
            if (rowaccess::number(table, f[EntryType]) != 1) {
                counter.count() = vb::sub16(counter.count(), 1);
            } else {
                progressEntry(written, false);
                if (!contactToPhone(table, f, true))
                    return false;
                if (!progressState())
                    break;
                ++written;
            }
            if (!table.isEOF())
                table.MoveNext();
            progressState();
            counter.next();
        }
        phoneWalk.reset();
        const bool result = table.isEOF() || counter.passed();
        countContactsLeftOff(table, f);
        return result;
    });
}

bool CompleteSyncvCard(Recordset& table)
{
    return trapped("AutoSync", "CompleteSyncvCard", false, [&] {
        const ProgramState& p = prog();
        const auto f = kCard.in(table);
        // The phone's contacts go into the store in batches. A contact sent
        // to the phone is one the store held before the walk: it relies on
        // none of the walk's own writes.
        MOSOutlook::WalkBatch batch("CompleteSyncvCard");
        int written = 0;
        if (table.RecordCount() > 0)
            table.MoveFirst();
        // Every contact held on one side only is visited; a contact goes to
        // the phone only while the phone book has a free place.
        std::optional<rlx::ImageWalk> phoneWalk(std::in_place);
        while (!table.isEOF()) {
            const auto type = rowaccess::number(table, f[EntryType]);
            if (type == 1 && p.MobileContactCount < p.MobileContactCapacity) {
                progressEntry(++written, true);
                if (!contactToPhone(table, f, p.GlobalCommandSilent == 0))
                    return false;
            } else if (type == 2) {
                contactToOutlook(table, f);
            }
            table.MoveNext();
            if (!progressState())
                return false;
        }
        phoneWalk.reset();
        if (!batch.finish()) {
            MOSOutlook::ClearOutlookFromGrid(table, 0);
            return false;
        }
        countContactsLeftOff(table, f);
        return true;
    });
}

} // namespace AutoSync
