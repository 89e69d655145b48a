/*
 * Checks which entry kinds AutoSync::EntryTypeCheck lets through for a given mask, reading the
 * kind from the table's current row, and what it reports when there is no row to read.
 */
#include "pelmora/sync/autosync.h"
#include "pelmora/sync/tests/sync_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace synctest;

class KindFilter : public SyncTest {};

TEST_F(KindFilter, MaskBitsSelectKinds)
{
    // Kinds in the order "", "1", "2", "3", "4", "5", and one unknown.
    const char* const kinds[] = {"", "1", "2", "3", "4", "5", "9"};
    struct Case {
        int16_t mask;
        const char* passes; // one letter per kind above
    };
    // Bits 16 and 32 run against the kind order: 16 passes "5" and 32 passes "4". 63 passes the
    // six known kinds but not "9", while 0 and 64 pass that too.
    const Case cases[] = {
        {64, "yyyyyyy"}, {0, "yyyyyyy"},  {1, "ynnnnnn"},  {2, "nynnnnn"},  {4, "nnynnnn"},
        {8, "nnnynnn"},  {16, "nnnnnyn"}, {32, "nnnnynn"}, {63, "yyyyyyn"}, {127, "yyyyyyy"},
    };
    for (const char* typ : kinds)
        addCalendar(calendar(), {{"Typ", typ}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        calendar().MoveFirst();
        for (int k = 0; k < 7; ++k, calendar().MoveNext()) {
            SCOPED_TRACE(kinds[k]);
            EXPECT_EQ(AutoSync::EntryTypeCheck(c.mask, calendar()), c.passes[k] == 'y');
        }
    }
}

TEST_F(KindFilter, AFailedReadIsReportedAndPassesNothing)
{
    EXPECT_FALSE(AutoSync::EntryTypeCheck(64 - 1, calendar())); // no current row
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].modul, "AutoSync");
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "EntryTypeCheck");
    // The fixture's TearDown expects an empty report list, so the expected report is removed here.
    ErrorsCode::clearReports();
}

} // namespace
