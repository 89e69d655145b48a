// The log file of a large run: written at the run's end and again as the
// main window closes, the second write of a log unchanged since costs next to
// nothing beside the first. Runs alone (slow label); both works are timed in
// each round, and a round over the bound is measured again.

#include "pelmora/logwindows/logmodul_print.h"
#include "pelmora/logwindows/tests/logrun_fixture.h"
#include "platform/testsupport/timing.h"

#include <cstdio>

namespace {

class LogFileTiming : public LogRunFixture {};

TEST_F(LogFileTiming, AnUnchangedLogWrittenAgainCostsLittleBesideItsFirstWrite)
{
    ProgramState& p = prog();
    p.TransferRunning = -1;
    for (int i = 0; i < 4000; ++i)
        logContact(QStringLiteral("Name%1").arg(i), QStringLiteral("+49 30 %1").arg(i), {}, QStringLiteral("created"));
    int added = 0;
    // Each timed work starts from a log that changed since it was last written.
    const auto oneMore = [&] {
        logContact(QStringLiteral("More%1").arg(++added), QStringLiteral("1"), {}, QStringLiteral("created"));
    };
    // The second write is all but free: well below the first write's cost again.
    constexpr double kBound = 1.25;
    const double ratio = testsupport::lowestRatio(kBound, [&] {
        const qint64 once = testsupport::fastestNs(7, [] { logModul::logWriteFile(); }, oneMore);
        const qint64 twice = testsupport::fastestNs(
            7,
            [] {
                logModul::logWriteFile();
                logModul::logWriteFile();
            },
            oneMore);
        const double r = double(twice) / double(once);
        std::printf("4000 rows: written once %.1f ms, twice %.1f ms: x%.2f (at most x%.2f)\n", once / 1e6,
                    twice / 1e6, r, kBound);
        return r;
    });
    EXPECT_LE(ratio, kBound);
}

} // namespace
