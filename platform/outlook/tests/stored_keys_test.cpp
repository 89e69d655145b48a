// A Find by names and a Sort by names go by the folded names the store
// keeps, also where those are not the names folded (as another program or
// an earlier version may have written them).

#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using namespace outlook;

class StoredKeysTest : public testsupport::TestEnv {
protected:
    QString path() { return home() + QStringLiteral("/pim.sqlite"); }

    // Saves contacts (last, first, file as), then sets the store's keys by SQL.
    void fill(const std::vector<std::array<const char*, 3>>& names, const char* sql)
    {
        {
            PimStore store(path(), true);
            auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
            for (const auto& [last, first, fileAs] : names) {
                auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
                c->setLastName(QString::fromUtf8(last));
                c->setFirstName(QString::fromUtf8(first));
                c->setFileAs(QString::fromUtf8(fileAs));
                c->Save();
            }
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    static QStringList firstNames(com::ComPtr<ItemList>& items, const QString& filter)
    {
        QStringList out;
        for (auto item = items->Find(filter); item; item = items->FindNext())
            out << item->get(Prop::FirstName).toString();
        return out;
    }
    static QStringList sorted(com::ComPtr<ItemList>& items, const QString& by)
    {
        items->Sort(by);
        QStringList out;
        for (int i = 1; i <= items->Count(); ++i)
            out << items->Item(i)->get(Prop::FirstName).toString();
        return out;
    }
};

TEST_F(StoredKeysTest, FindAndSortGoByTheKeysTheStoreHolds)
{
    fill({{"Zander", "Anna", "Zander, Anna"},
          {"Meyer", "Carl", "Meyer, Carl"},
          {"Ärger", "Bo", "Ärger, Bo"},
          {"Otto", "Dirk", "otto, dirk"}},
         "UPDATE items SET last_name_key = 'aaa' WHERE last_name = 'Zander';"
         "UPDATE items SET first_name_key = 'karl' WHERE first_name = 'Carl';"
         "UPDATE items SET file_as_key = 'ÿ' WHERE first_name = 'Dirk';"
         "UPDATE items SET last_name_key = NULL WHERE first_name = 'Dirk';");

    PimStore store(path());
    auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
    struct Case {
        const char* filter;
        QStringList firstNames;
    };
    const std::vector<Case> finds = {
        {"[LastName] = \"aaa\"", {"Anna"}},
        {"[LastName] = \"Zander\"", {}},
        {"[FirstName] = \"Karl\"", {"Carl"}},
        {"[FirstName] = \"carl\"", {}},
        {"[LastName] = \"meyer\"", {"Carl"}},
        {"[LastName] = \"ärger\"", {"Bo"}},
        {"[FileAs] = \"otto, dirk\"", {}},
        {"[FileAs] = \"ÿ\"", {"Dirk"}},
        {"[LastName] = \"\"", {"Dirk"}},
        {"[LastName] < \"b\"", {"Anna", "Dirk"}},
    };
    items->Sort(QStringLiteral("[FirstName]"));
    for (const Case& c : finds) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(firstNames(items, QString::fromUtf8(c.filter)), c.firstNames);
    }

    EXPECT_EQ(sorted(items, QStringLiteral("[LastName]")), (QStringList{"Dirk", "Anna", "Carl", "Bo"}));
    EXPECT_EQ(sorted(items, QStringLiteral("[FirstName]")), (QStringList{"Anna", "Bo", "Dirk", "Carl"}));
    EXPECT_EQ(sorted(items, QStringLiteral("[FileAs]")), (QStringList{"Carl", "Anna", "Bo", "Dirk"}));
}

// A stored key stands for the name folded only where it is that byte for
// byte. The names are long enough to be compared eight bytes at a time; the
// keys differ from the folded names within the first eight and after them,
// and by the characters next to the capitals ('@' '[' against '`' '{').
TEST_F(StoredKeysTest, AKeyIsTheNameFoldedOnlyWhereItIsThatByteForByte)
{
    struct Case {
        const char* first;
        const char* last;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"A", "ABCDEFGHIJ", "abcdefghij"},         // the name folded
        {"B", "ABCDEFGHIK", "abcdefghiq"},         // another letter after the first eight
        {"C", "ABCDEFGHIL", "abcqefghil"},         // ... within them
        {"D", "@[`{AZaz@[", "@[`{azaz@["},         // the neighbours of the capitals stay
        {"E", "AB[CDEFGHI", "ab{cdefghi"},         // ... and are not folded within the eight
        {"F", "AB@CDEFGHJ", "ab`cdefghj"},
        {"I", "ABCDEFGH@[", "abcdefgh`{"},         // ... nor after them
        {"G", "Zoë Maximilian", "zoë maximilian"}, // beyond ASCII
        {"H", "ABCDEFGH", "abcdefgh "},            // a key longer than the name
    };
    std::vector<std::array<const char*, 3>> names;
    std::string sql;
    for (const Case& c : cases) {
        names.push_back({c.last, c.first, c.first});
        sql += std::string("UPDATE items SET last_name_key = '") + c.key + "' WHERE first_name = '" + c.first + "';";
    }
    fill(names, sql.c_str());

    PimStore store(path());
    auto items = store.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
    items->Sort(QStringLiteral("[FirstName]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const QString key = QString::fromUtf8(c.key), folded = QString::fromUtf8(c.last).toCaseFolded();
        EXPECT_EQ(firstNames(items, QStringLiteral("[LastName] = \"%1\"").arg(key)), QStringList{c.first});
        EXPECT_EQ(firstNames(items, QStringLiteral("[LastName] = \"%1\"").arg(folded)),
                  key == folded ? QStringList{c.first} : QStringList{});
    }
}

} // namespace
