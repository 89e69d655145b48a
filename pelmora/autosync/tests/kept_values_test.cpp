// Values one side gives back empty: the phone keeps nothing of a city that
// is only a backslash, the store nothing of an e-mail address that is only
// a blank or of a web address that is only "http://". The contact pair
// merge fills such a value into the other side's empty field; the sync
// after the first writes nothing all the same, and a real change of the
// field still goes across.

#include "autosync_fixture.h"

namespace autosynctest {
namespace {

class KeptValues : public AutoSyncTest {
protected:
    void syncContacts(int16_t syncTyp)
    {
        reopen();
        prog().SyncTyp = syncTyp;
        AutoSync::SilentAutoSyncvCard();
        EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
        EXPECT_EQ(prog().TransferErrorCount, 0);
    }
    com::ComPtr<outlook::ContactItem> storeContact(const QString& last)
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderContacts)->Items();
        for (int32_t i = 1; i <= items->Count(); ++i)
            if (auto item = std::dynamic_pointer_cast<outlook::ContactItem>(items->Item(i));
                item && item->get(outlook::Prop::LastName).toString() == last)
                return item;
        return nullptr;
    }
    void newStoreContact(const QString& last, outlook::Prop prop, const QString& value)
    {
        addContact(last, QStringLiteral("Ann"), QStringLiteral("02281"));
        auto item = storeContact(last);
        item->set(prop, value);
        item->Save();
    }
    // Replaces the line of the phone's card of `last` that begins with
    // `property` by `line`.
    void changeCard(const QString& last, const QString& property, const QString& line)
    {
        const QDir dir(image->dir() + QStringLiteral("/telecom/pb"));
        for (const QString& name : dir.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
            if (!lines.contains(QStringLiteral("N:") + last + QStringLiteral(";Bea")))
                continue;
            for (QString& l : lines)
                if (l.startsWith(property))
                    l = line;
            file.resize(0);
            file.write(lines.join(QStringLiteral("\r\n")).toLatin1());
            return;
        }
        ADD_FAILURE() << "no card of " << last.toStdString();
    }
    static QString phoneCard(const QString& last, const QString& line)
    {
        return QStringLiteral("BEGIN:VCARD\r\nVERSION:1.0\r\nN:%1;Bea\r\n%2\r\nTEL;HOME:02282\r\nEND:VCARD\r\n")
            .arg(last, line);
    }
};

TEST_F(KeptValues, AValueTheOtherSideKeepsNothingOfIsNotSentAgainAndAChangeStillGoesAcross)
{
    using P = outlook::Prop;
    struct Case {
        const char* name;
        int16_t syncTyp;
        bool inStore; // where the value stands first, else on the phone
        const char* last;
        P prop;           // the store's field
        const char* line; // the card's line up to the value
        const char* value;
        const char* changed;
    };
    const Case cases[] = {
        {"a store city the phone keeps nothing of", 2, true, "Ash", P::HomeAddressCity, "ADR:;;;", "\\", "Bonn"},
        {"a phone e-mail address the store keeps nothing of", 4, false, "Birch", P::Email1Address, "EMAIL:", " ",
         "bea@example.org"},
        {"a phone web address the store keeps nothing of", 3, false, "Oak", P::BusinessHomePage, "URL:", "http://",
         "http://oak.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString last = QString::fromLatin1(c.last);
        const QString line = QString::fromLatin1(c.line);
        const QString changed = QString::fromLatin1(c.changed);
        fresh(last);
        if (c.inStore)
            newStoreContact(last, c.prop, QString::fromLatin1(c.value));
        else
            ASSERT_EQ(image->addCard(phoneCard(last, line + QString::fromLatin1(c.value))), com::S_OK);
        syncContacts(c.syncTyp);
        const QString first = sides();

        syncContacts(c.syncTyp);
        EXPECT_EQ(logRows(), 0) << "the second run wrote the contact again";
        EXPECT_EQ(sides().toStdString(), first.toStdString());

        if (c.inStore) {
            auto item = storeContact(last);
            item->set(c.prop, changed);
            item->Save();
        } else {
            ASSERT_NO_FATAL_FAILURE(changeCard(last, line, line + changed));
        }
        syncContacts(c.syncTyp);
        EXPECT_EQ(logRows(), 1) << "the change did not go across once";
        if (c.inStore)
            EXPECT_TRUE(phoneDump().contains(line + changed)) << phoneDump().toStdString();
        else
            EXPECT_EQ(storeContact(last)->get(c.prop).toString().toStdString(), changed.toStdString());
        const QString after = sides();
        syncContacts(c.syncTyp);
        EXPECT_EQ(logRows(), 0) << "the run after the change wrote again";
        EXPECT_EQ(sides().toStdString(), after.toStdString());
    }
}

} // namespace
} // namespace autosynctest
