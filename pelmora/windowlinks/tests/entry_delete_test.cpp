// Deleting entries through the main window against a simulated phone and a
// PIM store: the command of the bar, the grid's delete key, the phone read's
// silent removal and the contact snapshot file afterwards.

#include "pelmora/windowlinks/tests/window_links_fixture.h"

#include "pelmora/foundation/rowaccess.h"
#include "pelmora/mainwindow/grid_edit_state.h"
#include "pelmora/phoneread/phoneread_links.h"
#include "platform/rlx/testing/image_dump.h"
#include "platform/system/paths.h"

#include <QFile>

namespace {

using adodb::Recordset;
using vb::Variant;

class EntryDeleteTest : public WindowLinksTest {
protected:
    // Moves the calendar table to the row whose text contains `text`.
    static bool seek(Recordset& table, const QString& text)
    {
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext())
            if (rowaccess::text(table, "Description").contains(text) ||
                rowaccess::text(table, "Text").contains(text))
                return true;
        return false;
    }

    // The command of the bar on a calendar entry on the phone, in Outlook or
    // in both: it leaves every side it lived on, and its row leaves the table.
    void deleteByCommand(bool onPhone, bool inOutlook)
    {
        prog().SaveTyp = 1;
        phoneWith({1, 2});
        storeWith(7);
        Recordset& grid = *prog().CalendarGridRecordset;
        if (!inOutlook) {
            run("PLMReadMobileCal");
            ASSERT_TRUE(seek(grid, QStringLiteral("M2")));
        } else {
            run("PLMReadOrganizerCal");
            ASSERT_TRUE(seek(grid, QStringLiteral("O7")));
            if (onPhone) {
                // The appointment is also the phone's place 2.
                rowaccess::set(grid, "EntryType", Variant(int16_t(3)));
                rowaccess::set(grid, "Mobile", Variant(true));
                rowaccess::set(grid, "SubType", Variant(int16_t(2)));
                grid.Update();
            }
        }
        const int rows = grid.RecordCount();
        ASSERT_TRUE(pim().contains(QStringLiteral("O7")));
        expectBox(QString(), msgbox::vbOK);
        run("PLMDeleteEntry");
        EXPECT_EQ(grid.RecordCount(), rows - 1);
        EXPECT_EQ(phone().contains(QStringLiteral("DESCRIPTION:M2")), !onPhone);
        EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M1")));
        EXPECT_EQ(pim().contains(QStringLiteral("O7")), !inOutlook);
        EXPECT_EQ(prog().DeleteCancelFlag, 0);
        EXPECT_TRUE(ops.calls.isEmpty()) << ops.calls.join(u' ').toStdString();
    }

    QString phone() const { return rlx::testing::dumpText(*image); }
    QString pim() const { return store->dump(false); }
};

TEST_F(EntryDeleteTest, CommandDeletesPhoneOnlyEntry)
{
    deleteByCommand(true, false);
}

TEST_F(EntryDeleteTest, CommandDeletesOutlookOnlyEntry)
{
    deleteByCommand(false, true);
}

TEST_F(EntryDeleteTest, CommandDeletesEntryOfBothSides)
{
    deleteByCommand(true, true);
}

// With the changes queued until Save the row leaves the table at once and
// the phone keeps the entry until the queue is carried out.
TEST_F(EntryDeleteTest, QueuedDeletionWaitsForSave)
{
    prog().SaveTyp = 2;
    phoneWith({1, 2});
    run("PLMReadMobileCal");
    Recordset& grid = *prog().CalendarGridRecordset;
    ASSERT_TRUE(seek(grid, QStringLiteral("M2")));
    expectBox(QString(), msgbox::vbOK);
    run("PLMDeleteEntry");
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M2")));
    ASSERT_TRUE(prog().CalendarPendingRecordset);
    EXPECT_EQ(prog().CalendarPendingRecordset->RecordCount(), 1);
}

// Any kind but a calendar row removes nothing and still commits.
TEST_F(EntryDeleteTest, OtherKindRemovesNothing)
{
    phoneWith({1});
    run("PLMReadMobileCal");
    Recordset& grid = *prog().CalendarGridRecordset;
    grid.MoveFirst();
    rowaccess::set(grid, "Mobile", Variant(false));
    EXPECT_TRUE(mainOperations().EntryDelete(grid, 2, 0, 0));
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M1")));
}

// Cancelling the question deletes nothing.
TEST_F(EntryDeleteTest, CancelledCommandDeletesNothing)
{
    phoneWith({1, 2});
    run("PLMReadMobileCal");
    expectBox(QString(), msgbox::vbCancel);
    run("PLMDeleteEntry");
    EXPECT_EQ(prog().CalendarGridRecordset->RecordCount(), 2);
    EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M1")));
    EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M2")));
    EXPECT_EQ(prog().DeleteCancelFlag, 0);
}

// The calendar grid's delete key asks and then deletes from both sides.
TEST_F(EntryDeleteTest, DeleteKeyOfTheCalendarGridDeletes)
{
    prog().SaveTyp = 1;
    phoneWith({1, 2});
    run("PLMReadMobileCal");
    Recordset& grid = *prog().CalendarGridRecordset;
    ASSERT_TRUE(seek(grid, QStringLiteral("M1")));
    expectBox(QString(), msgbox::vbOK);
    int16_t cancel = 0;
    w().GridEXCal_BeforeDelete(cancel);
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_FALSE(phone().contains(QStringLiteral("DESCRIPTION:M1"))) << phone().toStdString();
    EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M2")));
}

// The phone read's silent removal of a row whose phone flag was cleared now
// deletes the entry instead of reporting failure.
TEST_F(EntryDeleteTest, PhoneReadRemovalDeletes)
{
    prog().SaveTyp = 1;
    phoneWith({1, 2});
    run("PLMReadMobileCal");
    Recordset& grid = *prog().CalendarGridRecordset;
    ASSERT_TRUE(seek(grid, QStringLiteral("M2")));
    rowaccess::set(grid, "Mobile", Variant(false));
    grid.Update();
    ASSERT_NE(Mobile::readWindow(), nullptr);
    EXPECT_TRUE(Mobile::readWindow()->EntryDelete(grid, true));
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_FALSE(phone().contains(QStringLiteral("DESCRIPTION:M2")));
    EXPECT_EQ(gridEdit().CalCommitAfterDelete, -1);
}

// A contact goes from the phone as its own file, never through the calendar
// place its row's SubType may hold; the snapshot then lists the contacts
// left, also when the deleted contact was the last row.
TEST_F(EntryDeleteTest, ContactDeletionRemovesItsFileAndKeepsTheSnapshot)
{
    prog().SaveTyp = 1;
    phoneWith({1}, {QStringLiteral("Alder"), QStringLiteral("Birch")});
    w().vcardView_click();
    run("PLMReadMobileCard");
    Recordset& cards = *prog().ContactGridRecordset;
    ASSERT_EQ(cards.RecordCount(), 2);
    ASSERT_EQ(prog().MobileContactsRead, -1);
    cards.MoveLast();
    const QString last = rowaccess::text(cards, "LastName");
    const QString kept = last == QStringLiteral("Alder") ? QStringLiteral("Birch") : QStringLiteral("Alder");
    expectBox(QString(), msgbox::vbOK);
    run("PLMDeleteEntry");
    EXPECT_EQ(cards.RecordCount(), 1);
    EXPECT_FALSE(phone().contains(last));
    EXPECT_TRUE(phone().contains(kept));
    EXPECT_TRUE(phone().contains(QStringLiteral("DESCRIPTION:M1")));
    QFile snapshot(platform::mapPath(prog().HomeDir + QStringLiteral("\\MobFile.txt")));
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(snapshot.readAll());
    EXPECT_TRUE(text.contains(kept)) << text.toStdString();
    EXPECT_FALSE(text.contains(last));
}

} // namespace
