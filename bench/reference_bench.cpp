// The fixed reference work (platform/testsupport/reference_work.cpp), timed
// beside the benchmarks that hold absolute targets: a target is met when the
// program's time stays under its limit scaled by how much slower this
// machine ran the reference than the machine the limit was set on.

#include "platform/testsupport/reference_work.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Reference(benchmark::State& state)
{
    for (auto _ : state)
        testsupport::referenceWork();
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
