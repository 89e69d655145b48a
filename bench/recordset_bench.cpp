// The record set at table sizes a sync reaches: adding rows, finding a row by
// EntryID (served by the field's index, so it must not grow with the table)
// and a full walk over all rows; and the cost per row of a table as wide as
// the calendar's (63 fields), with fields reached by name and by ordinal;
// and a row filled field by field as the phone texts' readers fill it, at 45
// and 90 fields, with the memory allocations it takes counted.

#include "platform/adodb/recordset.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

// Every allocation of the process counted, so that a benchmark can tell how
// many a row costs.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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

// 63 fields in the calendar's mix: texts, dates, flags, numbers.
constexpr int kWideFields = 63;

int wideType(int f)
{
    switch (f % 6) {
    case 0:
    case 1:
    case 2: return adodb::adBSTR;
    case 3: return adodb::adDate;
    case 4: return adodb::adBoolean;
    default: return adodb::adInteger;
    }
}

vb::Variant wideValue(int f, int i)
{
    switch (wideType(f)) {
    case adodb::adBSTR: return vb::Variant(QStringLiteral("text"));
    case adodb::adDate: return vb::Variant::fromDate(46000 + i % 400);
    case adodb::adBoolean: return vb::Variant(i % 2 == 0);
    default: return vb::Variant(int32_t(i));
    }
}

struct WideTable {
    Recordset table;
    std::vector<QByteArray> names; // kept by the caller, as the table code keeps its names
    std::vector<QString> qnames;
    std::vector<vb::Variant> values;

    WideTable()
    {
        for (int f = 0; f < kWideFields; ++f) {
            names.push_back("Field" + QByteArray::number(f) + (f % 2 ? "Name" : "Text"));
            qnames.push_back(QString::fromLatin1(names.back()));
            table.Fields().Append(qnames.back(), wideType(f), 0, adodb::adFldUpdatable);
            values.push_back(wideValue(f, f));
        }
        table.Open();
    }
};

// New rows committed on a fresh table, with every field set by ordinal or
// (setFields false) without: the cost of a new row itself.
void wideAddRows(benchmark::State& state, bool setFields)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto wide = std::make_unique<WideTable>();
        state.ResumeTiming();
        for (int i = 0; i < rows; ++i) {
            wide->table.AddNew();
            for (int f = 0; setFields && f < kWideFields; ++f)
                wide->table.Fields(f).setValue(wide->values[size_t(f)]);
            wide->table.Update();
        }
        benchmark::DoNotOptimize(wide->table.RecordCount());
        state.PauseTiming();
        wide.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_WideAddNewSetUpdate(benchmark::State& state) { wideAddRows(state, true); }
void BM_WideAddNewUpdate(benchmark::State& state) { wideAddRows(state, false); }

// Reading every field of a row; items are field reads.
enum class Access { Ordinal, NameLiteral, NameQString };

void wideRead(benchmark::State& state, Access access)
{
    WideTable wide;
    wide.table.AddNew();
    for (int f = 0; f < kWideFields; ++f)
        wide.table.Fields(f).setValue(wide.values[size_t(f)]);
    wide.table.Update();
    for (auto _ : state) {
        for (int f = 0; f < kWideFields; ++f) {
            switch (access) {
            case Access::Ordinal: benchmark::DoNotOptimize(wide.table.Fields(f).Value()); break;
            case Access::NameLiteral:
                benchmark::DoNotOptimize(wide.table.Fields(wide.names[size_t(f)].constData()).Value());
                break;
            case Access::NameQString:
                benchmark::DoNotOptimize(wide.table.Fields(wide.qnames[size_t(f)]).Value());
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kWideFields);
}

void BM_WideReadByOrdinal(benchmark::State& state) { wideRead(state, Access::Ordinal); }
void BM_WideReadByNameLiteral(benchmark::State& state) { wideRead(state, Access::NameLiteral); }
void BM_WideReadByNameQString(benchmark::State& state) { wideRead(state, Access::NameQString); }

// Setting every field of the current row by name (a pending edit stays open).
void BM_WideSetByNameLiteral(benchmark::State& state)
{
    WideTable wide;
    wide.table.AddNew();
    for (auto _ : state)
        for (int f = 0; f < kWideFields; ++f)
            wide.table.Fields(wide.names[size_t(f)].constData()).setValue(wide.values[size_t(f)]);
    state.SetItemsProcessed(state.iterations() * kWideFields);
}

void BM_WideSetByOrdinal(benchmark::State& state)
{
    WideTable wide;
    wide.table.AddNew();
    for (auto _ : state)
        for (int f = 0; f < kWideFields; ++f)
            wide.table.Fields(f).setValue(wide.values[size_t(f)]);
    state.SetItemsProcessed(state.iterations() * kWideFields);
}

// A row filled field by field, every field set once, as the readers fill a
// contact (45 fields) or an appointment: `committed` starts from a row
// committed with its defaults (the calendar's new row) and edits it, else
// from AddNew (the contact's). Counters: allocations and time per row and
// per field; a row's cost grows with its fields, not with their square.
void fieldByField(benchmark::State& state, bool committed)
{
    const int fields = int(state.range(0));
    constexpr int kRows = 2000;
    Recordset table;
    std::vector<vb::Variant> values;
    for (int f = 0; f < fields; ++f) {
        table.Fields().Append(QStringLiteral("Field%1").arg(f), wideType(f), 0, adodb::adFldUpdatable);
        values.push_back(wideValue(f, f));
    }
    table.Open();
    long allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.DeleteAll();
        state.ResumeTiming();
        const long before = allocations.load(std::memory_order_relaxed);
        for (int i = 0; i < kRows; ++i) {
            table.AddNew();
            if (committed)
                table.Update();
            for (int f = 0; f < fields; ++f)
                table.Fields(f).setValue(values[size_t(f)]);
            table.Update();
        }
        allocated += allocations.load(std::memory_order_relaxed) - before;
    }
    const double rows = double(state.iterations()) * kRows;
    state.counters["allocs_per_row"] = double(allocated) / rows;
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
    state.counters["fields"] = benchmark::Counter(rows * fields, benchmark::Counter::kIsRate);
}

void BM_FillNewRow(benchmark::State& state)
{
    fieldByField(state, false);
}
void BM_EditCommittedRow(benchmark::State& state)
{
    fieldByField(state, true);
}

} // namespace

BENCHMARK(BM_FillNewRow)->Arg(45)->Arg(90)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditCommittedRow)->Arg(45)->Arg(90)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WideAddNewSetUpdate)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideAddNewUpdate)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideReadByOrdinal);
BENCHMARK(BM_WideReadByNameLiteral);
BENCHMARK(BM_WideReadByNameQString);
BENCHMARK(BM_WideSetByOrdinal);
BENCHMARK(BM_WideSetByNameLiteral);
BENCHMARK(BM_AddNewUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByEntryID)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FullScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
