// A Find over one week of series without end stops at the window's end: it
// costs about what the same Find costs over series that end right after the
// window, not a walk through the following millennia. Runs alone (slow
// label); both Finds are timed in each round, and a round over the bound is
// measured again.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/outlook/tests/dates.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/timing.h"

#include <cstdio>

namespace {

using namespace outlook;

using test::at;

class FindTimingTest : public testsupport::TestEnv {
protected:
    // The calendar of `store` filled with 20 daily series from 2020, ending
    // after the week of 2026-03-02 when `ended`, with recurrences, sorted.
    static com::ComPtr<ItemList> series(PimStore& store, bool ended)
    {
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
        return calendar;
    }
    // The fastest of five Finds over the week of 2026-03-02.
    static qint64 weekFindNs(ItemList& calendar)
    {
        const QString filter = QStringLiteral("[Start]>=\"02.03.2026 00:00\" and [Start] <=\"08.03.2026 23:59\"");
        return testsupport::fastestNs(5, [&] {
            int n = 0;
            for (auto item = calendar.Find(filter); item; item = calendar.FindNext())
                ++n;
            EXPECT_EQ(n, 140);
        });
    }
};

TEST_F(FindTimingTest, OpenSeriesCostNoMoreThanSeriesEndingAfterTheWindow)
{
    PimStore endedStore(home() + QStringLiteral("/ended.sqlite"), true);
    PimStore openStore(home() + QStringLiteral("/open.sqlite"), true);
    const auto ended = series(endedStore, true);
    const auto open = series(openStore, false);
    constexpr double kBound = 3.0;
    const double ratio = testsupport::lowestRatio(kBound, [&] {
        const qint64 endedNs = weekFindNs(*ended);
        const qint64 openNs = weekFindNs(*open);
        const double r = double(openNs) / double(endedNs);
        std::printf("ended series %.2f ms, open series %.2f ms, x%.2f (at most x%.1f)\n", endedNs / 1e6, openNs / 1e6,
                    r, kBound);
        return r;
    });
    EXPECT_LE(ratio, kBound);
}

} // namespace
