// The object model over a store file: folders, ids, saving, deleting and
// reopening.

#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/tests/error_number.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <sqlite3.h>

#include <array>

namespace {

using namespace outlook;

class ModelTest : public testsupport::TestEnv {
protected:
    QString path() const { return home() + QStringLiteral("/pim.sqlite"); }
    com::ComPtr<NameSpace> open()
    {
        store = std::make_unique<PimStore>(path(), true);
        return store->application()->GetNamespace(QStringLiteral("MAPI"));
    }
    std::unique_ptr<PimStore> store;
};

using test::errorNumber;

TEST_F(ModelTest, DefaultFoldersAndTheirPlaceInTheTree)
{
    auto ns = open();
    auto calendar = ns->GetDefaultFolder(olFolderCalendar);
    auto contacts = ns->GetDefaultFolder(olFolderContacts);
    EXPECT_EQ(calendar->Name(), QStringLiteral("Calendar"));
    EXPECT_EQ(contacts->DefaultItemType(), olContactItem);
    EXPECT_EQ(calendar->DefaultItemType(), olAppointmentItem);
    EXPECT_EQ(contacts->ParentName(), QStringLiteral("Personal Folders"));
    EXPECT_GE(contacts->StoreID().size(), 100);
    EXPECT_EQ(contacts->StoreID(), calendar->StoreID());

    auto tops = ns->Folders();
    ASSERT_EQ(tops->Count(), 1);
    auto top = tops->Item(1);
    EXPECT_EQ(top->Parent(), nullptr);
    EXPECT_EQ(top->ParentName(), QString());
    auto subs = top->Folders();
    ASSERT_EQ(subs->Count(), 2);
    EXPECT_EQ(subs->Item(1)->Name(), QStringLiteral("Calendar"));
    EXPECT_EQ(subs->Item(2)->Name(), QStringLiteral("Contacts"));
    EXPECT_EQ(errorNumber([&] { subs->Item(3); }), com::DISP_E_BADINDEX);

    // A second store is a second top folder, after the first.
    ASSERT_TRUE(store->addFolder(QStringLiteral("Archive"), olContactItem));
    ASSERT_TRUE(store->addFolder(QStringLiteral("Personal Folders/Contacts/Club"), olContactItem));
    QString error;
    EXPECT_FALSE(store->addFolder(QStringLiteral("Nowhere/Club"), olContactItem, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Nowhere")));
    auto all = ns->Folders()->all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->Name(), QStringLiteral("Archive"));
    EXPECT_NE(all[1]->StoreID(), all[0]->StoreID());
    auto club = ns->GetFolderFromID(ns->GetDefaultFolder(olFolderContacts)->Folders()->Item(1)->EntryID(),
                                    all[0]->StoreID());
    EXPECT_EQ(club->Name(), QStringLiteral("Club"));
    EXPECT_EQ(club->ParentName(), QStringLiteral("Contacts"));
}

TEST_F(ModelTest, IdsAreTextsThatSurviveReopening)
{
    QString contactId, appointmentId, storeId;
    {
        auto ns = open();
        auto contact = std::dynamic_pointer_cast<ContactItem>(ns->GetDefaultFolder(olFolderContacts)->Items()->Add());
        ASSERT_TRUE(contact);
        EXPECT_EQ(contact->Class(), olContact);
        EXPECT_EQ(contact->EntryID(), QString()); // until its first save
        contact->setLastName(QStringLiteral("Ørsted"));
        contact->setFirstName(QStringLiteral("Hans \"Chris\""));
        contact->set(Prop::MobileTelephoneNumber, QStringLiteral("+45 1234"));
        contact->Save();
        contactId = contact->EntryID();
        auto appt = std::dynamic_pointer_cast<AppointmentItem>(ns->GetDefaultFolder(olFolderCalendar)->Items()->Add());
        ASSERT_TRUE(appt);
        appt->setStart(oledate::DateSerial(2026, 3, 1) + 9 / 24.0);
        appt->setEnd(oledate::DateSerial(2026, 3, 1) + 10 / 24.0);
        appt->setSubject(QStringLiteral("Dentist"));
        appt->setReminderSet(true);
        appt->setReminderMinutesBeforeStart(15);
        appt->Save();
        appointmentId = appt->EntryID();
        storeId = ns->GetDefaultFolder(olFolderContacts)->StoreID();
    }
    for (const QString& id : {contactId, appointmentId}) {
        bool numeric = false;
        id.toLongLong(&numeric);
        EXPECT_FALSE(numeric) << id.toStdString();
        EXPECT_FALSE(id.isEmpty());
    }
    auto ns = open();
    auto contact = std::dynamic_pointer_cast<ContactItem>(ns->GetItemFromID(contactId, storeId));
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->LastName(), QStringLiteral("Ørsted"));
    EXPECT_EQ(contact->FirstName(), QStringLiteral("Hans \"Chris\""));
    EXPECT_EQ(contact->get(QStringLiteral("mobileTelephoneNumber")).toString(), QStringLiteral("+45 1234"));
    auto appt = std::dynamic_pointer_cast<AppointmentItem>(ns->GetItemFromID(appointmentId));
    ASSERT_TRUE(appt);
    EXPECT_EQ(appt->Subject(), QStringLiteral("Dentist"));
    EXPECT_EQ(appt->ReminderMinutesBeforeStart(), 15);
    EXPECT_FALSE(appt->IsRecurring());
    EXPECT_GT(appt->CreationTime(), 0);

    // Unknown ids, or a known one with another store's id.
    EXPECT_EQ(errorNumber([&] { ns->GetItemFromID(QStringLiteral("E0000")); }), code::PIM_E_NOTFOUND);
    EXPECT_EQ(errorNumber([&] { ns->GetItemFromID(contactId, QStringLiteral("S1")); }), code::PIM_E_NOTFOUND);
    EXPECT_EQ(errorNumber([&] { ns->GetFolderFromID(QStringLiteral("F1"), storeId); }), code::PIM_E_NOTFOUND);
    EXPECT_EQ(errorNumber([&] { ns->GetDefaultFolder(6); }), code::PIM_E_NOTFOUND);
    EXPECT_EQ(errorNumber([&] { contact->set(QStringLiteral("Shoesize"), 3); }), com::E_INVALIDARG);
}

TEST_F(ModelTest, DeletingASeriesRemovesEveryOccurrence)
{
    auto ns = open();
    auto items = ns->GetDefaultFolder(olFolderCalendar)->Items();
    auto appt = std::dynamic_pointer_cast<AppointmentItem>(items->Add());
    appt->setSubject(QStringLiteral("Standup"));
    appt->setStart(oledate::DateSerial(2026, 1, 5) + 9 / 24.0);
    appt->setEnd(oledate::DateSerial(2026, 1, 5) + 9.25 / 24.0);
    auto pattern = appt->GetRecurrencePattern();
    pattern->setRecurrenceType(olRecursDaily);
    pattern->setPatternStartDate(oledate::DateSerial(2026, 1, 5));
    appt->Save();
    EXPECT_TRUE(appt->IsRecurring());
    EXPECT_EQ(pattern->Duration(), 15);

    items->setIncludeRecurrences(true);
    items->Sort(QStringLiteral("[Start]"));
    auto first = items->Find(QStringLiteral("[Start]>=\"01.02.2026 00:00\" and [Start] <=\"07.02.2026 23:59\""));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->EntryID(), appt->EntryID());
    auto later = items->FindNext();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->EntryID(), appt->EntryID());
    // Deleting through an occurrence takes the whole series.
    later->Delete();
    EXPECT_EQ(items->Find(QStringLiteral("[Start]>=\"01.01.2026 00:00\"")), nullptr);
    EXPECT_EQ(errorNumber([&] { ns->GetItemFromID(appt->EntryID()); }), code::PIM_E_NOTFOUND);
}

// Count and Item follow writes made through other objects and other
// connections to the store.
TEST_F(ModelTest, CollectionsFollowTheStore)
{
    auto ns = open();
    auto items = ns->GetDefaultFolder(olFolderContacts)->Items();
    items->Sort(QStringLiteral("[LastName]"));
    for (const char* name : {"B", "A", "C"}) {
        auto c = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
        c->set(Prop::LastName, QString::fromUtf8(name));
        c->Save();
    }
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Item(1)->get(Prop::LastName).toString(), QStringLiteral("A"));
    ns->GetItemFromID(items->Item(1)->EntryID())->Delete();
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->get(Prop::LastName).toString(), QStringLiteral("B"));
    // Another connection adds one.
    PimStore other(path());
    auto added = other.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items()->Add();
    added->set(Prop::LastName, QStringLiteral("0"));
    added->Save();
    EXPECT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Item(1)->get(Prop::LastName).toString(), QStringLiteral("0"));
}

// What a list reads ahead for Item, and the series a Find keeps for the
// next one, are given out only while the store is unchanged.
TEST_F(ModelTest, ReadAheadFollowsTheStore)
{
    auto ns = open();
    for (const char* name : {"A", "B", "C"}) {
        auto c = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
        c->set(Prop::LastName, QString::fromUtf8(name));
        c->Save();
    }
    // A daily series at nine from the given day of January.
    const auto daily = [](const com::ComPtr<NameSpace>& in, const QString& subject, int day) {
        auto item = std::dynamic_pointer_cast<AppointmentItem>(in->GetDefaultFolder(olFolderCalendar)->Items()->Add());
        item->setSubject(subject);
        item->setStart(oledate::DateSerial(2026, 1, day) + 9 / 24.0);
        item->setEnd(oledate::DateSerial(2026, 1, day) + 10 / 24.0);
        item->GetRecurrencePattern()->setRecurrenceType(olRecursDaily);
        item->Save();
        return item;
    };
    const auto series = daily(ns, QStringLiteral("old"), 5);

    auto contacts = ns->GetDefaultFolder(olFolderContacts)->Items();
    contacts->Sort(QStringLiteral("[LastName]"));
    auto calendar = ns->GetDefaultFolder(olFolderCalendar)->Items();
    calendar->setIncludeRecurrences(true);
    calendar->Sort(QStringLiteral("[Start]"));
    const QString day = QStringLiteral("[Start]=\"07.01.2026 09:00\"");
    ASSERT_EQ(contacts->Count(), 3);
    const QString second = contacts->Item(2)->EntryID();
    EXPECT_EQ(contacts->Item(1)->get(Prop::LastName).toString(), QStringLiteral("A"));
    ASSERT_TRUE(calendar->Find(day));

    PimStore other(path());
    auto otherNs = other.application()->GetNamespace(QStringLiteral("MAPI"));
    auto changed = otherNs->GetItemFromID(second);
    changed->set(Prop::FirstName, QStringLiteral("new"));
    changed->Save();
    auto otherSeries = otherNs->GetItemFromID(series->EntryID());
    otherSeries->set(Prop::Subject, QStringLiteral("new"));
    otherSeries->Save();
    daily(otherNs, QStringLiteral("added"), 6);

    EXPECT_EQ(contacts->Item(2)->get(Prop::FirstName).toString(), QStringLiteral("new"));
    EXPECT_EQ(contacts->Item(1)->get(Prop::LastName).toString(), QStringLiteral("A"));
    QStringList subjects;
    for (auto found = calendar->Find(day); found; found = calendar->FindNext())
        subjects << found->get(Prop::Subject).toString();
    EXPECT_EQ(subjects, (QStringList{"new", "added"}));
}

// The matches a Find reads ahead, and keeps for later Finds, are given out
// only while the store is unchanged: a change made elsewhere or here shows on
// the next FindNext or Find.
TEST_F(ModelTest, FindMatchesFollowTheStore)
{
    auto ns = open();
    QStringList ids;
    for (const char* first : {"a", "b", "c"}) {
        auto c = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
        c->set(Prop::LastName, QStringLiteral("Same"));
        c->set(Prop::FirstName, QString::fromUtf8(first));
        c->Save();
        ids << c->EntryID();
    }
    auto items = ns->GetDefaultFolder(olFolderContacts)->Items();
    const QString same = QStringLiteral("[LastName] = \"Same\"");
    const auto firstNames = [&](com::ComPtr<ItemBase> found) {
        QStringList names;
        for (; found; found = items->FindNext())
            names << found->get(Prop::FirstName).toString();
        return names;
    };
    ASSERT_EQ(firstNames(items->Find(same)), (QStringList{"a", "b", "c"}));

    PimStore other(path());
    auto otherNs = other.application()->GetNamespace(QStringLiteral("MAPI"));
    // Changed between a Find and its FindNext.
    auto first = items->Find(same);
    ASSERT_TRUE(first);
    auto b = otherNs->GetItemFromID(ids[1]);
    b->set(Prop::FirstName, QStringLiteral("b2"));
    b->Save();
    EXPECT_EQ(firstNames(items->FindNext()), (QStringList{"b2", "c"}));
    // Changed between two Finds, elsewhere and here.
    otherNs->GetItemFromID(ids[2])->Delete();
    EXPECT_EQ(firstNames(items->Find(same)), (QStringList{"a", "b2"}));
    auto a = ns->GetItemFromID(ids[0]);
    a->set(Prop::FirstName, QStringLiteral("a2"));
    a->Save();
    EXPECT_EQ(firstNames(items->Find(same)), (QStringList{"a2", "b2"}));
    // The next match deleted between a Find and its FindNext: the FindNext
    // goes on to the match after it.
    auto d = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
    d->set(Prop::LastName, QStringLiteral("Same"));
    d->set(Prop::FirstName, QStringLiteral("d"));
    d->Save();
    first = items->Find(same);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get(Prop::FirstName).toString(), QStringLiteral("a2"));
    otherNs->GetItemFromID(ids[1])->Delete();
    EXPECT_EQ(firstNames(items->FindNext()), (QStringList{"d"}));
}


// Texts come back from the store as they were saved, whatever their length
// and wherever a character beyond ASCII stands in them: through a folder's
// list and through a look-up by id, also after the store was reopened.
TEST_F(ModelTest, TextsReadBackAsSaved)
{
    const QString ascii16 = QStringLiteral("0123456789abcdef");
    const QStringList texts = {
        QStringLiteral("A"),
        QStringLiteral("Meyer"),
        ascii16.left(15),
        ascii16,
        ascii16 + QStringLiteral("g"),
        ascii16 + ascii16,
        ascii16 + ascii16 + QStringLiteral("+49 30 1234567 ~"),
        QStringLiteral("Ørsted"),                                 // in the first block of sixteen
        ascii16 + QStringLiteral("Müller"),                       // in the second block
        ascii16 + QStringLiteral("0123456789abcdé"),              // the last of the second block
        ascii16 + ascii16 + QStringLiteral("é"),                  // after two whole blocks
        QStringLiteral("Ω") + ascii16 + ascii16,                  // first, before whole blocks
        QStringLiteral("Stra\u00dfe 1, \u65e5\u672c \U0001F600 end"), // two, three and four bytes
        ascii16.left(8),                                          // eight and fewer than sixteen:
        ascii16.left(9),                                          // the last eight overlap the first
        ascii16 + ascii16.left(7),                                // ... or follow a block
        ascii16 + ascii16.left(9),
        QStringLiteral("abcdefg\u00e9"),                           // in the overlapping last eight
        QStringLiteral("\u00e9abcdefgh"),                          // in the first eight
        QStringLiteral("abcdefghijklm\u00e9"),                     // only in the last eight
        ascii16 + QStringLiteral("abcd\u00e9fgh"),                 // in the eight after a block
    };
    QStringList ids;
    {
        auto ns = open();
        for (const QString& text : texts) {
            auto c = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
            c->set(Prop::LastName, text);
            c->set(Prop::FirstName, text.toUpper());
            c->set(Prop::HomeAddressStreet, text);
            c->Save();
            ids << c->EntryID();
        }
    }
    auto ns = open();
    auto items = ns->GetDefaultFolder(olFolderContacts)->Items();
    ASSERT_EQ(items->Count(), texts.size());
    QStringList listed;
    for (int i = 1; i <= items->Count(); ++i) {
        auto item = items->Item(i);
        const QString last = item->get(Prop::LastName).toString();
        EXPECT_EQ(item->get(Prop::FirstName).toString(), last.toUpper());
        EXPECT_EQ(item->get(Prop::HomeAddressStreet).toString(), last);
        listed << last;
    }
    QStringList expected = texts;
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto item = ns->GetItemFromID(ids[i]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->get(Prop::LastName).toString(), texts[i]) << i;
        EXPECT_EQ(item->get(Prop::FirstName).toString(), texts[i].toUpper()) << i;
    }
    // A name is found by its text, also past its first block.
    EXPECT_TRUE(items->Find(QStringLiteral("[LastName] = \"%1\"").arg(texts[9])));
    EXPECT_TRUE(items->Find(QStringLiteral("[LastName] = \"%1\"").arg(texts[6])));
}

// Values another program wrote in forms this program does not write read
// alike through a folder's list and a look-up by id: a class that is neither
// a contact's nor an appointment's, a NULL text, texts stored as blobs. An
// item changed and saved keeps its class.
TEST_F(ModelTest, ValuesWrittenByOthersReadAlikeEveryWay)
{
    QStringList ids;
    {
        auto ns = open();
        for (const char* name : {"Odd", "Plain"}) {
            auto c = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
            c->set(Prop::LastName, QString::fromUtf8(name));
            c->set(Prop::FirstName, QStringLiteral("First"));
            c->Save();
            ids << c->EntryID();
        }
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "UPDATE items SET class = 43, home_phone = X'4142', company = X'' WHERE last_name = 'Odd';"
                           "UPDATE items SET first_name = NULL WHERE last_name = 'Plain';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    auto ns = open();
    auto items = ns->GetDefaultFolder(olFolderContacts)->Items();
    items->Sort(QStringLiteral("[LastName]"));
    ASSERT_EQ(items->Count(), 2);
    auto odd = items->Item(1);
    auto plain = items->Item(2);
    EXPECT_EQ(odd->Class(), 43);
    EXPECT_EQ(odd->get(Prop::HomeTelephoneNumber).toString(), QStringLiteral("AB"));
    EXPECT_TRUE(odd->get(Prop::CompanyName).toString().isEmpty());
    EXPECT_EQ(plain->Class(), olContact);
    EXPECT_TRUE(plain->get(Prop::FirstName).toString().isNull());
    // Every value read in one pass is the one get() gives, for an item read
    // with its folder, alone, and changed (every value its own).
    const auto expectEveryAsGet = [](const ItemBase& item, const char* how) {
        std::array<const QVariant*, PropCount> every{};
        item.getEvery(every);
        for (int p = 0; p < PropCount; ++p)
            EXPECT_EQ(every[static_cast<size_t>(p)], &item.get(static_cast<Prop>(p)))
                << how << " " << propInfo(static_cast<Prop>(p)).name;
    };
    for (int i = 0; i < 2; ++i) {
        auto listed = items->Item(i + 1);
        auto looked = ns->GetItemFromID(listed->EntryID());
        ASSERT_TRUE(looked);
        expectEveryAsGet(*listed, "listed");
        expectEveryAsGet(*looked, "looked up");
        for (int p = 0; p < PropCount; ++p) {
            const QVariant& a = listed->get(static_cast<Prop>(p));
            const QVariant& b = looked->get(static_cast<Prop>(p));
            EXPECT_EQ(a.metaType(), b.metaType()) << i << " " << propInfo(static_cast<Prop>(p)).name;
            EXPECT_EQ(a, b) << i << " " << propInfo(static_cast<Prop>(p)).name;
            EXPECT_EQ(a.toString().isNull(), b.toString().isNull()) << i << " " << propInfo(static_cast<Prop>(p)).name;
        }
    }

    for (auto& item : {odd, plain}) {
        std::dynamic_pointer_cast<ContactItem>(item)->setCompanyName(QStringLiteral("Changed"));
        expectEveryAsGet(*item, "changed");
        item->Save();
    }
    odd.reset();
    plain.reset();
    items.reset();
    ns = open();
    for (const auto& [id, cls] : {std::pair{ids[0], 43}, std::pair{ids[1], olContact}}) {
        auto item = ns->GetItemFromID(id);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Class(), cls);
        EXPECT_EQ(item->get(Prop::CompanyName).toString(), QStringLiteral("Changed"));
    }
}

// The texts of an item read with its folder are each a text of its own:
// ended where it ends, kept when the store is closed, and changed alone.
TEST_F(ModelTest, TextsReadWithAFolderStandAlone)
{
    const std::pair<Prop, QString> written[] = {
        {Prop::FirstName, QStringLiteral("Ann")},
        {Prop::LastName, QStringLiteral("Lee-Øster")}, // not ASCII, between ASCII texts
        {Prop::HomeTelephoneNumber, QStringLiteral("+49 30 1234567")},
        {Prop::Email1Address, QStringLiteral("ann.lee@example.org")},
        {Prop::HomeAddressCity, QStringLiteral("B")},
    };
    {
        auto ns = open();
        auto c = ns->GetDefaultFolder(olFolderContacts)->Items()->Add();
        for (const auto& [prop, text] : written)
            c->set(prop, text);
        c->Save();
    }
    std::vector<QString> read;
    {
        auto ns = open();
        auto item = ns->GetDefaultFolder(olFolderContacts)->Items()->Item(1);
        ASSERT_TRUE(item);
        for (const auto& [prop, text] : written)
            read.push_back(item->get(prop).toString());
    }
    store.reset();
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], written[i].second) << i;
        EXPECT_EQ(read[i].utf16()[read[i].size()], 0) << i;
    }
    // Each changed in turn, the first in its characters, the others at
    // their end; the texts not yet changed stay as they were.
    read[0][0] = QLatin1Char('E');
    for (size_t i = 1; i < read.size(); ++i)
        read[i] += QStringLiteral("#");
    for (size_t i = 0; i < read.size(); ++i) {
        const QString expected = i == 0 ? QStringLiteral("Enn") : written[i].second + QStringLiteral("#");
        EXPECT_EQ(read[i], expected) << i;
        EXPECT_EQ(read[i].utf16()[read[i].size()], 0) << i;
    }
}

} // namespace
