// A Find over one week of series without end stops at the window's end: it
// costs about what the same Find costs over series that end right after the
// window, not a walk through the following millennia. Runs alone (slow
// label): a busy machine slows both cases alike.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/outlook/tests/dates.h"
#include "platform/testsupport/testenv.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using namespace outlook;

using test::at;

class FindTimingTest : public testsupport::TestEnv {
protected:
    // Best of five timed Finds over the week of 2026-03-02, on a store of 20
    // daily series from 2020, ending after the week when `ended`.
    qint64 weekFind(bool ended)
    {
        PimStore store(home() + (ended ? QStringLiteral("/ended.sqlite") : QStringLiteral("/open.sqlite")), true);
        auto calendar = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderCalendar)->Items();
        for (int i = 0; i < 20; ++i) {
            auto a = std::dynamic_pointer_cast<AppointmentItem>(calendar->Add());
            a->setSubject(QStringLiteral("daily %1").arg(i));
            a->setStart(at(2020, 1, 1, 7 + i % 10));
            a->setEnd(oledate::DateAdd(QStringLiteral("n"), 60, a->Start()));
            a->GetRecurrencePattern()->setRecurrenceType(olRecursDaily);
            if (ended)
                a->GetRecurrencePattern()->setPatternEndDate(at(2026, 3, 10));
            a->Save();
        }
        calendar->setIncludeRecurrences(true);
        calendar->Sort(QStringLiteral("[Start]"));
        const QString filter = QStringLiteral("[Start]>=\"02.03.2026 00:00\" and [Start] <=\"08.03.2026 23:59\"");
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            int n = 0;
            for (auto item = calendar->Find(filter); item; item = calendar->FindNext())
                ++n;
            best = std::min(best, clock.nsecsElapsed());
            EXPECT_EQ(n, 140);
        }
        return best;
    }
};

TEST_F(FindTimingTest, OpenSeriesCostNoMoreThanSeriesEndingAfterTheWindow)
{
    const qint64 ended = weekFind(true);
    const qint64 open = weekFind(false);
    std::printf("ended series %.2f ms, open series %.2f ms, x%.2f\n", ended / 1e6, open / 1e6,
                double(open) / double(ended));
    EXPECT_LT(double(open) / double(ended), 3.0);
}

} // namespace
