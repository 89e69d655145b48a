// Matching a phone's entries against as many store entries with the
// counterpart rules, as the readers do when both sides are loaded: each phone
// entry is staged as the one row of the working table and looked for in the
// grid table. Two store rows share each key (start or last name), so the
// rules also test and reject a candidate.

#include "pelmora/foundation/program_state.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using adodb::Recordset;

namespace {

// The values that tell one entry from another, by field name.
using Entry = std::vector<std::pair<const char*, vb::Variant>>;

Entry calendarEntry(int i, bool phone)
{
    return {{"StartAsText", QStringLiteral("%1.03.2027 10:00").arg(i / 2)},
            {"StartTime", i % 2 ? QStringLiteral("10:00") : QStringLiteral("10:30")},
            {"Text", QStringLiteral("Entry number %1").arg(i)},
            {phone ? "Mobile" : "PIM", true},
            {"EntryType", phone ? 2 : 1},
            {"EntryID", phone ? QString::number(i + 1) : QStringLiteral("OL-%1").arg(i)}};
}

Entry contactEntry(int i, bool phone)
{
    return {{"LastName", QStringLiteral("Name%1").arg(i / 2)},
            {"FirstName", QStringLiteral("First%1").arg(i % 2)},
            {"Phone", phone ? QStringLiteral("0228%1").arg(i) : QStringLiteral("0228 %1").arg(i)},
            {"City", QStringLiteral("Bonn")},
            {phone ? "Mobile" : "PIM", true},
            {"EntryType", phone ? 2 : 1}};
}

struct Kind {
    void (*init)(Recordset&);
    void (*newRow)(Recordset&);
    Entry (*entry)(int, bool);
    bool (*match)(Recordset&, Recordset&);
};

const Kind kCalendar{PLMADODB::InitCalendarRS, PLMADODB::vCalCreateNewRecord, calendarEntry,
                     Verwaltung::vCalFindCompare};
const Kind kContacts{PLMADODB::vCardInitRS, PLMADODB::vCardCreateNewRecord, contactEntry,
                     Verwaltung::vCardFindCompare};

void put(Recordset& table, const Entry& entry)
{
    for (const auto& [field, value] : entry)
        table.Fields(QString::fromLatin1(field)).setValue(value);
    table.Update();
}

void matchAll(benchmark::State& state, const Kind& kind)
{
    prog().reset();
    const int rows = int(state.range(0));
    Recordset store;
    Recordset work;
    kind.init(store);
    kind.init(work);
    for (int i = 0; i < rows; ++i) {
        kind.newRow(store);
        put(store, kind.entry(i, false));
    }
    kind.newRow(work);
    work.Update();
    // Each phone entry is made as a reader would parse it, then staged.
    std::vector<int> ordinals;
    for (const auto& [field, value] : kind.entry(0, true))
        ordinals.push_back(work.Fields().indexOf(QString::fromLatin1(field)));
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < rows; ++i) {
            const Entry entry = kind.entry(i, true);
            for (size_t f = 0; f < ordinals.size(); ++f)
                work.Fields(ordinals[f]).setValue(entry[f].second);
            work.Update();
            found += kind.match(store, work) ? 1 : 0;
        }
        if (found != rows)
            state.SkipWithError("not every phone entry found its counterpart");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_MatchCalendar(benchmark::State& state)
{
    matchAll(state, kCalendar);
}

void BM_MatchContacts(benchmark::State& state)
{
    matchAll(state, kContacts);
}

} // namespace

BENCHMARK(BM_MatchCalendar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchContacts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
