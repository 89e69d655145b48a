/*
 * Times a work by its fastest run, and repeats a round of measuring while its ratio stays over the
 * bound.
 */
#include "platform/testsupport/timing.h"

#include "platform/testsupport/reference_work.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace testsupport {

qint64 fastestNs(int runs, const std::function<void()>& work, const std::function<void()>& prepare)
{
    // With runs at zero or below, this largest value is returned unchanged.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed());
    }
    return best;
}

double lowestRatio(double bound, const std::function<double()>& round)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (int n = 1; n <= kTimingRounds; ++n) {
        lowest = std::min(lowest, round());
        // With a bound of 1.50, rounds of 1.80 and 1.40 end after the second and give 1.40; if no
        // round gets there, the lowest is returned, still over the bound.
        if (lowest <= bound)
            break;
        std::printf("round %d: over the bound of %.2f; measuring again\n", n, bound);
        std::fflush(stdout);
    }
    return lowest;
}

qint64 referenceNs()
{
    return fastestNs(5, referenceWork);
}

} // namespace testsupport
