// The pending-list bookkeeping: temporary ids, and which queued rows a
// queued delete leaves in the list.
#include "pelmora/phone/pending_lists.h"
#include "phonewrite_fixture.h"

#include <cstring>

namespace {

using namespace phonewrite;
using Mobile::Target;

// One list before and after a queued delete, each row given by its code as queue() reads it. The
// code "new" stands for the delete row itself.
struct ListCase {
    const char* name;
    std::vector<const char*> before;
    Target deleteOn;
    std::vector<const char*> after; // the list after the delete, in order
};

// Works on the calendar and contact lists of the fixture. The queued rows are built by hand, so a
// test can set up orders and mixtures without going through the sending code.
class PendingLists : public PhoneWriteTest {
protected:
    // Appends a queued row of the entry "T60" by its code: 'W' a write, 'D' a
    // delete; target 'P' phone, 'O' Outlook; 'c' edited (IsChanged), 'n' a
    // write that makes the entry on its target (no phone place yet, or a new
    // Outlook item).
    void queue(const char* code)
    {
        const bool write = code[0] == 'W';
        const bool phone = code[1] == 'P';
        // The first two letters are read by position, the small ones wherever they stand. "WPnc"
        // gives TransferMode 1, TransferNew 2, IsChanged true and SubType -1, while PIMNew stays
        // false because the row is for the phone.
        const bool edited = std::strchr(code, 'c') != nullptr;
        const bool creates = std::strchr(code, 'n') != nullptr;
        PLMADODB::vCalCreateNewRecord(calPending());
        // Every row gets the same EntryID and UID, so all of them belong to one entry and only
        // mode, target and flags decide which are dropped. ChangeString carries the code along,
        // which lets codes() name the rows that are left.
        put(calPending(), {{"TransferMode", Variant(write ? 1 : 2)},
                           {"TransferNew", Variant(phone ? 2 : 1)},
                           {"IsChanged", Variant(edited)},
                           {"PIMNew", Variant(!phone && creates)},
                           {"EntryID", Variant(QStringLiteral("T60"))},
                           {"SubType", Variant(phone && creates ? -1 : 7)},
                           {"UID", Variant(QStringLiteral("T61"))},
                           {"ChangeString", Variant(QString::fromLatin1(code))}});
    }
    std::vector<QString> codes() { return column(calPending(), "ChangeString"); }
};

TEST_F(PendingLists, ADeleteDropsWhatItMakesUnnecessary)
{
    // The entry's grid row: on the phone at place 7, in Outlook as "T61".
    const std::vector<ListCase> cases = {
        {"nothing queued", {}, Target::Phone, {"new"}},
        {"edited writes", {"WPc", "WPc"}, Target::Phone, {"new"}},
        {"unedited write of an entry already on the phone: the delete stays", {"WP"}, Target::Phone, {"new"}},
        {"write that makes the entry cancels out", {"WPn"}, Target::Phone, {}},
        {"edited write that makes the entry cancels out too", {"WPnc", "WPc"}, Target::Phone, {}},
        {"delete, then a write that makes it", {"DP", "WPn"}, Target::Phone, {"DP"}},
        {"delete, then edited writes", {"DP", "WPc"}, Target::Phone, {"DP", "new"}},
        {"deletes only", {"DP", "DP"}, Target::Phone, {"DP", "DP", "new"}},
        {"rows for Outlook stay", {"WOc", "WPc"}, Target::Phone, {"WOc", "new"}},
        {"new Outlook item cancels out by its UID", {"WOn"}, Target::Outlook, {}},
        {"Outlook update stays deleted", {"WO"}, Target::Outlook, {"new"}},
        {"phone rows stay for an Outlook delete", {"WPc", "WOc"}, Target::Outlook, {"WPc", "new"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case; a grid row or queued row from the case before
        // would carry the same ids and match the next delete.
        for (Recordset* table : {&calPending(), &calGrid()}) {
            if (table->RecordCount() > 0)
                table->MoveFirst();
            PLMADODB::ClearRecordSet(*table);
        }
        for (const char* code : c.before)
            queue(code);
        // The grid row shares T60 and T61 with the queued rows. Its ChangeString "new" turns up in
        // the list when the delete is added, which shows both that it was queued and at which
        // position.
        addAppointment(QStringLiteral("Entry"), {{"EntryID", Variant(QStringLiteral("T60"))},
                                                 {"SubType", Variant(7)},
                                                 {"UID", Variant(QStringLiteral("T61"))},
                                                 {"PIM", Variant(true)},
                                                 {"ChangeString", Variant(QStringLiteral("new"))}});
        // Only writes for the same target are dropped. If one of them would have made the entry
        // there, the new delete has nothing to remove and is left out as well: "WPnc", "WPc" ends
        // empty, whereas "WPc", "WPc" ends with the delete alone.
        Mobile::QueueDelete(calGrid(), calPending(), c.deleteOn);
        std::vector<QString> expected;
        for (const char* code : c.after)
            expected.push_back(QString::fromLatin1(code));
        EXPECT_EQ(codes(), expected);
        // Save has to follow the list. After "WPn" cancels out nothing is left to carry out and
        // the tool goes off; any remaining row keeps it on.
        EXPECT_EQ(tools.saveEnabled(), !expected.empty());
        EXPECT_TRUE(ErrorsCode::reports().empty());
    }
}

TEST_F(PendingLists, TheQueuedDeleteNamesTheSideThatStays)
{
    addAppointment(QStringLiteral("Entry"),
                   {{"EntryID", Variant(QStringLiteral("7"))}, {"PIM", Variant(true)}});
    Mobile::QueueDelete(calGrid(), calPending(), Target::Phone);
    EXPECT_EQ(rowaccess::number(calGrid(), "TransferMode"), 2);
    EXPECT_EQ(rowaccess::number(calGrid(), "TransferNew"), 2);
    calPending().MoveFirst();
    // The grid row is also in Outlook, but its queued copy is marked as phone only.
    // DispatchTransfer then answers with a phone delete from the flags alone, and the Outlook item
    // is not touched.
    EXPECT_TRUE(rowaccess::flag(calPending(), "Mobile"));
    EXPECT_FALSE(rowaccess::flag(calPending(), "PIM"));
}

TEST_F(PendingLists, KeysEveryNewRowSharesMatchNoOtherEntry)
{
    // Two new appointments, queued for the phone, both still without a place.
    for (const char* text : {"First", "Second"}) {
        // No EntryID, SubType or UID is set here, so both rows keep the values a new record starts
        // with, and so does "Third" below. Matching on such shared values would throw out the
        // other new appointments.
        PLMADODB::vCalCreateNewRecord(calPending());
        put(calPending(), {{"TransferMode", Variant(1)},
                           {"TransferNew", Variant(2)},
                           {"Text", Variant(QString::fromLatin1(text))}});
    }
    addAppointment(QStringLiteral("Third"));
    Mobile::QueueDelete(calGrid(), calPending(), Target::Phone);
    // The two writes are still there in their order, and "Third" behind them is the delete just
    // queued.
    EXPECT_EQ(
        column(calPending(), "Text"),
        (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
}

TEST_F(PendingLists, ContactsWithoutIdsAreFoundByTheirPhoneName)
{
    // Queues an edited write for Outlook, the kind of row a matching delete drops. EntryID is left
    // empty, so MobileID is the only key by which the contact can be found.
    auto queueContact = [&](const QString& mobileID, const char* last) {
        PLMADODB::vCardCreateNewRecord(cardPending());
        put(cardPending(), {{"TransferMode", Variant(1)},
                            {"TransferNew", Variant(1)},
                            {"IsChanged", Variant(true)},
                            {"EntryID", Variant(QString())},
                            {"MobileID", Variant(mobileID)},
                            {"LastName", Variant(QString::fromLatin1(last))}});
    };
    queueContact(QString(), "Nameless");
    queueContact(QStringLiteral("5.vcf"), "Five");
    queueContact(QStringLiteral("6.vcf"), "Six");

    // A contact known by neither id leaves every other queued contact alone.
    addContact(QStringLiteral("Other"), QString(), {{"PIM", Variant(true)}});
    Mobile::QueueDelete(cardGrid(), cardPending(), Target::Outlook);
    EXPECT_EQ(column(cardPending(), "LastName"),
              (std::vector<QString>{QStringLiteral("Nameless"), QStringLiteral("Five"), QStringLiteral("Six"),
                                    QStringLiteral("Other")}));

    addContact(QStringLiteral("Five"), QString(),
               {{"PIM", Variant(true)}, {"MobileID", Variant(QStringLiteral("5.vcf"))}});
    Mobile::QueueDelete(cardGrid(), cardPending(), Target::Outlook);
    // The queued write of "Five" stood between "Nameless" and "Six". It is gone from there, and
    // the "Five" at the end is the delete that took its place.
    EXPECT_EQ(column(cardPending(), "LastName"),
              (std::vector<QString>{QStringLiteral("Nameless"), QStringLiteral("Six"),
                                    QStringLiteral("Other"), QStringLiteral("Five")}));
}

TEST_F(PendingLists, TemporaryIdsNeverLookLikeAPhonePlace)
{
    addAppointment(QStringLiteral("New"), {{"Mobile", Variant(false)}, {"UID", Variant(QString())}});
    // One call gives two ids in a row, the first as EntryID and the next as UID, but moves the
    // counter on by one only. The second appointment therefore gets T52 and T53, and T52 occurs in
    // both columns on different rows.
    Mobile::AssignCalendarTempIDs(calGrid());
    calGrid().Update();
    EXPECT_EQ(textOf(calGrid(), "EntryID"), QStringLiteral("T51"));
    EXPECT_EQ(textOf(calGrid(), "UID"), QStringLiteral("T52"));
    addAppointment(QStringLiteral("Next"), {{"Mobile", Variant(false)}, {"UID", Variant(QString())}});
    Mobile::AssignCalendarTempIDs(calGrid());
    calGrid().Update();
    EXPECT_EQ(textOf(calGrid(), "EntryID"), QStringLiteral("T52"));
    EXPECT_EQ(textOf(calGrid(), "UID"), QStringLiteral("T53"));
    // The leading T is what tells a temporary id from a place: "T52" has no phone index, the bare
    // number "52" has one.
    EXPECT_TRUE(Mobile::hasNoPhoneIndex(QStringLiteral("T52")));
    EXPECT_FALSE(Mobile::hasNoPhoneIndex(QStringLiteral("52")));

    // Starts the counter just below 32767, the top of a signed 16-bit number. T32766 can still be
    // given out; the next request has to throw, since an id from a wrapped counter could be one
    // already in use.
    prog().ContactTempIDCounter = 32766;
    addContact(QStringLiteral("Last"), QString());
    Mobile::AssignContactTempID(cardGrid());
    EXPECT_EQ(textOf(cardGrid(), "EntryID"), QStringLiteral("T32766"));
    cardGrid().Update();
    addContact(QStringLiteral("Overflow"), QString());
    EXPECT_THROW(Mobile::AssignContactTempID(cardGrid()), vb::Error);
}

} // namespace
