// prog().reset() clears the links of the writers and transfers, and sets the
// temporary-id counters back to their start values.
#include "phonewrite_fixture.h"

namespace {

using namespace phonewrite;

TEST(TransferLinksReset, AResetClearsEveryLinkAndTheCounters)
{
    Windows windows;
    Sync sync;
    Deleter deleter;
    Outlook outlook;
    Mobile::setTransferWindows(&windows);
    Mobile::setSyncEngine(&sync);
    Mobile::setPhoneDeleter(&deleter);
    Mobile::setOutlookWriters(&outlook);
    prog().CalendarTempIDCounter = 90;
    prog().ContactTempIDCounter = 9;
    ASSERT_EQ(Mobile::transferWindows(), &windows);
    prog().reset();
    EXPECT_EQ(Mobile::transferWindows(), nullptr);
    EXPECT_EQ(Mobile::syncEngine(), nullptr);
    EXPECT_EQ(Mobile::phoneDeleter(), nullptr);
    EXPECT_EQ(Mobile::outlookWriters(), nullptr);
    EXPECT_EQ(prog().CalendarTempIDCounter, 51);
    EXPECT_EQ(prog().ContactTempIDCounter, 0);
}

} // namespace
