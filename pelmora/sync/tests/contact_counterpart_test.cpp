/*
 * Checks how Verwaltung finds the counterpart of a staged contact among the rows of the contact
 * table. Most tests add candidate rows, stage the sought contact in the work table and call
 * vCardFindCompare, whose answer depends on field rules that allow for what the phone cuts off or
 * changes. With AutoSyncRunning set, the search also fills gaps between the two contacts of an
 * accepted pair and hands the changed one to the writers, which here only log the call. The exact
 * last name scan is tested directly, since it depends on the row it starts from.
 */
#include "pelmora/sync/tests/sync_fixture.h"
#include "pelmora/sync/verwaltung.h"

#include <gtest/gtest.h>

namespace {

using namespace synctest;

// A contact read from Outlook and the same contact read from the phone.
const Values kOutlookContact = {{"PIM", true},         {"EntryType", 1},         {"LastName", "Miller"},
                         {"FirstName", "Anna"}, {"Phone", "+49 228 123"}, {"UID", "OL-1"},
                         {"EntryID", "OL-1"}};
// The phone number has the same digits as Outlook's "+49 228 123" but none of its signs, so the
// pair matches only if signs are ignored.
const Values kPhoneContact = {{"Mobile", true},      {"EntryType", 2},      {"LastName", "Miller"},
                       {"FirstName", "Anna"}, {"Phone", "49228123"}, {"MobileID", "3.vcf"}};

// Logs the Company held at the moment of the call, which shows whether the merge came before the
// writing.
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
    // Adds the candidate without removing earlier rows, so a caller that wants a single candidate
    // must delete the last one itself. On success the work table may hold merged values, which the
    // sync tests read afterwards.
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
    // Exactly 40 characters long. Its first 39 plus " x" make 41, so a cut to 40 ends in a blank
    // that must be dropped before it equals the phone's 39.
    const QString street40 = QStringLiteral("Long Street Name With Many Words Here 12");
    // The candidate goes into the contact table and the sought contact into the work table;
    // several cases swap the sides, because the rules must hold in both directions.
    struct Case {
        const char* name;
        Values candidate, sought;
        bool match;
    };
    // Text fields are compared at the phone's length. A last name is cut to 24:
    // "Montgomery-Featherstonehaugh" has 28 characters and becomes "Montgomery-Featherstoneh",
    // whereas the 23 characters of "Montgomery-Featherstone" do not match, as an "h" follows.
    // "Frankfurt am    Main" cut to 16 ends in four blanks, which are dropped. Letter case is
    // ignored except in last names with an apostrophe. The kind of row matters too: two Outlook
    // rows need the same UID, and a row of EntryType 3 matches a phone row only with a common
    // MobileID.
    const Case cases[] = {
        {"same contact on the other side", kOutlookContact, kPhoneContact, true},
        {"last name in capitals", with(kOutlookContact, {{"LastName", "MILLER"}}), kPhoneContact, true},
        {"another last name", with(kOutlookContact, {{"LastName", "Muller"}}), kPhoneContact, false},
        {"apostrophe finds the same letters", with(kOutlookContact, {{"LastName", "O'Neil"}}),
         with(kPhoneContact, {{"LastName", "O'Neil"}}), true},
        {"apostrophe finds no other case", with(kOutlookContact, {{"LastName", "O'NEIL"}}),
         with(kPhoneContact, {{"LastName", "O'Neil"}}), false},
        {"first names equal in 16 characters", with(kOutlookContact, {{"FirstName", "Annabelle-Marie Louise"}}),
         with(kPhoneContact, {{"FirstName", "annabelle-marie Lou"}}), true},
        {"another first name", kOutlookContact, with(kPhoneContact, {{"FirstName", "Anne"}}), false},
        {"company cut to 16", with(kOutlookContact, {{"Company", "Orvanta Software GmbH"}}),
         with(kPhoneContact, {{"Company", "Orvanta Software"}}), true},
        {"number with other signs", with(kOutlookContact, {{"PhoneWork", "(0228) 55-10"}}),
         with(kPhoneContact, {{"PhoneWork", "02285510"}}), true},
        {"other digits", with(kOutlookContact, {{"PhoneMobile", "0171 1"}}),
         with(kPhoneContact, {{"PhoneMobile", "0171 2"}}), false},
        {"one number empty", with(kOutlookContact, {{"Fax", "0228 9"}}), kPhoneContact, false},
        {"city differs", with(kOutlookContact, {{"City", "Bonn"}}), with(kPhoneContact, {{"City", "Berlin"}}), false},
        {"street cut to 40 ending in a blank", with(kOutlookContact, {{"Street", street40.left(39) + " x"}}),
         with(kPhoneContact, {{"Street", street40.left(39)}}), true},
        {"zip code cut to 8", with(kOutlookContact, {{"ZipCode", "53111-0001"}}),
         with(kPhoneContact, {{"ZipCode", "53111-00"}}), true},
        {"e-mail ignoring case", with(kOutlookContact, {{"eMail", "Anna@Example.org"}}),
         with(kPhoneContact, {{"eMail", "anna@example.org"}}), true},
        {"web address with and without http", with(kOutlookContact, {{"URL", "http://example.org"}}),
         with(kPhoneContact, {{"URL", "EXAMPLE.org"}}), true},
        {"country differs", with(kOutlookContact, {{"Country", "DE"}}), with(kPhoneContact, {{"Country", "AT"}}), false},
        {"VIP on one side", with(kOutlookContact, {{"Categories", true}}), kPhoneContact, false},
        {"two Outlook rows with the same id", kOutlookContact, with(kOutlookContact, {{"Mobile", false}}), true},
        {"two Outlook rows with other ids", kOutlookContact, with(kOutlookContact, {{"UID", "OL-2"}}), false},
        {"both sides and phone without a common id", with(kOutlookContact, {{"EntryType", 3}}), kPhoneContact, false},
        {"both sides and phone with a common file", with(kOutlookContact, {{"EntryType", 3}, {"MobileID", "3.vcf"}}),
         kPhoneContact, true},
        // The phone keeps 24 characters of a last name, without blanks at the end.
        {"long last name finds the phone's", with(kPhoneContact, {{"LastName", "Montgomery-Featherstoneh"}}),
         with(kOutlookContact, {{"LastName", "Montgomery-Featherstonehaugh"}}), true},
        {"phone's last name finds the long one", with(kOutlookContact, {{"LastName", "Montgomery-Featherstonehaugh"}}),
         with(kPhoneContact, {{"LastName", "MONTGOMERY-FEATHERSTONEH"}}), true},
        {"the phone's cut ends in a blank", with(kOutlookContact, {{"LastName", "Van Der Berg de la Cruz Ortega"}}),
         with(kPhoneContact, {{"LastName", "Van Der Berg de la Cruz"}}), true},
        // After the longer name above: what the shorter one's cut holds is
        // its own letters and blanks only.
        {"the phone's cut keeps only blanks after the name",
         with(kOutlookContact, {{"LastName", QStringLiteral("Miller") + QString(18, u' ') + "Jr"}}), kPhoneContact,
         true},
        {"a longer name is no cut of a short one", with(kOutlookContact, {{"LastName", "Millerton"}}), kPhoneContact, false},
        {"a name that goes on after 24 characters is no cut of 23",
         with(kOutlookContact, {{"LastName", "Montgomery-Featherstonehaugh"}}),
         with(kPhoneContact, {{"LastName", "Montgomery-Featherstone"}}), false},
        {"e-mail character the phone keeps as ?", with(kOutlookContact, {{"eMail", QStringLiteral("anna\u0141@example.org")}}),
         with(kPhoneContact, {{"eMail", "anna?@example.org"}}), true},
        {"city with blanks at the end of the phone's cut", with(kOutlookContact, {{"City", "Frankfurt am    Main"}}),
         with(kPhoneContact, {{"City", "Frankfurt am"}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(match(c.candidate, c.sought), c.match);
        // Without this the candidate would stay in the table and could answer for the next case.
        contacts().MoveFirst();
        contacts().Delete();
    }
}

TEST_F(ContactCounterpart, ExactLastNameScanStartsAtTheCurrentRow)
{
    for (const char* name : {"O'Neil", "o'neil", "O'Neil"})
        addContact(contacts(), {{"LastName", name}});
    // A Null last name must be passed over as no match; the last scan below starts on this row and
    // has to end at EOF.
    addContact(contacts(), {{"LastName", Variant::null()}});
    contacts().setAbsolutePosition(1);
    Verwaltung::FindLastNameScan(contacts(), "O'Neil");
    // The current row itself is tested first, so a caller looking for the next match has to move
    // on before scanning again.
    EXPECT_EQ(contacts().AbsolutePosition(), 1);
    contacts().MoveNext();
    Verwaltung::FindLastNameScan(contacts(), "O'Neil");
    // Row 2, "o'neil", is skipped because this scan respects letter case.
    EXPECT_EQ(contacts().AbsolutePosition(), 3);
    contacts().MoveNext();
    Verwaltung::FindLastNameScan(contacts(), "O'Neil");
    EXPECT_TRUE(contacts().isEOF());
}

TEST_F(ContactCounterpart, AutoSyncMergesTheAcceptedPairBeforeComparing)
{
    prog().AutoSyncRunning = -1;
    // The merge passes changed contacts to these writers, so they are set together with the flag.
    prog().ContactWriters = &writers;
    // The phone contact has no company; the Outlook one has.
    ASSERT_TRUE(match(with(kOutlookContact, {{"Company", "ACME"}}), kPhoneContact));
    EXPECT_EQ(text(contactWork(), "Company"), "ACME");
    // Only the phone's contact lacked something, so only it is written, already with the company
    // filled in. Outlook's row is unchanged and gets no call.
    EXPECT_EQ(writers.calls, std::vector<QString>{"Mobile ACME"});

    // Outside an automatic sync nothing is merged and the company differs.
    prog().AutoSyncRunning = 0;
    writers.calls.clear();
    // The row of the first match is still in the table, so both rows with ACME have to be refused.
    // Staging again has put back a phone contact without a company.
    EXPECT_FALSE(match(with(kOutlookContact, {{"Company", "ACME"}, {"UID", "OL-2"}}), kPhoneContact));
    EXPECT_TRUE(writers.calls.empty());
}

TEST_F(ContactCounterpart, AutoSyncLeavesOtherPeopleOfTheSameNameAlone)
{
    prog().AutoSyncRunning = -1;
    prog().ContactWriters = &writers;
    // Same names, but another phone number: a different person. A later row is the real twin.
    addContact(contacts(),
               with(kOutlookContact, {{"Company", "ACME"}, {"Phone", "+49 30 999"}, {"City", "Berlin"}}));
    // This row differs from the phone contact only by an e-mail address that the phone lacks, a
    // gap the merge can fill.
    addContact(contacts(), with(kOutlookContact, {{"UID", "OL-2"}, {"eMail", "anna@example.org"}}));
    // The city is empty on purpose: had the first row been merged before its number was compared,
    // "Berlin" and "ACME" would now stand in the work table.
    stage(contactWork(), with(kPhoneContact, {{"City", ""}}), true);
    ASSERT_TRUE(Verwaltung::vCardFindCompare(contacts(), contactWork()));
    EXPECT_EQ(contacts().AbsolutePosition(), 2);
    // The phone row received only its twin's values.
    EXPECT_EQ(text(contactWork(), "Company"), "");
    EXPECT_EQ(text(contactWork(), "City"), "");
    EXPECT_EQ(text(contactWork(), "eMail"), "anna@example.org");
    contacts().MoveFirst();
    // The refused row must keep its own number, since a merge could also have changed the Outlook
    // side.
    EXPECT_EQ(text(contacts(), "Phone"), "+49 30 999");
    // One call with nothing after the blank: the phone's contact was written once, without the
    // stranger's company.
    EXPECT_EQ(writers.calls, std::vector<QString>{"Mobile "});
}

} // namespace
