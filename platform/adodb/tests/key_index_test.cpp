// Rows found by the keys a caller makes from their values, and the watches
// on a key's rows: each edit of the table shows in the watches of the keys
// whose rows it touched, and in no other.

#include "platform/adodb/recordset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace adodb;
using vb::Variant;

namespace {

// The key of a row: its name in lower case.
void nameKey(const std::vector<const Variant*>& values, std::vector<QString>* keys)
{
    // A row with a Null name gets no key, so it belongs to no key's rows.
    if (!values[0]->isNull())
        keys->push_back(values[0]->toString().toLower());
}

// Id, Name, Flag; the rows 1 "Ann", 2 "ann", 3 "Bob", keyed by their names.
struct Names {
    Names()
    {
        rs.Fields().Append("Id", adInteger, 0, adFldUpdatable);
        rs.Fields().Append("Name", adBSTR, 0, adFldUpdatable);
        rs.Fields().Append("Flag", adBoolean, 0, adFldUpdatable);
        rs.Open();
        add(1, QStringLiteral("Ann"));
        add(2, QStringLiteral("ann"));
        add(3, QStringLiteral("Bob"));
    }

    void add(int id, const QString& name)
    {
        rs.AddNew();
        rs.Fields("Id").setValue(id);
        rs.Fields("Name").setValue(name);
        rs.Fields("Flag").setValue(false);
        rs.Update();
    }

    void moveTo(int id)
    {
        // Find searches from the current row onwards, so without this a row above the current one
        // would be missed.
        rs.MoveFirst();
        rs.Find(QStringLiteral("Id = %1").arg(id));
        ASSERT_FALSE(rs.isEOF());
    }

    void set(int id, const char* field, const Variant& value)
    {
        moveTo(id);
        rs.Fields(field).setValue(value);
        rs.Update();
    }

    Recordset rs;
    // The 1 is the ordinal of Name, the second field appended, which is why nameKey finds the name
    // in values[0].
    const RowKeys keys{nameKey, {1}};
};

class KeyIndexTest : public ::testing::Test, protected Names {};

TEST_F(KeyIndexTest, FindsTheRowsOfAKey)
{
    rs.MoveFirst();
    // The current row takes part in the search: standing on row 1, whose "Ann" gives the key
    // "ann", it stays there.
    rs.FindKey(keys, QStringLiteral("ann"));
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.Fields("Id").Value().toInt32(), 1);
    // Skipping one row steps off the match just found; without the skip the search would stop at
    // row 1 again.
    rs.FindKey(keys, QStringLiteral("ann"), 1);
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.Fields("Id").Value().toInt32(), 2);
    // After row 2 only "Bob" is left, so the search runs out at EOF.
    rs.FindKey(keys, QStringLiteral("ann"), 1);
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(rs.KeyCount(keys, QStringLiteral("ann")), 2);
    EXPECT_EQ(rs.KeyCount(keys, QStringLiteral("cid")), 0);
}

TEST_F(KeyIndexTest, AWatchSeesTheEditsOfItsKeysRowsAndNoOthers)
{
    struct Case {
        const char* name;
        std::function<void(Names&)> edit;
        // Expected state of the three watches after the edit. leftChanged stands for a row leaving
        // whichever key it had, by a new name or by deletion. Renaming row 3 from "Bob" to "ANN"
        // sets all three: bob loses a row, ann gains one, and a key was left. A new row leaves no
        // key, so it sets ann alone.
        bool annChanged, bobChanged, leftChanged;
    };
    const Case cases[] = {
        {"a row of the key changes another value", [](Names& t) { t.set(1, "Flag", true); }, true, false,
         false},
        {"a row of the key is written with the values it has", [](Names& t) { t.set(1, "Flag", false); },
         false, false, false},
        {"a row of another key changes another value", [](Names& t) { t.set(3, "Flag", true); }, false,
         true, false},
        {"a row leaves the key", [](Names& t) { t.set(1, "Name", QStringLiteral("Cid")); }, true, false,
         true},
        {"a row comes into the key from another",
         [](Names& t) { t.set(3, "Name", QStringLiteral("ANN")); }, true, true, true},
        {"a new row of the key", [](Names& t) { t.add(4, QStringLiteral("aNN")); }, true, false, false},
        {"a row of the key is deleted",
         [](Names& t) {
             // Delete acts on the current row, so the move comes first. Row 1 still has the key
             // "ann" afterwards.
             t.moveTo(2);
             t.rs.Delete();
         },
         true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a table of its own, so no change carries over; the fixture's keys serve
        // it too, since they name a function and an ordinal, not a table.
        Names t;
        ASSERT_EQ(t.rs.KeyCount(keys, QStringLiteral("ann")), 2);
        // The watches must exist before the edit, as they report what changes after they are
        // taken.
        const KeyWatch ann = t.rs.WatchKey(keys, QStringLiteral("ann"));
        const KeyWatch bob = t.rs.WatchKey(keys, QStringLiteral("bob"));
        const KeyWatch left = t.rs.WatchKeysLeaving(keys);
        EXPECT_FALSE(ann.changed());
        c.edit(t);
        EXPECT_EQ(ann.changed(), c.annChanged);
        EXPECT_EQ(bob.changed(), c.bobChanged);
        EXPECT_EQ(left.changed(), c.leftChanged);
    }
}

} // namespace
