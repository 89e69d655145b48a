// The four date-window walks of a calendar sync: which rows of the calendar
// table are handed to the sync type, and how many.

#include "pelmora/autosync/autosync_run.h"

#include "pelmora/autosync/autosync_p.h"
#include "pelmora/autosync/walk_counter.h"
#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/calendar.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/mosoutlook.h"
#include "pelmora/sync/autosync.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/errors/numbers.h"
#include "platform/errors/vberror.h"
#include "platform/oledate/conversions.h"
#include "platform/rlx/rlx.h"

#include <QSet>

#include <optional>

namespace AutoSync {

using adodb::Recordset;

namespace {

enum F { Valid, StartDate, EntryType, PIM, Mobile_, EntryID };
const rowaccess::FieldList<6> kFields({"ValidFlag", "StartDate", "EntryType", "PIM", "Mobile", "EntryID"});

enum class Window { Count, From, FromTo, Next };

struct Bounds {
    bool dated = false;
    bool upper = false;
    oledate::Date from = 0;
    oledate::Date to = 0;
};

// How many counted rows a walk handles: never more than the Outlook entries
// read nor than the places the program may fill, so that the balance below
// does not plan phone room for entries that do not exist.
int16_t limitOf(Window kind)
{
    const ProgramState& p = prog();
    int32_t n = p.PIMCalendarCount < p.GlobalMaxMobileEntries ? p.PIMCalendarCount : p.GlobalMaxMobileEntries;
    if (kind == Window::Count && p.SyncAlarmAnzahl < n)
        n = p.SyncAlarmAnzahl;
    return int16_t(n);
}

// The phone places left after the walk's planned entries. The excess of the
// entries present over the limit is part of the difference already; a
// balance below the phone's capacity is held at it.
int16_t balanceOf(Recordset& table, int16_t& n)
{
    const ProgramState& p = prog();
    // With the complete sync the phone-only rows come on top. Rows held on
    // both sides are not taken off: the walk does not count them anyway, and
    // taking them off again would end the walk before the Outlook-only rows.
    if (p.SyncTyp == 4)
        n = vb::add16(n, Allgemein::CountEntryType2(table));
    int16_t balance = vb::sub16(vb::sub16(p.GlobalMaxMobileEntries, p.MobileEntryCount), n);
    if (balance < -int32_t(p.MobileCapacity))
        balance = vb::sub16(0, p.MobileCapacity);
    return balance;
}

Bounds boundsOf(Window kind)
{
    ProgramState& p = prog();
    Bounds b;
    switch (kind) {
    case Window::Count:
        break;
    case Window::From:
        b.dated = true;
        b.from = p.SyncEintraegeab;
        break;
    case Window::FromTo: {
        const int tab = p.SyncEintraegevonbis.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            vb::Raise(vb::err::TypeMismatch, QStringLiteral("AutoSync"));
        b.dated = b.upper = true;
        b.from = oledate::DatePart(oledate::CDate(p.SyncEintraegevonbis.left(tab)));
        const QString to = p.SyncEintraegevonbis.mid(tab + 1);
        if (oledate::IsDate(to)) {
            b.to = oledate::CDate(to);
        } else {
            QString unit = QStringLiteral("ww"), count = QStringLiteral("1");
            b.to = Calendar::CalcDateAddNew(unit, count, b.from);
        }
        break;
    }
    case Window::Next: {
        if (p.SyncTageWochenMonate < 0 || p.SyncTageWochenMonate > 3)
            vb::Raise(vb::err::InvalidProcedureCall, QStringLiteral("AutoSync"));
        static const char* const units[] = {"d", "ww", "m", "yyyy"};
        b.dated = b.upper = true;
        b.from = oledate::Today();
        b.to = oledate::DateAdd(QLatin1String(units[p.SyncTageWochenMonate]), p.SyncnaechstenAnzahl, b.from);
        break;
    }
    }
    return b;
}

// After a walk: the store's appointments within its days that it left off
// the phone because the phone's calendar is full are counted for the
// summary and named in the run's error log, as the contacts a full phone
// book leaves off, so that nobody takes the phone for complete. A series is
// one appointment; the table's position is kept.
void countAppointmentsLeftOff(Recordset& table, Window kind, const Bounds& bounds)
{
    ProgramState& p = prog();
    p.AppointmentsLeftOffPhone = 0;
    if (p.SyncTyp == 3)
        return;
    // Full: the places the program may fill are taken, or no index of the
    // phone's range is left.
    int16_t index = -1;
    if (p.MobileEntryCount < p.GlobalMaxMobileEntries && Verwaltung::GetFreeMobileEntryID(table, index))
        return;
    const auto f = kFields.in(table);
    const bool atEnd = table.isEOF();
    const adodb::BookmarkValue kept = atEnd ? adodb::BookmarkValue() : table.Bookmark();
    QSet<QString> seen;
    // Those the store's read passed over once the phone had no room left.
    int32_t left = p.AppointmentsBeyondRoom;
    for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
        if (!rowaccess::flag(table, f[Valid]) || !rowaccess::flag(table, f[PIM]))
            continue;
        const oledate::Date day = rowaccess::date(table, f[StartDate]);
        if (bounds.dated && (day < bounds.from || (bounds.upper && day > bounds.to)))
            continue;
        if (!EntryTypeCheck(p.SyncTermine, table))
            continue;
        const QString key = rowaccess::text(table, f[EntryID]);
        if (seen.contains(key))
            continue;
        // The walk of a number of entries takes the first ones only.
        if (kind == Window::Count && seen.size() >= p.SyncAlarmAnzahl)
            break;
        seen.insert(key);
        left += rowaccess::number(table, f[EntryType]) == 1;
    }
    if (atEnd) {
        table.MoveLast();
        table.MoveNext();
    } else {
        table.setBookmark(kept);
    }
    if (left == 0)
        return;
    p.AppointmentsLeftOffPhone = left;
    noteLeftOffPhone(left, "appointments", "calendar", p.MobileEntryCount, "entries", "CalendarCapacity");
}

// One walk. A row that cannot be written ends every walk: the phone side of
// the table has been withdrawn, so no further phone write may follow.
bool walk(Recordset& table, Window kind)
{
    ProgramState& p = prog();
    int16_t n = limitOf(kind);
    const int16_t balance = balanceOf(table, n);
    const Bounds bounds = boundsOf(kind);
    const auto f = kFields.in(table);
    MOSOutlook::WalkBatch batch("AutoSync");

    table.MoveFirst();
    WalkCounter rows(n);
    int16_t& counter = rows.count();
    int32_t inUse = p.MobileEntryCount;
    int synced = 0;
    bool failed = false;
    QSet<QString> handled;
    auto next = [&] {
        if (!table.isEOF())
            table.MoveNext();
    };
    // One hold of the phone's lock serves many entries.
    std::optional<rlx::ImageWalk> phoneWalk(std::in_place);
    while (rows.within()) {
        if (table.isEOF()) {
            if (kind == Window::FromTo)
                break;
        } else if (!rowaccess::flag(table, f[Valid])) {
            // The placeholder of an unreadable phone place is passed over.
            counter = vb::sub16(counter, 1);
            next();
        } else if (bounds.dated
                   && (rowaccess::date(table, f[StartDate]) < bounds.from
                       || (bounds.upper && rowaccess::date(table, f[StartDate]) > bounds.to))) {
            counter = vb::sub16(counter, 1);
            next();
        } else {
            const bool phoneSide = rowaccess::number(table, f[EntryType]) != 1;
            const QString key = rowaccess::text(table, f[EntryID]);
            if (p.SyncTyp != 4 && phoneSide) {
                counter = vb::sub16(counter, 1);
                next();
            } else if (handled.contains(key)) {
                counter = vb::sub16(counter, phoneSide ? 2 : 1);
                next();
            } else {
                if (p.SyncTyp == 4 && phoneSide)
                    counter = vb::sub16(counter, 1);
                if (!EntryTypeCheck(p.SyncTermine, table)) {
                    counter = vb::sub16(counter, 1);
                    next();
                } else if (p.SyncTyp != 1 && rowaccess::flag(table, f[PIM]) && inUse >= p.GlobalMaxMobileEntries) {
                    next(); // the phone is full: the row counts, nothing is written
                } else {
                    if (p.SyncTyp != 1 && !rowaccess::flag(table, f[Mobile_]) && rowaccess::flag(table, f[PIM]))
                        ++inUse;
                    progressEntry(++synced, true);
                    const bool ok = SyncType(balance, table, counter);
                    if (!ok) {
                        failed = true;
                        break;
                    }
                    handled.insert(key);
                    if (!table.isEOF())
                        handled.insert(rowaccess::text(table, f[EntryID]));
                    next();
                }
            }
        }
        if (!progressState())
            break;
        rows.next();
    }
    phoneWalk.reset();
    if (!batch.finish())
        noteOutlookWriteFailed();
    rebuildOutlookAfterWalk(table);
    if (failed)
        return false;
    countAppointmentsLeftOff(table, kind, bounds);
    if (kind == Window::FromTo || kind == Window::Next)
        return table.isEOF() || rows.passed();
    return rows.passed();
}

bool run(const char* name, Recordset& table, Window kind)
{
    return trapped("AutoSync", name, false, [&] { return walk(table, kind); });
}

} // namespace

bool SyncAlarmAnzahl(Recordset& table) { return run("SyncAlarmAnzahl", table, Window::Count); }
bool SyncEntriesFrom(Recordset& table) { return run("SyncEntriesFrom", table, Window::From); }
bool SyncEntriesFromTo(Recordset& table) { return run("SyncEntriesFromTo", table, Window::FromTo); }
bool SyncnextEntries(Recordset& table) { return run("SyncnextEntries", table, Window::Next); }

} // namespace AutoSync
