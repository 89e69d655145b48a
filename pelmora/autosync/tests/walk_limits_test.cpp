// A date-window walk whose limit is the most a 16-bit count holds: it
// counts every row up to the limit and ends as any walk does, with no
// overflow on its last row.

#include "autosync_fixture.h"

namespace autosynctest {
namespace {

constexpr int16_t kMost16 = 32767;

class WalkLimits : public AutoSyncTest {};

// The phone is full, so each row of the store's appointments counts and
// nothing is written; the walk ends after the last of 32,767 rows.
TEST_F(WalkLimits, ACountWindowOfTheLargestSizeEndsAtItsLastRow)
{
    auto& p = prog();
    adodb::Recordset& table = *p.CalendarGridRecordset;
    const oledate::Date day = oledate::DateSerial(2026, 3, 3);
    for (int i = 0; i < kMost16; ++i) {
        PLMADODB::vCalCreateNewRecord(table);
        rowaccess::set(table, "EntryID", vb::Variant(QStringLiteral("E%1").arg(i)));
        rowaccess::set(table, "EntryType", vb::Variant(int16_t(3)));
        rowaccess::set(table, "PIM", vb::Variant(true));
        rowaccess::set(table, "Mobile", vb::Variant(true));
        rowaccess::set(table, "ValidFlag", vb::Variant(true));
        rowaccess::set(table, "StartDate", vb::Variant::fromDate(day));
        table.Update();
    }
    p.SyncTyp = 2;
    p.SyncAlarmAnzahl = kMost16;
    p.PIMCalendarCount = kMost16;
    p.MobileCapacity = kMost16;
    p.GlobalMaxMobileEntries = kMost16;
    p.MobileEntryCount = kMost16;

    EXPECT_TRUE(AutoSync::SyncAlarmAnzahl(table));
    EXPECT_EQ(errorText(), QString());
    EXPECT_EQ(logRows(), 0);
}

} // namespace
} // namespace autosynctest
