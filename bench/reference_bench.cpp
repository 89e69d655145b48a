// A fixed piece of work of the kind the program does (texts built, hashed
// and compared; a table of rows sorted and looked up), timed beside the
// benchmarks that hold absolute targets: a target is met when the program's
// time stays under its limit scaled by how much slower this machine ran the
// reference than the machine the limit was set on.

#include <QHash>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void BM_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<QString, int> index;
        std::vector<QString> rows;
        rows.reserve(20000);
        uint32_t x = 12345;
        for (int i = 0; i < 20000; ++i) {
            x = x * 1103515245u + 12345u;
            rows.push_back(QStringLiteral("Row %1, %2").arg(x % 100000).arg(i));
            index.insert(rows.back(), i);
        }
        std::sort(rows.begin(), rows.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        int64_t found = 0;
        for (const QString& r : rows)
            found += index.value(r.toLower(), -1) + index.value(r, -1);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
