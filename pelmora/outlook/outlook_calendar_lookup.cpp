// MOSOutlook: one calendar row at a time. A series row moved to its
// occurrence in the sync window, and the appointment that a phone entry's
// row is the counterpart of looked up by its start.

#include "pelmora/foundation/allgemein_seriesrows.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/outlook/outlook_item_row.h"
#include "pelmora/outlook/outlook_lookup_group.h"
#include "pelmora/outlook/outlook_p.h"
#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/locale/localeinfo.h"
#include "platform/oledate/format.h"

#include <bit>
#include <cstdint>
#include <unordered_map>

using adodb::Recordset;

namespace MOSOutlook {

using namespace detail;

bool vCalReadSingleOutlookEntry(const AppPtr&, Recordset& table)
{
    trappedVoid("MOSOutlook", "vCalReadSingleOutlookEntry", [&] { Allgemein::calcNextOccurrence(table); });
    return true;
}

namespace {

enum LookupField { Start, IsRecurring, PIM, CreaFromMob, kLookupFields };
const rowaccess::FieldList<kLookupFields> lookupFields{{"Start", "IsRecurring", "PIM", "creafromMob"}};

// What a look-up at one start makes: its filter, and the start texts of the
// candidates it finds (mostly of that start, and tested again in the next
// look-ups at it).
struct StartLookup {
    QString filter;
    Verwaltung::StartTexts texts;
};

// What was made, by start (as its bits) and whether it is a series', in the
// date format and the locale it was made in: the phone's entries of a few
// starts come in turns.
struct StartFilters {
    QString format, profile;
    std::unordered_map<uint64_t, StartLookup> made[2];
};

// Beyond this many starts what was made is let go.
constexpr size_t kMostStartFilters = 4096;

// The look-up at `start` (of the entries in the hour after it, for a
// series), its filter as the date format gives it.
StartLookup& startLookup(double start, bool recurring, const QString& format)
{
    static StartFilters filters;
    static const ClearOnReset clear([] { filters = StartFilters(); });
    const QString profile = locale::profileName();
    if (filters.format != format || filters.profile != profile) {
        filters = StartFilters();
        filters.format = format;
        filters.profile = profile;
    }
    auto& made = filters.made[recurring ? 1 : 0];
    const uint64_t bits = std::bit_cast<uint64_t>(start);
    if (const auto it = made.find(bits); it != made.end())
        return it->second;
    const QString from = oledate::Format(start, format);
    const QString q = QStringLiteral("\"");
    QString filter;
    if (!recurring) {
        filter = QStringLiteral("[Start]=") + q + from + q + u' ';
    } else {
        const QString to = oledate::Format(oledate::DateAdd(QStringLiteral("h"), 1, start), format);
        filter = QStringLiteral("[Start]>=") + q + from + q + QStringLiteral(" and [Start] <=") + q + to + q;
    }
    if (made.size() >= kMostStartFilters)
        made.clear();
    return made.emplace(bits, StartLookup{std::move(filter), {}}).first->second;
}

} // namespace

void SearchingforaOutlookEntry(const AppPtr& application, Recordset& table)
{
    ProgramState& p = prog();
    trappedVoid("MOSOutlook", "SearchingforaOutlookEntry", [&] {
        const int position = table.AbsolutePosition();
        if (!application || !p.OutlookAvailable)
            return;
        const auto f = lookupFields.in(table);
        StartLookup& atStart =
            startLookup(rowaccess::date(table, f[Start]), rowaccess::flag(table, f[IsRecurring]), p.DateTimeFormat);
        const QString filter = atStart.filter;
        auto items = mapi(application)->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        items->setIncludeRecurrences(true);
        items->Sort(QStringLiteral("[Start]"), 0);
        static thread_local Recordset candidatesTable;
        Recordset& candidates = lookupTable(candidatesTable, PLMADODB::InitCalendarRS);
        bool linked = false;
        Verwaltung::StartTexts& startTexts = atStart.texts;
        Verwaltung::CalendarKeyRows keyRows;
        // The candidates in the filter's order, each tested unless its last
        // test in an earlier look-up still stands (a test here changes nothing
        // unless it links).
        LookupGroup& group = LookupGroup::take(filter, QString(), table, items);
        for (size_t i = 0; !linked; ++i) {
            LookupGroup::Entry* candidate = group.at(i);
            if (!candidate)
                break;
            if (candidate->stands())
                continue;
            auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(candidate->item);
            if (!appointment) {
                candidate->settled = true;
                continue;
            }
            const uint64_t changes = table.ChangeCount();
            std::vector<adodb::KeyWatch> watches;
            // Most candidates of a start are linked already, or hold another
            // text than any entry of it: their row is not filled.
            const bool mayLink = [&] {
                try {
                    return Verwaltung::vCalMayFindUnlinked(
                        table, Verwaltung::calendarSought(*appointment, startTexts), &watches, &keyRows);
                } catch (...) {
                    return true; // the row's fill reports what failed
                }
            }();
            if (mayLink) {
                watches.clear(); // the full test names its own
                // The candidate's row is committed once, filled.
                PLMADODB::vCalAddNewRecord(candidates);
                Verwaltung::InsertEntry(*appointment, candidates, &startTexts);
            }
            if (mayLink && Verwaltung::vCalFindCompare(table, candidates, &watches, &keyRows) &&
                !rowaccess::flag(table, f[PIM])) {
                vCal::vCalSyncOutlookEntry(table, candidates);
                rowaccess::set(table, f[CreaFromMob], true);
                table.Update();
                linked = true;
            } else if (!watches.empty() && table.ChangeCount() == changes && table.EditMode() == adodb::adEditNone) {
                candidate->settled = true;
                candidate->watches = std::move(watches);
            }
        }
        if (linked)
            ++p.PIMCalendarCount;
        p.PIMCalendarRead = p.PIMCalendarCount > 0 ? -1 : 0;
        // A silent run shows no window: its status bar is left as it is, as
        // the contact look-up leaves it.
        if (!p.GlobalCommandSilent)
            showProgressStatus();
        if (position > 0)
            table.setAbsolutePosition(position);
    });
}

} // namespace MOSOutlook
