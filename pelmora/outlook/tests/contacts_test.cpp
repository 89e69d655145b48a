// Contacts: read from the folder in use, written back, looked up by name.

#include "outlook_fixture.h"

#include "pelmora/outlook/outlook_item_row.h"

#include <QFile>

namespace oltest {
namespace {

// Runs contacts both ways between the store's contacts folder and the program's contact table.
// Cards or items are put into the store, the readers turn them into rows, and the writer takes the
// table's current row back to the folder or into a queue. SetUp puts the default contacts folder
// into the program state, which the helpers, the tests and the called code share. The tests
// therefore make the right row current and set flags and counters before a call. Rules that depend
// on values run through tables of cases.
class ContactsTest : public OutlookTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the folder is fetched, as the folder comes from the
        // fixture's namespace.
        OutlookTest::SetUp();
        prog().OLContactFolder = ns()->GetDefaultFolder(outlook::olFolderContacts);
    }
    // The cards go through a real file because importVcf takes a path. An ASSERT in a helper ends
    // only the helper: a failed import is reported, but the calling test runs on.
    void importCards(const QByteArray& cards)
    {
        const QString file = home() + QStringLiteral("/cards.vcf");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cards);
        // QFile buffers its writes. Closed here, the file is complete when importVcf opens it by
        // its path.
        f.close();
        QString error;
        ASSERT_GT(store->importVcf(file, &error), 0) << error.toStdString();
    }
    bool read() { return MOSOutlook::vCardReadOutlook(0, prog().OLContactFolder, contacts(), 0); }
    bool write(Recordset& t, bool isNew)
    {
        // -1 marks a new contact and 0 an existing one, the same pair the program's other flags
        // use.
        int16_t n = isNew ? -1 : 0;
        return MOSOutlook::vCardWriteOutookEntry(t, n, prog().OLContactFolder);
    }
    // Adds a row as the phone would give it: Mobile set, EntryType 2 and no PIM value. A row later
    // matched with a store contact changes to EntryType 3. The contact count rises with the row so
    // that table and counter agree.
    void phoneContact(const QString& last, const QString& first, const QString& phone)
    {
        addRow(contacts(), {{"Mobile", true},
                            {"EntryType", int32_t(2)},
                            {"LastName", last},
                            {"FirstName", first},
                            {"Phone", phone},
                            {"MobileID", QStringLiteral("7.vcf")},
                            {"EntryID", QStringLiteral("7")}});
        prog().MobileContactsRead = -1;
        prog().MobileContactCount = int16_t(prog().MobileContactCount + 1);
    }
};

// Four cards, of which two become rows. The second is a group, and the third has only empty name
// parts in N, although it carries a formatted name and a company. Adler's home number is the one
// the merge test gives its phone row.
const QByteArray kCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Adler;Anna;;;\r\nFN:Anna Adler\r\nTEL;TYPE=HOME:0301\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nKIND:group\r\nN:Team;;;;\r\nFN:Team\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Nobody\r\nORG:ACME\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zander;Zoe;;;\r\nFN:Zoe Zander\r\nEND:VCARD\r\n";

TEST_F(ContactsTest, ReadSkipsListsAndNamelessContacts)
{
    importCards(kCards);
    ASSERT_TRUE(read());
    ASSERT_EQ(contacts().RecordCount(), 2);
    contacts().MoveFirst();
    EXPECT_EQ(text(contacts(), "LastName"), QStringLiteral("Zander")); // descending by last name
    EXPECT_EQ(prog().PIMContactCount, 2);
    EXPECT_EQ(prog().PIMContactsRead, -1);
    // Name and text are joined without a blank between them. The number is 0 because the line is
    // shown before the first contact is counted.
    EXPECT_EQ(windows.texts[1], QStringLiteral("OutlookSearching for PIM entries: 0"));
    // Read again: the same rows.
    ASSERT_TRUE(read());
    // Still 2 and not 4: a second read does not add its rows beside those of the first.
    EXPECT_EQ(contacts().RecordCount(), 2);
}

TEST_F(ContactsTest, ReadMergesWithThePhoneContact)
{
    importCards(kCards);
    // The phone row must be in the table before the read, as the read looks for a counterpart
    // there. Two store contacts and one phone row then make 2 rows, not 3.
    phoneContact(QStringLiteral("Adler"), QStringLiteral("Anna"), QStringLiteral("0301"));
    ASSERT_TRUE(read());
    ASSERT_EQ(contacts().RecordCount(), 2);
    // The merged row keeps its MobileID, so the phone's key still finds it. Its type has gone from
    // 2 to 3 and it has gained the store's UID.
    ASSERT_TRUE(seek(contacts(), "MobileID", QStringLiteral("7.vcf")));
    EXPECT_EQ(number(contacts(), "EntryType"), 3);
    EXPECT_TRUE(flag(contacts(), "PIM"));
    EXPECT_FALSE(text(contacts(), "UID").isEmpty());
}

TEST_F(ContactsTest, SilentReadStopsOnACancelInAnAutoSync)
{
    importCards(kCards);
    // These cards give a count of 2, so a 9 that is still there after the cancelled read shows
    // that the count was left alone.
    prog().PIMContactCount = 9;
    prog().AutoSyncRunning = -1;
    // 0 cancels at the first chance; -1, set further down, lets the read run to its end.
    windows.cancelAfter = 0;
    EXPECT_FALSE(MOSOutlook::SilentvCardReadOutlook(prog().OLContactFolder, contacts()));
    EXPECT_EQ(prog().PIMContactCount, 9);
    prog().AutoSyncRunning = 0;
    windows.cancelAfter = -1;
    EXPECT_TRUE(MOSOutlook::SilentvCardReadOutlook(prog().OLContactFolder, contacts()));
    EXPECT_EQ(prog().PIMContactCount, 2);
    // No folder is not a failure: the read succeeds and sets the count to 0.
    EXPECT_TRUE(MOSOutlook::SilentvCardReadOutlook(nullptr, contacts()));
    EXPECT_EQ(prog().PIMContactCount, 0);
}

// A silent read shows, before each contact, how many it has read so far,
// past one digit, after the store's name as it is at the read.
TEST_F(ContactsTest, SilentReadCountsInItsLines)
{
    QByteArray cards;
    for (int i = 0; i < 12; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name" + QByteArray::number(10 + i) + ";Ann;;;\r\nEND:VCARD\r\n";
    importCards(cards);
    // The second pass changes the name between two reads, so a name kept from the first read would
    // show up here.
    for (const QString& name : {QStringLiteral("Outlook"), QStringLiteral("Store")}) {
        prog().OutlookName = name;
        // Cleared for each pass, so that index 0 is the first line of this read.
        windows.texts.clear();
        ASSERT_TRUE(MOSOutlook::SilentvCardReadOutlook(prog().OLContactFolder, contacts()));
        ASSERT_EQ(windows.texts.size(), 12u);
        // Twelve contacts give the numbers 0 to 11, each line coming before its contact is
        // counted.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(windows.texts[size_t(i)], name + QStringLiteral("Searching for PIM entries: ") + QString::number(i));
    }
}

// Turns an item into a row, writes the row as a new contact, turns that contact into a row again
// and compares the two rows. A field that is read from one property and written to another makes
// them differ.
TEST_F(ContactsTest, RowWrittenAndReadBackIsTheSameRow)
{
    using P = outlook::Prop;
    // The company decides between the home and the business address, so both ways are taken.
    struct Case {
        const char* name;
        const char* company;
    } cases[] = {{"private", ""}, {"business", "ACME"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = newContact(QStringLiteral("Meier"), QStringLiteral("Anna"));
        item->setCompanyName(QString::fromUtf8(c.company));
        // Each property gets its own name as its value, so mixing up home and business, or street
        // and city, cannot go unnoticed.
        for (P prop : {P::HomeAddressStreet, P::BusinessAddressStreet, P::HomeAddressCity, P::BusinessAddressCity,
                       P::HomeAddressPostalCode, P::BusinessAddressPostalCode, P::HomeAddressCountry,
                       P::BusinessAddressCountry, P::HomeFaxNumber, P::BusinessFaxNumber, P::HomeTelephoneNumber,
                       P::BusinessTelephoneNumber, P::MobileTelephoneNumber})
            item->set(prop, QString::fromLatin1(outlook::propInfo(prop).name));
        item->setEmail1Address(QStringLiteral("anna@example.org"));
        item->set(P::BusinessHomePage, QStringLiteral("http://anna.example"));
        item->setCategories(QStringLiteral("VIP"));
        item->Save();
        Recordset& work = *prog().ContactWorkRecordset;
        PLMADODB::ClearRecordSet(work);
        PLMADODB::vCardCreateNewRecord(work);
        ASSERT_TRUE(Verwaltung::vCardInsertEntry(*item, work));
        // Taken before the write, because the write puts the new contact's id into this same row.
        const auto before = rowValues(work);
        ASSERT_TRUE(write(work, true));
        // The local item hides the fixture's method of that name, hence this->.
        auto copy = std::dynamic_pointer_cast<outlook::ContactItem>(this->item(text(work, "UID")));
        // Makes sure that a second contact exists; otherwise the comparison below would only
        // compare the item with itself.
        ASSERT_NE(copy->EntryID(), item->EntryID());
        PLMADODB::ClearRecordSet(work);
        PLMADODB::vCardCreateNewRecord(work);
        ASSERT_TRUE(Verwaltung::vCardInsertEntry(*copy, work));
        EXPECT_EQ(rowValues(work), before);
    }
}

TEST_F(ContactsTest, WriteKeepsTheWebAddressAndTheAddressWhereTheyAreRead)
{
    auto item = newContact(QStringLiteral("Meier"), QStringLiteral("Anna"));
    // A second web address that the row knows nothing of. The row's PIMURL belongs in
    // BusinessHomePage, and this one must survive the write.
    item->set(outlook::Prop::WebPage, QStringLiteral("http://private.example"));
    item->Save();
    addRow(contacts(), {{"PIM", true}, {"UID", item->EntryID()}, {"PIMLastName", QStringLiteral("Meier")},
                        {"PIMCompany", QStringLiteral("ACME")}, {"PIMStreet", QStringLiteral("Werkstr. 1")},
                        {"PIMURL", QStringLiteral("http://acme.example")}});
    ASSERT_TRUE(write(contacts(), false));
    auto written = this->item(item->EntryID());
    EXPECT_EQ(written->get(outlook::Prop::BusinessHomePage).toString(), QStringLiteral("http://acme.example"));
    EXPECT_EQ(written->get(outlook::Prop::WebPage).toString(), QStringLiteral("http://private.example"));
    EXPECT_EQ(written->get(outlook::Prop::BusinessAddressStreet).toString(), QStringLiteral("Werkstr. 1"));
    // With ACME as company the street goes to the business address only; the home address stays
    // empty.
    EXPECT_EQ(written->get(outlook::Prop::HomeAddressStreet).toString(), QString());
}

TEST_F(ContactsTest, AnAddressIsWrittenWhereTheReaderFindsIt)
{
    // The reader takes the business address when the company it reads is
    // not empty; a company of blanks reads as none.
    struct Case {
        const char* company;
        outlook::Prop street;
    } cases[] = {{"ACME", outlook::Prop::BusinessAddressStreet},
                 {"  ", outlook::Prop::HomeAddressStreet},
                 {"", outlook::Prop::HomeAddressStreet}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        auto item = newContact(QStringLiteral("Meier"), QStringLiteral("Anna"));
        item->Save();
        // Leaves the new row as the only one, so the write cannot pick up the row of the case
        // before.
        PLMADODB::ClearRecordSet(contacts());
        addRow(contacts(), {{"PIM", true}, {"UID", item->EntryID()}, {"PIMLastName", QStringLiteral("Meier")},
                            {"PIMCompany", QString::fromLatin1(c.company)}, {"PIMStreet", QStringLiteral("Werkstr. 1")}});
        ASSERT_TRUE(write(contacts(), false));
        auto written = std::dynamic_pointer_cast<outlook::ContactItem>(this->item(item->EntryID()));
        EXPECT_EQ(written->get(c.street).toString(), QStringLiteral("Werkstr. 1"));
        // The written contact is turned into a row again: whichever property took the street, the
        // reader must come back with the same one.
        Recordset& work = *prog().ContactWorkRecordset;
        PLMADODB::ClearRecordSet(work);
        PLMADODB::vCardCreateNewRecord(work);
        ASSERT_TRUE(Verwaltung::vCardInsertEntry(*written, work));
        EXPECT_EQ(text(work, "Street"), QStringLiteral("Werkstr. 1"));
    }
}

TEST_F(ContactsTest, NewContactHandsItsIdToItsQueuedRows)
{
    // The queued row and the contact share the temporary id T4. Through it the write finds the
    // queued row and gives it the UID of the contact it has just created.
    addRow(*prog().ContactPendingRecordset, {{"EntryID", QStringLiteral("T4")}});
    addRow(contacts(), {{"PIM", true}, {"EntryID", QStringLiteral("T4")}, {"PIMLastName", QStringLiteral("Neu")}});
    ASSERT_TRUE(write(contacts(), true));
    const QString uid = text(contacts(), "UID");
    EXPECT_FALSE(uid.isEmpty());
    prog().ContactPendingRecordset->MoveFirst();
    EXPECT_EQ(text(*prog().ContactPendingRecordset, "UID"), uid);
    EXPECT_EQ(prog().PIMContactCount, 1);
    prog().ContactLogRecordset->MoveLast();
    EXPECT_EQ(text(*prog().ContactLogRecordset, "Action"), QStringLiteral("created"));
}

TEST_F(ContactsTest, FailedNewWriteLeavesNoEmptyContact)
{
    // The failing write may show a box, which the fixture would otherwise count as a failure of
    // the test.
    failOnUnexpectedBoxes = false;
    addRow(contacts(), {{"PIM", true}, {"PIMLastName", QStringLiteral("Neu")}});
    QString error;
    // Fails the write while it sets the contact's fields. The row holds no mail address, yet the
    // property is set all the same, so the fault is met.
    ASSERT_TRUE(store->setFaultPlan({QStringLiteral("Set property=Email1Address hr=0x80004005")}, &error));
    EXPECT_FALSE(write(contacts(), true));
    // The plan is lifted before the folder is counted.
    store->setFaultPlan({});
    EXPECT_EQ(contactItems()->Count(), 0);
    prog().ContactLogRecordset->MoveLast();
    EXPECT_EQ(text(*prog().ContactLogRecordset, "Error"), QStringLiteral("Yes"));
}

TEST_F(ContactsTest, QueuedContactsGetTemporaryIds)
{
    // With this setting a write puts the row into the queue instead of the store.
    prog().SaveTyp = 2;
    addRow(contacts(), {{"PIM", true}, {"EntryID", QString()}});
    addRow(contacts(), {{"PIM", true}, {"EntryID", QStringLiteral("12")}});
    // The writer takes the current row, so the table goes back to the first of the two.
    contacts().MoveFirst();
    EXPECT_TRUE(write(contacts(), true));
    // A row without an id gets T and the counter's value, here T0, and the counter moves on to 1.
    // The row that has the id 12 keeps it and uses up no number.
    EXPECT_EQ(text(contacts(), "EntryID"), QStringLiteral("T0"));
    contacts().MoveNext();
    EXPECT_TRUE(write(contacts(), false));
    EXPECT_EQ(text(contacts(), "EntryID"), QStringLiteral("12"));
    EXPECT_EQ(prog().ContactPendingRecordset->RecordCount(), 2);
    EXPECT_EQ(prog().ContactTempIDCounter, 1);
    // Only the new contact raises the count; the changed one was there before.
    EXPECT_EQ(prog().PIMContactCount, 1);
    EXPECT_TRUE(windows.tools[QStringLiteral("PLMTools/PLMSave")]);
    prog().OutlookAvailable = 0;
    EXPECT_FALSE(write(contacts(), false)); // queued all the same
    EXPECT_EQ(prog().ContactPendingRecordset->RecordCount(), 3);
}

TEST_F(ContactsTest, ContactPairMergeWritesThroughTheContactWriter)
{
    // The merge reaches the writer through ContactWriters, so the writers are installed before
    // that is used.
    MOSOutlook::installContactPairWriters();
    ASSERT_TRUE(MOSOutlook::contactPairWritersInstalled());
    auto item = newContact(QStringLiteral("Adler"), QStringLiteral("Anna"));
    item->Save();
    addRow(contacts(), {{"PIM", true}, {"UID", item->EntryID()}, {"PIMLastName", QStringLiteral("Adler")},
                        {"PIMFirstName", QStringLiteral("Anna")}, {"PIMPhone", QStringLiteral("0301")}});
    prog().ContactWriters->writeOutlookContact(contacts());
    EXPECT_EQ(this->item(item->EntryID())->get(outlook::Prop::HomeTelephoneNumber).toString(),
              QStringLiteral("0301"));
}

TEST_F(ContactsTest, LookupFiltersByTheNamesThePhoneHolds)
{
    // A link needs both names to agree, and an empty first name on the phone agrees only with an
    // empty one in Outlook. In the last three cases quotes and filter words are part of the name
    // and must not act as part of the filter.
    struct Case {
        const char* name;
        const char* last;
        const char* first;
        const char* outlookLast;
        const char* outlookFirst;
        bool linked;
    } cases[] = {
        {"both names", "Adler", "Anna", "Adler", "Anna", true},
        {"last name only", "Adler", "", "Adler", "", true},
        {"last name only, a first name in Outlook: no counterpart", "Adler", "", "Adler", "Berta", false},
        {"first name only", "", "Anna", "", "Anna", true},
        {"other first name", "Adler", "Anna", "Adler", "Berta", false},
        {"double quote in a name", "O\"Neil", "Sean", "O\"Neil", "Sean", true},
        {"quote and filter words", "A\" and [FirstName] =\"x", "Sean", "A\" and [FirstName] =\"x", "Sean", true},
        {"both kinds of quote", "O'Ne\"il", "Sean", "O'Ne\"il", "Sean", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLMADODB::ClearRecordSet(contacts());
        // The index stays at 1 because each Delete moves the remaining items up; counting on would
        // skip every second one.
        for (int i = 1; i <= contactItems()->Count();)
            contactItems()->Item(i)->Delete();
        prog().PIMContactCount = 0;
        auto item = newContact(QString::fromUtf8(c.outlookLast), QString::fromUtf8(c.outlookFirst));
        item->Save();
        phoneContact(QString::fromUtf8(c.last), QString::fromUtf8(c.first), QString());
        // Works on the phone row just added and links it in place, setting PIM only when a
        // counterpart is found.
        MOSOutlook::vCardSearchingforOutlookEntry(contacts(), prog().OLContactFolder);
        EXPECT_EQ(flag(contacts(), "PIM"), c.linked);
        EXPECT_EQ(prog().PIMContactCount, c.linked ? 1 : 0);
        EXPECT_EQ(text(contacts(), "MobileID"), QStringLiteral("7.vcf")); // the table kept its row
    }
}

} // namespace
} // namespace oltest
