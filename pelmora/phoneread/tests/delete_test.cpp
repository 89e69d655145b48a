// Deleting phone entries one by one and all at once: what the phone image
// holds afterwards.
#include "phoneread_fixture.h"
#include "platform/rlx/testing/image_dump.h"

#include "pelmora/phone/pending_lists.h"
#include "pelmora/phoneread/mobile_calread.h"
#include "pelmora/phoneread/mobile_cardread.h"
#include "pelmora/phoneread/vcal_merge.h"
#include "pelmora/phoneread/vcard_merge.h"

namespace phonereadtest {
namespace {

// Deletes calendar entries and contacts through the tables and compares a text dump of the phone
// image with the dump expected afterwards. Most tests put entries on the image, read them so that
// the tables hold rows, move to a row and delete it, or delete all. Calendar expectations come
// from a second image built with the remaining entries; contact expectations come from the earlier
// dump with the deleted files cut out. The tests also cover deletions that wait in the pending
// list, failures, cancelling, and rows that have an Outlook side, a phone side or both.
class PhoneDelete : public PhoneReadTest {
protected:
    // The dump of a phone like ours that holds only these calendar entries.
    QString expectedCalendar(const std::vector<int>& indexes)
    {
        // Each call gets a directory of its own through the counter, so one test can build several
        // expected images. It uses the same description() as the phone under test, or the dumps
        // would differ in more than entries.
        auto expected =
            rlx::PhoneImage::create(home() + QStringLiteral("/expected%1").arg(++m_expected), description());
        for (int i : indexes)
            expected.addCalendarEntry(i, entry(i));
        return rlx::testing::dumpText(expected);
    }
    // The one source of entry text for the phone and for the expected image, so that equal indexes
    // give equal dumps.
    static QString entry(int i) { return meeting(i, QStringLiteral("M%1").arg(i)); }
    void readCalendar(const std::vector<int>& indexes)
    {
        for (int i : indexes)
            addCal(i, entry(i));
        // A failed ASSERT leaves only this helper, not the test that called it, and is allowed
        // here because the function returns void.
        ASSERT_TRUE(Mobile::vCalReadMobile(0));
    }
    // The table on the row of the phone index.
    void onIndex(Recordset& t, int index)
    {
        // Stops with the table on the matching row, which is the row the deletion then works on.
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            if (rowaccess::text(t, "EntryID") == QString::number(index))
                return;
        FAIL() << "no row for index " << index;
    }
    // Does for contacts what onIndex does for appointments, with the file name in MobileID as the
    // key.
    void onFile(Recordset& t, const QString& name)
    {
        for (t.MoveFirst(); !t.isEOF(); t.MoveNext())
            if (rowaccess::text(t, "MobileID") == name)
                return;
        FAIL() << "no row for file " << name.toStdString();
    }
    // A dump with the files of `names` gone from the phone book and its
    // count lowered as the phone lowers it.
    static QString withoutCards(QString dump, const QStringList& names)
    {
        for (const QString& name : names) {
            const QString head = QStringLiteral("[telecom/pb/%1]\n").arg(name);
            // The cut runs from the file's header to the next '[', taken as the start of the
            // following section, so a contact text must not contain that character.
            const qsizetype from = dump.indexOf(head);
            const qsizetype to = dump.indexOf(QLatin1Char('['), from + head.size());
            dump.remove(from, to - from);
        }
        // 14 is the length of TOTAL-RECORDS:, so at points to the first digit. With a total of 3
        // and one name, the dump then says 2.
        const qsizetype at = dump.indexOf(QLatin1String("TOTAL-RECORDS:")) + 14;
        const qsizetype end = dump.indexOf(QLatin1Char('\n'), at);
        const int total = dump.mid(at, end - at).toInt() - int(names.size());
        dump.replace(at, end - at, QString::number(total));
        return dump;
    }
    QStringList addCards(int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << addCard(
                card(QStringLiteral("Name%1").arg(i), QStringLiteral("F"), QStringLiteral("0228 %1").arg(i)));
        return names;
    }

private:
    int m_expected = 0;
};

TEST_F(PhoneDelete, SingleCalendarEntryGoesAtOnce)
{
    readCalendar({1, 2, 3});
    onIndex(calendar(), 2);
    calendar().Fields("Mobile").setValue(Variant(false));
    EXPECT_TRUE(Mobile::RemoveEntryFromMobile(calendar()));
    // The image must equal that of a phone which never held entry 2, with 1 and 3 untouched in
    // their places.
    EXPECT_EQ(rlx::testing::dumpText(*image), expectedCalendar({1, 3}));
    EXPECT_EQ(prog().MobileEntryCount, 2);
    Recordset& log = *prog().CalendarLogRecordset;
    ASSERT_EQ(log.RecordCount(), 1);
    log.MoveFirst();
    EXPECT_EQ(rowaccess::text(log, "Action"), QStringLiteral("deleted"));
    EXPECT_EQ(rowaccess::text(log, "Transfer"), QStringLiteral("Mobile"));
    EXPECT_EQ(window.busy, 0);
}

TEST_F(PhoneDelete, SingleContactGoesAtOnce)
{
    const QStringList names = addCards(3);
    ASSERT_TRUE(Mobile::vCardReadMobile(0));
    // Taken after the read and before the deletion, so any difference comes from the deletion
    // alone.
    const QString before = rlx::testing::dumpText(*image);
    onFile(contacts(), names[1]);
    EXPECT_TRUE(Mobile::RemoveEntryFromMobile(contacts()));
    EXPECT_EQ(rlx::testing::dumpText(*image), withoutCards(before, {names[1]}));
    EXPECT_EQ(prog().MobileContactCount, 2);
    EXPECT_EQ(prog().ContactLogRecordset->RecordCount(), 1);
}

TEST_F(PhoneDelete, QueuedWhenChangesWaitForSave)
{
    readCalendar({1, 2});
    const QString before = rlx::testing::dumpText(*image);
    // With this setting a deletion is queued instead of carried out: the image stays as it was, a
    // pending row appears and the save button is enabled.
    prog().SaveTyp = 2;
    onIndex(calendar(), 1);
    EXPECT_TRUE(Mobile::RemoveEntryFromMobile(calendar()));
    EXPECT_EQ(rlx::testing::dumpText(*image), before);
    Recordset& pending = *prog().CalendarPendingRecordset;
    ASSERT_EQ(pending.RecordCount(), 1);
    pending.MoveFirst();
    EXPECT_EQ(rows(pending, {"EntryID", "PIM", "Mobile", "TransferMode", "TransferNew"}).first(),
              QStringLiteral("EntryID=1 PIM=False Mobile=True TransferMode=2 TransferNew=2"));
    EXPECT_TRUE(window.tools[QStringLiteral("PLMTools/PLMSave")]);
    // The count falls from 2 to 1 on queueing, before the phone has deleted anything.
    EXPECT_EQ(prog().MobileEntryCount, 1);
}

// The queued delete makes a write of the same entry queued before it
// unnecessary; only the delete stays in the list.
TEST_F(PhoneDelete, QueuedDeleteDropsTheQueuedWriteOfTheEntry)
{
    readCalendar({1, 2});
    prog().SaveTyp = 2;
    Recordset& pending = *prog().CalendarPendingRecordset;
    onIndex(calendar(), 1);
    Mobile::QueueWrite(calendar(), pending, Mobile::Target::Phone);
    onIndex(calendar(), 2);
    Mobile::QueueWrite(calendar(), pending, Mobile::Target::Phone);
    onIndex(calendar(), 1);
    EXPECT_TRUE(Mobile::RemoveEntryFromMobile(calendar()));
    // TransferMode 1 is a write and 2 a delete. The write of entry 1 is gone, the write of entry 2
    // stays, and the delete comes last.
    EXPECT_EQ(rows(pending, {"EntryID", "TransferMode", "TransferNew"}),
              QStringList({QStringLiteral("EntryID=2 TransferMode=1 TransferNew=2"),
                           QStringLiteral("EntryID=1 TransferMode=2 TransferNew=2")}));
}

TEST_F(PhoneDelete, PendingListDeletesAtOnceAndLeavesTheCount)
{
    readCalendar({1, 2});
    prog().SaveTyp = 2;
    // Marks the pending list as being carried out, so the deletion goes to the phone at once
    // although SaveTyp still asks for queueing.
    prog().TransferRunning = -1;
    onIndex(calendar(), 1);
    EXPECT_TRUE(Mobile::RemoveEntryFromMobile(calendar()));
    EXPECT_EQ(rlx::testing::dumpText(*image), expectedCalendar({2}));
    // The count stays at 2 because queueing has already lowered it; lowering it again here would
    // count one deletion twice.
    EXPECT_EQ(prog().MobileEntryCount, 2);
}

TEST_F(PhoneDelete, FailedDeletionLeavesThePhoneAndTheCount)
{
    readCalendar({1, 2});
    fault(QStringLiteral("DeleteCalendarEntry index=2 hr=ATC_E_PHONEFAILURE"));
    onIndex(calendar(), 2);
    EXPECT_FALSE(Mobile::RemoveEntryFromMobile(calendar()));
    EXPECT_EQ(reportedModules(), std::vector<QString>{QStringLiteral("ATC.ATCRemoveEntryFromMobile")});
    // Neither the count nor the log may record a deletion that the phone refused.
    EXPECT_EQ(prog().MobileEntryCount, 2);
    EXPECT_EQ(prog().CalendarLogRecordset->RecordCount(), 0);
    EXPECT_EQ(window.busy, 0);
}

TEST_F(PhoneDelete, AllCalendarEntries)
{
    readCalendar({1, 2, 3, 4, 5});
    EXPECT_TRUE(vCal::vCalDeleteAllMobileEntries(calendar()));
    EXPECT_EQ(rlx::testing::dumpText(*image), expectedCalendar({}));
    EXPECT_EQ(calendar().RecordCount(), 0);
    // The running number starts at 1 and the total stays at the 5 entries there were at the start,
    // though rows vanish during the walk.
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Deleting entry:1/5\r\nPlease wait.")));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Deleting entry:5/5\r\nPlease wait.")));
}

// As many deletions as a phone holds entries (32767, the most a 16-bit
// count takes): the count shown goes to the last without overflowing.
TEST_F(PhoneDelete, AsManyCalendarDeletionsAsThePhoneHoldsEntries)
{
    Recordset& t = calendar();
    constexpr int kMost = 32767;
    for (int i = 1; i <= kMost; ++i) {
        PLMADODB::vCalCreateNewRecord(t);
        // Rows the window's deletion takes off the phone side alone.
        rowaccess::set(t, "EntryID", vb::Variant(QString::number(i)));
        rowaccess::set(t, "EntryType", vb::Variant(int16_t(1)));
        rowaccess::set(t, "PIM", vb::Variant(true));
        rowaccess::set(t, "Mobile", vb::Variant(true));
        t.Update();
    }
    // No read has taken place, so the count is set by hand to match the rows just added.
    prog().MobileEntryCount = kMost;
    EXPECT_TRUE(vCal::vCalDeleteAllMobileEntries(t));
    // A 16-bit count that went one past 32767 would overflow and be reported as an error.
    EXPECT_EQ(reportedModules(), std::vector<QString>{});
    EXPECT_EQ(progress.texts.last(), QStringLiteral("Deleting entry:32767/32767\r\nPlease wait."));
}

TEST_F(PhoneDelete, CancelAfterTheSecondCalendarDeletion)
{
    readCalendar({1, 2, 3, 4, 5});
    progress.cancelAt = 2;
    // The read in readCalendar has already advanced this counter. Starting again from 0 makes
    // cancelAt count the deletions only.
    progress.states = 0;
    // A cancel is not a failure: the result is true, and the rows of entries 3 to 5 stay in the
    // table.
    EXPECT_TRUE(vCal::vCalDeleteAllMobileEntries(calendar()));
    EXPECT_EQ(rlx::testing::dumpText(*image), expectedCalendar({3, 4, 5}));
    EXPECT_EQ(calendar().RecordCount(), 3);
    EXPECT_EQ(window.calls.back(), QStringLiteral("rebind 0"));
}

// A failed deletion is told to the caller.
TEST_F(PhoneDelete, FailedCalendarDeletionEndsTheWalkWithFalse)
{
    readCalendar({1, 2, 3, 4, 5});
    fault(QStringLiteral("DeleteCalendarEntry index=3 hr=ATC_E_PHONEFAILURE"));
    EXPECT_FALSE(vCal::vCalDeleteAllMobileEntries(calendar()));
    // Entries 1 and 2 were deleted before the failure and stay deleted; 4 and 5 were not tried.
    EXPECT_EQ(rlx::testing::dumpText(*image), expectedCalendar({3, 4, 5}));
    // The phone side is withdrawn after the failure.
    EXPECT_EQ(calendar().RecordCount(), 0);
    ErrorsCode::clearReports();
}

TEST_F(PhoneDelete, AllContacts)
{
    const QStringList names = addCards(4);
    ASSERT_TRUE(Mobile::vCardReadMobile(0));
    const QString before = rlx::testing::dumpText(*image);
    EXPECT_TRUE(vCard::vCardDeleteAllMobileEntries(contacts()));
    // All 4 files go, which brings the total in the dump down to 0.
    EXPECT_EQ(rlx::testing::dumpText(*image), withoutCards(before, names));
    EXPECT_EQ(contacts().RecordCount(), 0);
    EXPECT_EQ(prog().MobileContactCount, 0);
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("Deleting entry:4/4\r\nPlease wait.")));
}

// A contact row before the deletion and what must remain after it. A side is deleted when
// entryType contains it and its flag is clear.
struct SideCase {
    const char* name;
    // 1 is Outlook, 2 the phone, 3 both and 0 neither.
    int16_t entryType;
    // The sides that shall remain. A set flag counts even if entryType lacks that side, as in
    // PhoneOnlyKeptInOutlook.
    bool pim, mobile;
    int outlookRemovals;
    bool phoneRemoved;
    int rowsLeft;
    // Follows the flags that stayed set, 1 for pim and 2 for mobile. It is compared only when a
    // row is left.
    int16_t typeLeft;
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name;
}

class ContactSides : public PhoneDelete, public ::testing::WithParamInterface<SideCase> {};

TEST_P(ContactSides, DeletesTheClearedSides)
{
    const SideCase& c = GetParam();
    const QString name = addCards(1).first();
    const QString before = rlx::testing::dumpText(*image);
    // The row is built by hand instead of read, so type and flags can be combined freely; MobileID
    // ties it to the real file on the image.
    addRow(contacts(), true,
           {{"LastName", Variant(QStringLiteral("Name0"))},
            {"MobileID", Variant(name)},
            {"EntryType", Variant(c.entryType)},
            {"PIM", Variant(c.pim)},
            {"Mobile", Variant(c.mobile)}});
    prog().MobileContactCount = 1;
    EXPECT_TRUE(vCard::vCardEntryDelete(contacts(), false));
    EXPECT_EQ(outlook.removals, c.outlookRemovals);
    EXPECT_EQ(rlx::testing::dumpText(*image), c.phoneRemoved ? withoutCards(before, {name}) : before);
    ASSERT_EQ(contacts().RecordCount(), c.rowsLeft);
    if (c.rowsLeft) {
        contacts().MoveFirst();
        EXPECT_EQ(rowaccess::number(contacts(), "EntryType"), c.typeLeft);
    }
}

// OutlookSideOfBoth has type 3 with pim clear and mobile set: one Outlook removal, an unchanged
// phone, and a row left with type 2. BothSides has both flags clear, so both sides go and the row
// with them. NoSide has nothing to delete and keeps its row.
INSTANTIATE_TEST_SUITE_P(Sides, ContactSides,
                         ::testing::Values(SideCase{"OutlookSideOfBoth", 3, false, true, 1, false, 1, 2},
                                           SideCase{"BothSides", 3, false, false, 1, true, 0, 0},
                                           SideCase{"PhoneSideOfBoth", 3, true, false, 0, true, 1, 1},
                                           SideCase{"PhoneOnlyKeptInOutlook", 2, true, false, 0, true, 1, 1},
                                           SideCase{"PhoneOnly", 2, false, false, 0, true, 0, 0},
                                           SideCase{"OutlookOnlyStaysOnPhone", 1, false, true, 1, false, 1,
                                                    2},
                                           SideCase{"NoSide", 0, false, false, 0, false, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace phonereadtest
