// Merging one side of an entry into a row that holds the other, and finding
// the contact grid's current row in its table.
#include "phoneread_fixture.h"

#include "pelmora/outlook/outlook_side_merge.h"
#include "pelmora/phoneread/vcal_merge.h"
#include "pelmora/phoneread/vcard_merge.h"

namespace phonereadtest {
namespace {

class Merge : public PhoneReadTest {
protected:
    Recordset& calendarWork() { return *prog().CalendarWorkRecordset; }
    Recordset& contactWork() { return *prog().ContactWorkRecordset; }
};

TEST_F(Merge, PhoneSideOfAnAppointment)
{
    const oledate::Date start = oledate::DateSerial(2026, 3, 1) + oledate::TimeSerial(9, 0, 0);
    addRow(calendar(), false,
           {{"UID", Variant(QStringLiteral("OL-1"))},
            {"EntryID", Variant(QStringLiteral("OL-1"))},
            {"Start", Variant::fromDate(start)},
            {"PIM", Variant(true)},
            {"EntryType", Variant(int16_t(1))},
            {"Description", Variant(QStringLiteral("Outlook text"))}});
    addRow(calendarWork(), false,
           {{"EntryID", Variant(QStringLiteral("12"))},
            {"Text", Variant(QStringLiteral("Phone"))},
            {"Mobile", Variant(true)},
            {"Typ", Variant(QStringLiteral("1"))},
            {"MeetingStatus", Variant(true)},
            {"EntryFile", Variant(QStringLiteral("12.vcs"))},
            {"AAlarmFlag", Variant(true)},
            {"Start", Variant::fromDate(start + 1)},
            {"UID", Variant(QStringLiteral("other"))},
            {"EntryType", Variant(int16_t(2))}});
    vCal::vCalSyncMobileEntry(calendar(), calendarWork());
    EXPECT_EQ(rows(calendar(), {"EntryID", "SubType", "Text", "Mobile", "Typ", "MeetingStatus", "EntryFile",
                                "AAlarmFlag", "EntryType", "UID", "PIM", "Description"})
                  .first(),
              QStringLiteral("EntryID=12 SubType=12 Text=Phone Mobile=True Typ=1 MeetingStatus=True "
                             "EntryFile=12.vcs AAlarmFlag=True EntryType=3 UID=OL-1 PIM=True "
                             "Description=Outlook text"));
    calendar().MoveFirst();
    EXPECT_EQ(rowaccess::date(calendar(), "Start"), start);
}

TEST_F(Merge, OutlookSideOfAnAppointment)
{
    addRow(calendar(), false,
           {{"EntryID", Variant(QStringLiteral("4"))},
            {"Text", Variant(QStringLiteral("Phone"))},
            {"Mobile", Variant(true)},
            {"EntryType", Variant(int16_t(2))}});
    addRow(calendarWork(), false,
           {{"UID", Variant(QStringLiteral("OL-9"))},
            {"PIMText", Variant(QStringLiteral("Outlook"))},
            {"PIM", Variant(true)},
            {"PIMNew", Variant(true)},
            {"EntryType", Variant(int16_t(1))},
            {"Text", Variant(QStringLiteral("not taken"))}});
    vCal::vCalSyncOutlookEntry(calendar(), calendarWork());
    EXPECT_EQ(
        rows(calendar(), {"UID", "PIMText", "PIM", "PIMNew", "EntryType", "Text", "EntryID"}).first(),
        QStringLiteral("UID=OL-9 PIMText=Outlook PIM=True PIMNew=True EntryType=3 Text=Phone EntryID=4"));
}

TEST_F(Merge, SidesOfAContact)
{
    addRow(contacts(), true,
           {{"UID", Variant(QStringLiteral("OL-3"))},
            {"PIM", Variant(true)},
            {"PIMLastName", Variant(QStringLiteral("Doe"))},
            {"CategoriesText", Variant(QStringLiteral("Work"))},
            {"EntryType", Variant(int16_t(1))}});
    addRow(contactWork(), true,
           {{"MobileID", Variant(QStringLiteral("5.vcf"))},
            {"EntryFile", Variant(QStringLiteral("5.vcf"))},
            {"Mobile", Variant(true)},
            {"LastName", Variant(QStringLiteral("Doe"))},
            {"Phone", Variant(QStringLiteral("0228 1"))},
            {"PIMLastName", Variant(QStringLiteral("x"))}});
    vCard::vCardSyncMobileEntry(contacts(), contactWork());
    EXPECT_EQ(
        rows(contacts(), {"MobileID", "EntryFile", "Mobile", "LastName", "Phone", "EntryType", "PIM", "UID",
                          "PIMLastName", "CategoriesText"})
            .first(),
        QStringLiteral("MobileID=5.vcf EntryFile=5.vcf Mobile=True LastName=Doe Phone=0228 1 EntryType=3 "
                       "PIM=True UID=OL-3 PIMLastName=Doe CategoriesText=Work"));

    addRow(contactWork(), true,
           {{"UID", Variant(QStringLiteral("OL-4"))},
            {"PIM", Variant(true)},
            {"PIMPhoneMobile", Variant(QStringLiteral("0170"))},
            {"LastName", Variant(QStringLiteral("y"))}});
    contacts().MoveFirst();
    vCard::vCardSyncOutlookEntry(contacts(), contactWork());
    EXPECT_EQ(rows(contacts(), {"UID", "PIMPhoneMobile", "LastName", "EntryType"}).first(),
              QStringLiteral("UID=OL-4 PIMPhoneMobile=0170 LastName=Doe EntryType=3"));
}

// The store's side copied again as the row holds it starts no edit of the
// row (nothing is committed, the table's change count stays); a value that
// changed is written as before.
TEST_F(Merge, OutlookSideOfAContactCopiedAgainChangesOnlyWhatChanged)
{
    addRow(contacts(), true,
           {{"LastName", Variant(QStringLiteral("Doe"))}, {"EntryType", Variant(int16_t(2))}});
    addRow(contactWork(), true,
           {{"UID", Variant(QStringLiteral("OL-5"))},
            {"PIM", Variant(true)},
            {"PIMLastName", Variant(QStringLiteral("Doe"))},
            {"PIMCity", Variant(QStringLiteral("Bonn"))}});
    // Copies the work row's store side into the contact; whether that
    // started an edit of the contact's row.
    const auto copy = [&] {
        contacts().MoveFirst();
        vCard::vCardSyncOutlookEntry(contacts(), contactWork());
        const bool edited = contacts().EditMode() != adodb::adEditNone;
        contacts().Update();
        return edited;
    };
    EXPECT_TRUE(copy());
    const uint64_t changes = contacts().ChangeCount();
    EXPECT_FALSE(copy());
    EXPECT_EQ(contacts().ChangeCount(), changes);

    contactWork().MoveFirst();
    rowaccess::set(contactWork(), "PIMCity", Variant(QStringLiteral("Köln")));
    contactWork().Update();
    EXPECT_TRUE(copy());
    EXPECT_GT(contacts().ChangeCount(), changes);
    EXPECT_EQ(rows(contacts(), {"UID", "PIM", "PIMLastName", "PIMCity", "EntryType"}).first(),
              QStringLiteral("UID=OL-5 PIM=True PIMLastName=Doe PIMCity=Köln EntryType=3"));
}

// A phone field equal to its store twin takes the twin's own text as the
// store's side is copied, whether the twin is written by this copy or held
// already; an unequal one stays as it is. (Looked at before the row is
// saved, which may share equal texts of its own.)
TEST_F(Merge, PhoneFieldsEqualToTheirStoreTwinsTakeItsText)
{
    // Texts of their own, not copies of one literal.
    const auto text = [](const char* latin1) { return Variant(QString::fromLatin1(latin1)); };
    addRow(contacts(), true,
           {{"LastName", text("Doe")},
            {"FirstName", text("Jo")},
            {"City", text("Bonn")},
            {"EntryType", Variant(int16_t(2))}});
    addRow(contactWork(), true,
           {{"UID", text("OL-6")},
            {"PIM", Variant(true)},
            {"PIMLastName", text("Doe")},
            {"PIMFirstName", text("Joe")},
            {"PIMCity", text("Bonn")}});
    const auto data = [&](const char* field) {
        return rowaccess::detail::peek(contacts(), field).stringValue().constData();
    };
    contacts().MoveFirst();
    vCard::vCardSyncOutlookEntry(contacts(), contactWork());
    EXPECT_EQ(data("LastName"), data("PIMLastName"));
    EXPECT_EQ(data("City"), data("PIMCity"));
    EXPECT_NE(data("FirstName"), data("PIMFirstName"));
    contacts().Update();
    EXPECT_EQ(rows(contacts(), {"LastName", "PIMLastName", "FirstName", "PIMFirstName", "City", "PIMCity"}).first(),
              QStringLiteral("LastName=Doe PIMLastName=Doe FirstName=Jo PIMFirstName=Joe City=Bonn PIMCity=Bonn"));

    // The twin held as the copy would write it; the phone field holds a
    // text of its own again.
    contacts().MoveFirst();
    rowaccess::set(contacts(), "City", text("Bern"));
    contacts().Update();
    rowaccess::set(contacts(), "City", text("Bonn"));
    ASSERT_NE(data("City"), data("PIMCity"));
    vCard::vCardSyncOutlookEntry(contacts(), contactWork());
    EXPECT_EQ(data("City"), data("PIMCity"));
    contacts().Update();
    EXPECT_EQ(rows(contacts(), {"City", "PIMCity"}).first(), QStringLiteral("City=Bonn PIMCity=Bonn"));
}

// The contact grid's current row shows these cells (columns 3 to 10).
struct GridRow : Window {
    QStringList cells;
    bool cardGridCell(int16_t column, QString& value) override
    {
        value = cells.value(column - 3);
        return true;
    }
};

TEST_F(Merge, ContactTableFollowsTheGridsCurrentRow)
{
    GridRow grid;
    Mobile::setReadWindow(&grid);
    for (const char* name : {"A", "B", "B", "C"})
        addRow(contacts(), true,
               {{"LastName", Variant(QString::fromLatin1(name))}, {"City", Variant(QStringLiteral("Bonn"))}});
    const QStringList b{"B", "", "", "", "", "", "Bonn", "False"};
    grid.cells = b;
    contacts().MoveFirst();
    vCard::SyncCardGridPosition();
    EXPECT_EQ(contacts().AbsolutePosition(), 2); // the first of two equal rows
    contacts().setAbsolutePosition(3);
    vCard::SyncCardGridPosition();
    EXPECT_EQ(contacts().AbsolutePosition(), 3); // already on a matching row
    grid.cells = QStringList{"Z", "", "", "", "", "", "Bonn", "False"};
    contacts().setAbsolutePosition(4);
    vCard::SyncCardGridPosition();
    EXPECT_EQ(contacts().AbsolutePosition(), 4); // no match: stays
}

} // namespace
} // namespace phonereadtest
