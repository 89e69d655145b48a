/*
 * Checks the search for the lowest phone index that no row of a table uses, within the range set
 * in MobileIndexRange. Rows claim an index through a numeric EntryID or, for contacts, through the
 * file name in MobileID. The tests fill a table, set the range and compare the index found, also
 * after rows were deleted, edited or filtered between searches. The last one covers the variant
 * that raises an error when the range is full.
 */
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/tests/sync_fixture.h"
#include "pelmora/sync/verwaltung.h"

#include "platform/rlx/rlx.h"

#include <gtest/gtest.h>

namespace {

using namespace synctest;

class FreeIndex : public SyncTest {
protected:
    void range(int16_t first, int16_t last)
    {
        prog().MobileIndexRange.First = first;
        prog().MobileIndexRange.Last = last;
    }
    void rowsUsing(const std::vector<QString>& ids)
    {
        for (const QString& id : ids)
            addCalendar(calendar(), {{"EntryID", id}});
    }
};

TEST_F(FreeIndex, LowestUnusedIndexOfThePhonesRange)
{
    struct Case {
        const char* name;
        int16_t first, last;
        std::vector<QString> used;
        bool found;
        int16_t index;
    };
    // Both lists fill a whole range of 100 indexes, one starting at 0 and the other at 1.
    std::vector<QString> all0to99, all1to100;
    for (int i = 0; i < 100; ++i) {
        all0to99.push_back(QString::number(i));
        all1to100.push_back(QString::number(i + 1));
    }
    // Ids count by their numeric value: " 2" uses 2 and "3.0" uses 3, but "4.5" uses none, so 4 is
    // free. A range of 1 to 0 holds no index, and the search fails even on an empty table.
    const Case cases[] = {
        {"empty phone 0..99", 0, 99, {}, true, 0},
        {"empty phone 1..100", 1, 100, {}, true, 1},
        {"empty phone 5..100", 5, 100, {}, true, 5},
        {"sparse 0..99", 0, 99, {"0", "1", "3"}, true, 2},
        {"sparse 1..100", 1, 100, {"1", "2", "4"}, true, 3},
        {"numbers compared as numbers", 1, 100, {"1", " 2", "3.0", "4.5"}, true, 4},
        {"Outlook ids and -1 use no index", 1, 10, {"00000000AB12", "-1", "1"}, true, 2},
        {"indexes outside the range", 1, 3, {"0", "4", "200", "1"}, true, 2},
        {"full 0..99", 0, 99, all0to99, false, -1},
        {"full 1..100", 1, 100, all1to100, false, -1},
        {"full 1..100 but for the last", 1, 100, std::vector<QString>(all1to100.begin(), all1to100.end() - 1),
         true, 100},
        {"no range", 1, 0, {}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (calendar().RecordCount() > 0) {
            calendar().MoveFirst();
            calendar().Delete();
        }
        range(c.first, c.last);
        rowsUsing(c.used);
        // No case expects 77, so a search that left the index unset would show; a failed one must
        // write -1.
        int16_t index = 77;
        EXPECT_EQ(Verwaltung::GetFreeMobileEntryID(calendar(), index), c.found);
        EXPECT_EQ(index, c.index);
    }
}

// A contact read from the phone carries its index only in its file name.
TEST_F(FreeIndex, AContactsPhoneBookFileHoldsItsIndex)
{
    range(1, 10);
    for (const char* file : {"1.vcf", "2.VCF", "new.vcf", "4.vcs", ""})
        addContact(contacts(), {{"MobileID", QString::fromLatin1(file)}});
    // A plain EntryID counts in the contact table too, so 3 is taken beside the files 1 and 2.
    addContact(contacts(), {{"EntryID", QStringLiteral("3")}});
    int16_t index = 0;
    EXPECT_TRUE(Verwaltung::GetFreeMobileEntryID(contacts(), index));
    // "4.vcs" does not claim index 4, because only the vcf ending counts, in either case.
    EXPECT_EQ(index, 4);
}

TEST_F(FreeIndex, TheTableKeepsItsPosition)
{
    range(1, 10);
    rowsUsing({"1", "2", "4", "5"});
    // Row 3 holds "4"; the search has to pass over all rows and still come back here.
    calendar().setAbsolutePosition(3);
    int16_t index = 0;
    EXPECT_TRUE(Verwaltung::GetFreeMobileEntryID(calendar(), index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(calendar().AbsolutePosition(), 3);
}

// Entries written one after another, with rows changing between the
// searches as a sync and the user change them: each answer is the lowest
// index no row uses at that moment.
TEST_F(FreeIndex, EachSearchSeesTheRowsAsTheyAreNow)
{
    range(1, 20);
    // Writes the index found into a new row, so that the next search sees it as used.
    const auto take = [&] {
        int16_t index = -1;
        EXPECT_TRUE(Verwaltung::GetFreeMobileEntryID(calendar(), index));
        addCalendar(calendar(), {{"EntryID", QString::number(index)}});
        return index;
    };
    const auto rowOf = [&](const QString& id) {
        // Find looks forward from the current row, so it has to start at the first.
        calendar().MoveFirst();
        calendar().Find(QStringLiteral("EntryID = '%1'").arg(id));
        EXPECT_FALSE(calendar().isEOF()) << id.toStdString();
    };
    for (int16_t i = 1; i <= 5; ++i)
        EXPECT_EQ(take(), i);
    rowOf(QStringLiteral("2"));
    calendar().Delete();
    EXPECT_EQ(take(), 2) << "a deleted row's index is free again";
    rowOf(QStringLiteral("3"));
    rowaccess::set(calendar(), "EntryID", QStringLiteral("0000A3"));
    calendar().Update();
    EXPECT_EQ(take(), 3) << "a row that left the phone frees its index";
    rowOf(QStringLiteral("4"));
    // No Update follows, so the 6 is still pending. The next search must take 4 as free, and the
    // one after it must skip 5 and 6 and give 7.
    rowaccess::set(calendar(), "EntryID", QStringLiteral("6"));
    EXPECT_EQ(take(), 4) << "a pending edit counts as written";
    EXPECT_EQ(take(), 7);
    calendar().setFilter(QStringLiteral("EntryID = '1'"));
    EXPECT_EQ(take(), 2) << "only the rows of the filter are seen";
    calendar().setFilter(QString());
    EXPECT_EQ(take(), 8);
    // Rows use 1 to 8 by now and the list adds 9, 10 and 12, which leaves 11.
    const QSet<int> listed{9, 10, 12};
    int16_t index = -1;
    EXPECT_TRUE(Verwaltung::GetFreeMobileEntryID(calendar(), index, &listed));
    EXPECT_EQ(index, 11);
    EXPECT_EQ(take(), 9) << "the caller's list holds for its own search only";
    range(1, 3);
    EXPECT_FALSE(Verwaltung::GetFreeMobileEntryID(calendar(), index));
}

TEST_F(FreeIndex, ACallerStopsWhenThePhoneIsFull)
{
    range(1, 3);
    rowsUsing({"1", "3"});
    EXPECT_EQ(Verwaltung::TakeFreeMobileEntryID(calendar()), 2);
    // The test adds the row for 2 itself, which fills the range from 1 to 3.
    rowsUsing({"2"});
    try {
        Verwaltung::TakeFreeMobileEntryID(calendar());
        // Reached only if the call returned an index despite the full range.
        FAIL() << "no error raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, rlx::code::MEMORYFULL);
    }
}

} // namespace
