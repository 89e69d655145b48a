// Writing entry after entry into an empty phone, each at the lowest free
// index: the search for that index costs about the same for every entry, so
// that filling four times the places takes about four times as long, not
// sixteen. Runs alone (slow label); both sizes are timed in each round, and
// a round over the bound is measured again.

#include "pelmora/sync/tests/sync_fixture.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/testsupport/timing.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace synctest;

class FreeIndexTiming : public SyncTest {
protected:
    // Fills a calendar table of `rows` store rows with `entries` phone entries.
    void fill(int rows, int entries)
    {
        prog().MobileIndexRange.First = 1;
        prog().MobileIndexRange.Last = int16_t(entries);
        calendar().DeleteAll();
        for (int i = 0; i < rows; ++i)
            addCalendar(calendar(), {{"EntryID", QStringLiteral("0000AB%1").arg(i)}});
        for (int i = 0; i < entries; ++i) {
            int16_t index = -1;
            ASSERT_TRUE(Verwaltung::GetFreeMobileEntryID(calendar(), index));
            ASSERT_EQ(index, i + 1);
            addCalendar(calendar(), {{"EntryID", QString::number(index)}});
        }
    }
    qint64 fillNs(int entries)
    {
        return testsupport::fastestNs(3, [&] { fill(entries, entries); });
    }
};

TEST_F(FreeIndexTiming, EachEntryFindsItsPlaceInAboutTheSameTime)
{
    constexpr double kBound = 6.0;
    const double ratio = testsupport::lowestRatio(kBound, [&] {
        const qint64 smallNs = fillNs(1000);
        const qint64 largeNs = fillNs(4000);
        const double r = double(largeNs) / double(smallNs);
        std::printf("1,000 entries %.2f ms, 4,000 entries %.2f ms, x%.2f (at most x%.1f)\n", smallNs / 1e6,
                    largeNs / 1e6, r, kBound);
        return r;
    });
    EXPECT_LE(ratio, kBound);
}

} // namespace
