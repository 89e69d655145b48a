// The store tells its own writes from every other change: after this
// program's saves and deletes alone, the items it did not save are as they
// were and what a list reads again shows what was saved; another
// connection's write, an import or a write undone ends that.

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <chrono>
#include <thread>

namespace {

using namespace outlook;

class OwnWritesTest : public testsupport::TestEnv {
protected:
    QString path() const { return home() + QStringLiteral("/pim.sqlite"); }
    static com::ComPtr<ItemList> contactsOf(PimStore& store)
    {
        return store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
    }
    static QString add(const com::ComPtr<ItemList>& items, const QString& name)
    {
        auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
        c->setLastName(name);
        c->Save();
        return c->EntryID();
    }
    static QString nameFound(const com::ComPtr<ItemList>& items, const QString& filter)
    {
        auto hit = items->Find(filter);
        return hit ? hit->get(Prop::LastName).toString() : QString();
    }
};

TEST_F(OwnWritesTest, OwnSavesAndDeletesAreToldApartFromEveryOtherChange)
{
    PimStore store(path(), true);
    auto items = contactsOf(store);
    const QString a = add(items, QStringLiteral("Alder"));
    const QString b = add(items, QStringLiteral("Birch"));
    const QString c = add(items, QStringLiteral("Cedar"));
    ASSERT_EQ(nameFound(items, QStringLiteral("[LastName]=\"Alder\"")), QStringLiteral("Alder"));
    const int64_t before = items->ChangeStamp();
    EXPECT_TRUE(items->ChangedOnlyByOwnWritesSince(before));

    // Saved through another object of the same item, and one deleted.
    auto again = std::dynamic_pointer_cast<ContactItem>(
        store.application()->GetNamespace(QStringLiteral("MAPI"))->GetItemFromID(a));
    again->setFirstName(QStringLiteral("Ann"));
    again->Save();
    store.application()->GetNamespace(QStringLiteral("MAPI"))->GetItemFromID(c)->Delete();
    const int64_t after = items->ChangeStamp();
    EXPECT_NE(after, before);
    EXPECT_TRUE(items->ChangedOnlyByOwnWritesSince(before));
    EXPECT_GT(items->LastOwnSave(a), before);
    EXPECT_LE(items->LastOwnSave(b), before);
    // What the list reads again is the store's: the saved item as saved, the
    // deleted one gone.
    auto hit = items->Find(QStringLiteral("[LastName]=\"Alder\""));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->get(Prop::FirstName).toString(), QStringLiteral("Ann"));
    EXPECT_FALSE(items->Find(QStringLiteral("[LastName]=\"Cedar\"")));

    // Another connection writes: nothing before is told any more.
    {
        PimStore other(path());
        add(contactsOf(other), QStringLiteral("Dogwood"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(nameFound(items, QStringLiteral("[LastName]=\"Dogwood\"")), QStringLiteral("Dogwood"));
    EXPECT_FALSE(items->ChangedOnlyByOwnWritesSince(before));
    EXPECT_FALSE(items->ChangedOnlyByOwnWritesSince(after));

    // An own write after it starts anew; an import ends that again.
    const int64_t seen = items->ChangeStamp();
    add(items, QStringLiteral("Elm"));
    EXPECT_TRUE(items->ChangedOnlyByOwnWritesSince(seen));
    const QString vcf = home() + QStringLiteral("/in.vcf");
    QFile file(vcf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fir;;;;\r\nFN:Fir\r\nEND:VCARD\r\n");
    file.close();
    QString error;
    ASSERT_EQ(store.importVcf(vcf, &error), 1) << error.toStdString();
    EXPECT_EQ(nameFound(items, QStringLiteral("[LastName]=\"Fir\"")), QStringLiteral("Fir"));
    EXPECT_FALSE(items->ChangedOnlyByOwnWritesSince(seen));
}

} // namespace
