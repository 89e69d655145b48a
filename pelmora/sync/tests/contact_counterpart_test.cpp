#include "pelmora/sync/tests/sync_fixture.h"
#include "pelmora/sync/verwaltung.h"

#include <gtest/gtest.h>

namespace {

using namespace synctest;

// A contact read from Outlook and the same contact read from the phone.
const Values kOutlook = {{"PIM", true},         {"EntryType", 1},         {"LastName", "Miller"},
                         {"FirstName", "Anna"}, {"Phone", "+49 228 123"}, {"UID", "OL-1"},
                         {"EntryID", "OL-1"}};
const Values kPhone = {{"Mobile", true},      {"EntryType", 2},      {"LastName", "Miller"},
                       {"FirstName", "Anna"}, {"Phone", "49228123"}, {"MobileID", "3.vcf"}};

struct Writers : ContactPairWriters {
    std::vector<QString> calls;
    void writeOutlookContact(Recordset& rs) override
    {
        calls.push_back("PIM " + rs.Fields("Company").Value().toString());
    }
    void sendPhoneContact(Recordset& rs) override
    {
        calls.push_back("Mobile " + rs.Fields("Company").Value().toString());
    }
};

class ContactCounterpart : public SyncTest {
protected:
    bool match(const Values& candidate, const Values& sought)
    {
        addContact(contacts(), candidate);
        stage(contactWork(), sought, true);
        return Verwaltung::vCardFindCompare(contacts(), contactWork());
    }
    Writers writers;
};

TEST_F(ContactCounterpart, FieldRules)
{
    const QString street40 = QStringLiteral("Long Street Name With Many Words Here 12");
    struct Case {
        const char* name;
        Values candidate, sought;
        bool match;
    };
    const Case cases[] = {
        {"same contact on the other side", kOutlook, kPhone, true},
        {"last name in capitals", with(kOutlook, {{"LastName", "MILLER"}}), kPhone, true},
        {"another last name", with(kOutlook, {{"LastName", "Muller"}}), kPhone, false},
        {"apostrophe finds the same letters", with(kOutlook, {{"LastName", "O'Neil"}}),
         with(kPhone, {{"LastName", "O'Neil"}}), true},
        {"apostrophe finds no other case", with(kOutlook, {{"LastName", "O'NEIL"}}),
         with(kPhone, {{"LastName", "O'Neil"}}), false},
        {"first names equal in 16 characters", with(kOutlook, {{"FirstName", "Annabelle-Marie Louise"}}),
         with(kPhone, {{"FirstName", "annabelle-marie Lou"}}), true},
        {"another first name", kOutlook, with(kPhone, {{"FirstName", "Anne"}}), false},
        {"company cut to 16", with(kOutlook, {{"Company", "Orvanta Software GmbH"}}),
         with(kPhone, {{"Company", "Orvanta Software"}}), true},
        {"number with other signs", with(kOutlook, {{"PhoneWork", "(0228) 55-10"}}),
         with(kPhone, {{"PhoneWork", "02285510"}}), true},
        {"other digits", with(kOutlook, {{"PhoneMobile", "0171 1"}}),
         with(kPhone, {{"PhoneMobile", "0171 2"}}), false},
        {"one number empty", with(kOutlook, {{"Fax", "0228 9"}}), kPhone, false},
        {"city differs", with(kOutlook, {{"City", "Bonn"}}), with(kPhone, {{"City", "Berlin"}}), false},
        {"street cut to 40 ending in a blank", with(kOutlook, {{"Street", street40.left(39) + " x"}}),
         with(kPhone, {{"Street", street40.left(39)}}), true},
        {"zip code cut to 8", with(kOutlook, {{"ZipCode", "53111-0001"}}),
         with(kPhone, {{"ZipCode", "53111-00"}}), true},
        {"e-mail ignoring case", with(kOutlook, {{"eMail", "Anna@Example.org"}}),
         with(kPhone, {{"eMail", "anna@example.org"}}), true},
        {"web address with and without http", with(kOutlook, {{"URL", "http://example.org"}}),
         with(kPhone, {{"URL", "EXAMPLE.org"}}), true},
        {"country differs", with(kOutlook, {{"Country", "DE"}}), with(kPhone, {{"Country", "AT"}}), false},
        {"VIP on one side", with(kOutlook, {{"Categories", true}}), kPhone, false},
        {"two Outlook rows with the same id", kOutlook, with(kOutlook, {{"Mobile", false}}), true},
        {"two Outlook rows with other ids", kOutlook, with(kOutlook, {{"UID", "OL-2"}}), false},
        {"both sides and phone without a common id", with(kOutlook, {{"EntryType", 3}}), kPhone, false},
        {"both sides and phone with a common file", with(kOutlook, {{"EntryType", 3}, {"MobileID", "3.vcf"}}),
         kPhone, true},
        // The phone keeps 24 characters of a last name, without blanks at the end.
        {"long last name finds the phone's", with(kPhone, {{"LastName", "Montgomery-Featherstoneh"}}),
         with(kOutlook, {{"LastName", "Montgomery-Featherstonehaugh"}}), true},
        {"phone's last name finds the long one", with(kOutlook, {{"LastName", "Montgomery-Featherstonehaugh"}}),
         with(kPhone, {{"LastName", "MONTGOMERY-FEATHERSTONEH"}}), true},
        {"the phone's cut ends in a blank", with(kOutlook, {{"LastName", "Van Der Berg de la Cruz Ortega"}}),
         with(kPhone, {{"LastName", "Van Der Berg de la Cruz"}}), true},
        {"a longer name is no cut of a short one", with(kOutlook, {{"LastName", "Millerton"}}), kPhone, false},
        {"a name that goes on after 24 characters is no cut of 23",
         with(kOutlook, {{"LastName", "Montgomery-Featherstonehaugh"}}),
         with(kPhone, {{"LastName", "Montgomery-Featherstone"}}), false},
        {"e-mail character the phone keeps as ?", with(kOutlook, {{"eMail", QStringLiteral("anna\u0141@example.org")}}),
         with(kPhone, {{"eMail", "anna?@example.org"}}), true},
        {"city with blanks at the end of the phone's cut", with(kOutlook, {{"City", "Frankfurt am    Main"}}),
         with(kPhone, {{"City", "Frankfurt am"}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(match(c.candidate, c.sought), c.match);
        contacts().MoveFirst();
        contacts().Delete();
    }
}

TEST_F(ContactCounterpart, ExactLastNameScanStartsAtTheCurrentRow)
{
    for (const char* name : {"O'Neil", "o'neil", "O'Neil"})
        addContact(contacts(), {{"LastName", name}});
    addContact(contacts(), {{"LastName", Variant::null()}});
    contacts().setAbsolutePosition(1);
    Verwaltung::FindLastNameScan(contacts(), "O'Neil");
    EXPECT_EQ(contacts().AbsolutePosition(), 1);
    contacts().MoveNext();
    Verwaltung::FindLastNameScan(contacts(), "O'Neil");
    EXPECT_EQ(contacts().AbsolutePosition(), 3);
    contacts().MoveNext();
    Verwaltung::FindLastNameScan(contacts(), "O'Neil");
    EXPECT_TRUE(contacts().isEOF());
}

TEST_F(ContactCounterpart, AutoSyncMergesTheAcceptedPairBeforeComparing)
{
    prog().AutoSyncRunning = -1;
    prog().ContactWriters = &writers;
    // The phone contact has no company; the Outlook one has.
    ASSERT_TRUE(match(with(kOutlook, {{"Company", "ACME"}}), kPhone));
    EXPECT_EQ(text(contactWork(), "Company"), "ACME");
    EXPECT_EQ(writers.calls, std::vector<QString>{"Mobile ACME"});

    // Outside an automatic sync nothing is merged and the company differs.
    prog().AutoSyncRunning = 0;
    writers.calls.clear();
    EXPECT_FALSE(match(with(kOutlook, {{"Company", "ACME"}, {"UID", "OL-2"}}), kPhone));
    EXPECT_TRUE(writers.calls.empty());
}

TEST_F(ContactCounterpart, AutoSyncLeavesOtherPeopleOfTheSameNameAlone)
{
    prog().AutoSyncRunning = -1;
    prog().ContactWriters = &writers;
    // Same names, but another phone number: a different person. A later row is the real twin.
    addContact(contacts(),
               with(kOutlook, {{"Company", "ACME"}, {"Phone", "+49 30 999"}, {"City", "Berlin"}}));
    addContact(contacts(), with(kOutlook, {{"UID", "OL-2"}, {"eMail", "anna@example.org"}}));
    stage(contactWork(), with(kPhone, {{"City", ""}}), true);
    ASSERT_TRUE(Verwaltung::vCardFindCompare(contacts(), contactWork()));
    EXPECT_EQ(contacts().AbsolutePosition(), 2);
    // The phone row received only its twin's values.
    EXPECT_EQ(text(contactWork(), "Company"), "");
    EXPECT_EQ(text(contactWork(), "City"), "");
    EXPECT_EQ(text(contactWork(), "eMail"), "anna@example.org");
    contacts().MoveFirst();
    EXPECT_EQ(text(contacts(), "Phone"), "+49 30 999");
    EXPECT_EQ(writers.calls, std::vector<QString>{"Mobile "});
}

} // namespace
