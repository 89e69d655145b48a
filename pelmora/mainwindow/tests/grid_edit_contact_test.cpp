// The contact grid's edit cycle, driven through the grid's edit events:
// which cell values are taken, and what each committed row writes to the
// PIM store and the phone book, at once and queued.

#include "grid_edit_fixture.h"

#include "pelmora/mainwindow/vip_category.h"

#include <gtest/gtest.h>

namespace {

// Takes the row commit handler off the contact grid, so that a test sees only how cells accept
// values and what the change log records, without any write-back to either side.
class ContactCellTest : public GridEditTest {
protected:
    void SetUp() override
    {
        GridEditTest::SetUp();
        seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), 3);
        w().vcardView_click();
        w().GridEXCard.AfterUpdate = nullptr;
    }
};

// The cases share one row and run in order: the third empties the last name, and with that gone
// the fourth may no longer empty the first name. Tabs become blanks and outer white space goes, so
// " Bonn\tOst \r\n" ends up as "Bonn Ost".
TEST_F(ContactCellTest, ValidationRules)
{
    struct {
        const char* name;
        int col;
        QString typed;
        bool taken;
        int records;
        const char* field;
        QString after;
    } cases[] = {
        {"city cleaned", 9, QStringLiteral(" Bonn\tOst \r\n"), true, 1, "City", QStringLiteral("Bonn Ost")},
        {"unchanged once cleaned", 4, QStringLiteral("Anna "), false, 0, "FirstName", QStringLiteral("Anna")},
        {"last name emptied, first name kept", 3, QString(), true, 1, "LastName", QString()},
        {"first name emptied too", 4, QString(), false, 0, "FirstName", QStringLiteral("Anna")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the record from the city case would still be counted in the next case,
        // which expects none.
        gridEdit().CellChangeLog.clear();
        // "Anna " cleans to the "Anna" already stored, so that edit counts as not taken although
        // the text itself would be valid.
        EXPECT_EQ(forms::drive::editCell(w().GridEXCard, 1, c.col, c.typed, false), c.taken);
        EXPECT_EQ(int(gridEdit().CellChangeLog.records().size()), c.records);
        EXPECT_EQ(text(card(), c.field), c.after);
    }
}

// The phone mark in column 2 refuses to open at 50 of 50 contacts and opens at 0 of 50.
TEST_F(ContactCellTest, PhoneMarkNeedsAFreePlace)
{
    // The seeded contact is already on the phone, so its mark is taken off first; only then would
    // ticking it need a place.
    rowaccess::set(card(), "Mobile", vb::Variant(false));
    card().Update();
    prog().MobileContactCount = prog().MobileContactCapacity;
    EXPECT_FALSE(w().GridEXCard.BeginEdit(2));
    prog().MobileContactCount = 0;
    EXPECT_TRUE(w().GridEXCard.BeginEdit(2));
    w().GridEXCard.CancelEdit();
}

// Entries are compared whole, so "VIPER" is not taken for "VIP". Adding appends at the end unless
// the entry is there already, and removing from the middle of "Friends; VIP; Work" also takes one
// separator, which leaves "Friends; Work".
TEST(VipCategoryTest, WholeCategoryOnly)
{
    struct {
        const char* before;
        const char* added;
        const char* removed;
    } cases[] = {
        {"", "VIP", ""},
        {"Friends", "Friends; VIP", "Friends"},
        {"VIP; Work", "VIP; Work", "Work"},
        {"Friends; VIP; Work", "Friends; VIP; Work", "Friends; Work"},
        {"VIPER", "VIPER; VIP", "VIPER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(VipCategory::add(QString::fromLatin1(c.before)), QString::fromLatin1(c.added));
        EXPECT_EQ(VipCategory::remove(QString::fromLatin1(c.before)), QString::fromLatin1(c.removed));
    }
}

// The commit handler stays attached here, so a committed edit runs the write-back, at once under
// the SaveTyp of 1 set by the base class. Each test seeds its own contacts, because they differ in
// the sides that hold them.
class ContactRowWriteTest : public GridEditTest {
protected:
    void SetUp() override
    {
        GridEditTest::SetUp();
        w().vcardView_click();
    }
};

TEST_F(ContactRowWriteTest, TickingThePhoneOnAnOutlookContactWritesOnlyThePhone)
{
    seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), 1);
    const QString storeBefore = storeDump();
    // With the name absent from the phone beforehand, finding it there at the end can only come
    // from this edit.
    ASSERT_EQ(count(phoneDump(), QStringLiteral("Berg")), 0);
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 1, 2, QStringLiteral("True")));
    EXPECT_EQ(number(card(), "EntryType"), 3);
    EXPECT_FALSE(text(card(), "EntryID").isEmpty());
    // Seeding an Outlook-only contact does not raise this count, so the 1 comes from the row's
    // write to the phone.
    EXPECT_EQ(prog().MobileContactCount, 1);
    EXPECT_FALSE(flag(card(), "IsChanged"));
    EXPECT_EQ(storeDump(), storeBefore);
    EXPECT_GE(count(phoneDump(), QStringLiteral("Berg")), 1);
}

TEST_F(ContactRowWriteTest, FirstNameEditUpdatesBothSidesAtOnce)
{
    seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), 3);
    // Compared again after the edit: an equal count shows that the stored contact was changed and
    // no second one was added.
    const int contactsBefore = count(storeDump(), QStringLiteral("Berg"));
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 1, 4, QStringLiteral("Annika")));
    EXPECT_EQ(text(card(), "PIMFirstName"), "Annika");
    EXPECT_TRUE(flag(card(), "IsChanged"));
    EXPECT_EQ(number(card(), "EntryType"), 3);
    const QString store = storeDump();
    EXPECT_EQ(count(store, QStringLiteral("Berg")), contactsBefore);
    EXPECT_GE(count(store, QStringLiteral("Annika")), 1);
    EXPECT_GE(count(phoneDump(), QStringLiteral("Annika")), 1);
    // With SaveTyp 1 the edit has gone straight to both sides, so nothing may wait in the queue as
    // well.
    EXPECT_EQ(prog().ContactPendingRecordset->RecordCount(), 0);
    w().Show();
    forms::drive::grabWindow(w(), QStringLiteral("grid_edit_contact_first_name"));
}

TEST_F(ContactRowWriteTest, QueuedEditReachesBothSidesOnSave)
{
    seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), 3);
    // From here on edits are queued. Both dumps must therefore stay equal until the queue is
    // transferred, and only then show the new city.
    prog().SaveTyp = 2;
    const QString storeBefore = storeDump();
    const QString phoneBefore = phoneDump();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 1, 9, QStringLiteral("Bonn")));
    EXPECT_EQ(storeDump(), storeBefore);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_GT(prog().ContactPendingRecordset->RecordCount(), 0);
    ASSERT_TRUE(Mobile::TransfervCard(*prog().ContactPendingRecordset));
    EXPECT_GE(count(storeDump(), QStringLiteral("Bonn")), 1);
    EXPECT_GE(count(phoneDump(), QStringLiteral("Bonn")), 1);
}

TEST_F(ContactRowWriteTest, VipMarkFollowsTheCategoryList)
{
    seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), 3);
    // The category is set in the grid's table after seeding, so "VIPER" has not reached the store
    // yet; the VIP edit has to carry the whole list there.
    rowaccess::set(card(), "CategoriesText", vb::Variant(QStringLiteral("VIPER")));
    card().UpdateBatch();
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 1, 10, QStringLiteral("True")));
    EXPECT_EQ(text(card(), "CategoriesText"), "VIPER; VIP");
    EXPECT_EQ(text(card(), "MobileCategoriesText"), "VIP");
    EXPECT_GE(count(storeDump(), QStringLiteral("VIPER; VIP")), 1);
}

} // namespace

namespace {

// The row write hands the removal over to vCardEntryDelete and changes neither side itself. That
// call is only recorded here, so the contacts of earlier passes stay, and each pass edits the last
// row, at RecordCount.
TEST_F(ContactRowWriteTest, ClearedMarksRemoveThatSideWithoutWrites)
{
    struct {
        const char* name;
        int entryType;
        int col;
    } cases[] = {
        {"phone mark of a both-sides contact", 3, 2},
        {"Outlook mark of a both-sides contact", 3, 1},
        {"Outlook mark of an Outlook-only contact", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), c.entryType);
        const QString storeBefore = storeDump();
        const QString phoneBefore = phoneDump();
        ops.calls.clear();
        // Gives the flag the nonzero state that GridEXCard_KeyDown leaves behind when a key moves
        // off the row.
        gridEdit().CardRowLeftByKey = -1;
        // The removal question has to be scripted, since TearDown fails on boxes that were not
        // expected.
        boxes.expect(QString(), msgbox::vbOK);
        ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, card().RecordCount(), c.col, QStringLiteral("False")));
        // Comparing the whole list also rules out a second call, as the list was emptied for this
        // pass.
        EXPECT_EQ(ops.calls, QStringList{QStringLiteral("vCardEntryDelete")});
        EXPECT_EQ(storeDump(), storeBefore);
        EXPECT_EQ(phoneDump(), phoneBefore);
    }
}

} // namespace

namespace {

TEST_F(ContactRowWriteTest, PhoneContactEdits)
{
    // Ticking Outlook creates the Outlook contact and leaves the phone alone.
    seedContact(QStringLiteral("Kern"), QStringLiteral("Ute"), 2);
    QString phoneBefore = phoneDump();
    ASSERT_EQ(count(storeDump(), QStringLiteral("Kern")), 0);
    gridEdit().CardRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 1, 1, QStringLiteral("True")));
    EXPECT_GE(count(storeDump(), QStringLiteral("Kern")), 1);
    EXPECT_EQ(phoneDump(), phoneBefore);
    EXPECT_EQ(number(card(), "EntryType"), 3);

    // A text edit of a phone-only contact rewrites only the phone.
    seedContact(QStringLiteral("Wolf"), QStringLiteral("Jan"), 2);
    const QString storeBefore = storeDump();
    gridEdit().CardRowLeftByKey = -1;
    // The first contact still occupies row 1, so the row is addressed by the table's current
    // position, where seeding left the new contact.
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, card().AbsolutePosition(), 5, QStringLiteral("Wolf GmbH")));
    EXPECT_EQ(storeDump(), storeBefore);
    // Seeding already put "Wolf" on the phone, so only the full company text proves that the edit
    // arrived.
    EXPECT_GE(count(phoneDump(), QStringLiteral("Wolf GmbH")), 1);
    EXPECT_EQ(number(card(), "EntryType"), 2);
}

} // namespace

namespace {

// A contact row whose write-back fails is reported and drops nothing: the
// queued changes of other rows stay queued, and the calendar side is left
// as it was.
TEST_F(ContactRowWriteTest, FailedRowWriteBackKeepsTheQueue)
{
    // Gives the calendar table a row to lose, so that the unchanged row count further down means
    // something.
    seedCalendarEntry(QStringLiteral("Budget"), 3);
    seedContact(QStringLiteral("Berg"), QStringLiteral("Anna"), 3);
    seedContact(QStringLiteral("Kern"), QStringLiteral("Ute"), 1);
    // Keeps the first contact's edit in the queue, which the failing row after it must not empty.
    prog().SaveTyp = 2;
    gridEdit().CardRowLeftByKey = -1;
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 1, 9, QStringLiteral("Bonn")));
    const int queued = prog().ContactPendingRecordset->RecordCount();
    ASSERT_GT(queued, 0);
    const int calendarRows = cal().RecordCount();
    // The second contact's removal fails inside its write-back.
    ops.bodies[QStringLiteral("vCardEntryDelete")] = [] { vb::Raise(5); };
    boxes.expect(QString(), msgbox::vbOK); // the removal question
    boxes.expect(QString(), msgbox::vbOK); // the error report
    gridEdit().CardRowLeftByKey = -1;
    // The edit still returns true although the write-back raises: the error ends up as a report
    // under the handler's name and does not escape through the grid.
    ASSERT_TRUE(forms::drive::editCell(w().GridEXCard, 2, 1, QStringLiteral("False")));
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, "GridEXCard_AfterUpdate");
    // The report was provoked on purpose; left in place it would fail the check in TearDown.
    ErrorsCode::clearReports();
    EXPECT_EQ(prog().ContactPendingRecordset->RecordCount(), queued);
    EXPECT_EQ(card().RecordCount(), 2);
    EXPECT_EQ(cal().RecordCount(), calendarRows);
    // Even after the failure no change record may remain, since a pending one keeps a double click
    // from opening entries.
    EXPECT_TRUE(gridEdit().CellChangeLog.isEmpty());
}

} // namespace
