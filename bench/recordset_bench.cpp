// The record set at table sizes a sync reaches: adding rows, finding a row by
// EntryID (served by the field's index, so it must not grow with the table)
// and a full walk over all rows.

#include "platform/adodb/recordset.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using adodb::Recordset;

namespace {

std::unique_ptr<Recordset> makeTable()
{
    auto table = std::make_unique<Recordset>();
    table->Fields().Append("EntryID", adodb::adBSTR, 0, adodb::adFldUpdatable);
    table->Fields().Append("Text", adodb::adBSTR, 0, adodb::adFldUpdatable);
    table->Fields().Append("Start", adodb::adDate, 0, adodb::adFldUpdatable);
    table->Fields().Append("Mobile", adodb::adBoolean, 0, adodb::adFldUpdatable);
    table->Open();
    return table;
}

void addRow(Recordset& table, int i)
{
    table.AddNew();
    table.Fields(0).setValue(QString::number(i));
    table.Fields(1).setValue(QStringLiteral("entry"));
    table.Fields(2).setValue(vb::Variant::fromDate(46000 + i / 10));
    table.Fields(3).setValue(i % 2 == 0);
    table.Update();
}

std::unique_ptr<Recordset> filledTable(int rows)
{
    auto table = makeTable();
    for (int i = 0; i < rows; ++i)
        addRow(*table, i);
    return table;
}

void BM_AddNewUpdate(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        auto table = makeTable();
        for (int i = 0; i < rows; ++i)
            addRow(*table, i);
        benchmark::DoNotOptimize(table->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_FindByEntryID(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto table = filledTable(rows);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, rows - 1);
    // The first Find on a field builds its index, which every write then keeps current.
    table->Find(QStringLiteral("EntryID = '0'"));
    for (auto _ : state) {
        const QString criteria = QStringLiteral("EntryID = '%1'").arg(pick(random));
        table->MoveFirst();
        table->Find(criteria);
        benchmark::DoNotOptimize(table->AbsolutePosition());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FullScan(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto table = filledTable(rows);
    for (auto _ : state) {
        int flagged = 0;
        for (table->MoveFirst(); !table->isEOF(); table->MoveNext())
            flagged += table->Fields(3).Value().toBool() ? 1 : 0;
        benchmark::DoNotOptimize(flagged);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(BM_AddNewUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByEntryID)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FullScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
