#pragma once
// Measuring for the timing checks (the slow label's *_timing_test.cpp): a
// check bounds the ratio of works timed in the same run, never a time of
// its own, and a round whose ratio is over the bound is measured again, so
// that a spell of load on a shared machine does not decide the result.

#include <QtGlobal>

#include <functional>

namespace testsupport {

// How many rounds a check measures at most while over its bound (as the
// benchmarks' checks do, bench/scaling_check.cmake).
inline constexpr int kTimingRounds = 5;

// The time on the clock of the fastest of `runs` runs of `work`, in
// nanoseconds (the waits for the disk that a work makes count, as the
// program's user waits for them). `prepare`, when given, runs before each
// run and is not timed.
qint64 fastestNs(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {});

// Runs `round` (which times its works and gives the ratio its check bounds,
// printing its figures) until a round's ratio is at most `bound`, at most
// kTimingRounds times; the lowest ratio of the rounds.
double lowestRatio(double bound, const std::function<double()>& round);

// The fastest of five runs of the reference work (reference_work.h), in
// nanoseconds, as fastestNs times it.
qint64 referenceNs();

} // namespace testsupport
