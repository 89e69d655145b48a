// The field and key indexes answer as a plain walk of the rows would, while
// rows of shared names come, change and go in any order (one name held by
// one row, by many, by none again) and while the indexes are let go and
// built anew.

#include "platform/adodb/recordset.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

using namespace adodb;
using vb::Variant;

namespace {

// The key of a row is its name in lower case; a row whose name is Null gets no key, so it counts
// for none of the keys sought.
void lowerName(const std::vector<const Variant*>& values, std::vector<QString>* keys)
{
    if (!values[0]->isNull())
        keys->push_back(values[0]->toString().toLower());
}

// Some names differ only in case, some begin others and some leave ASCII, so that several rows
// share a key and a prefix can meet different names; the nullptr stands for Null.
const char* const kNames[] = {"a", "A", "ab", "Abc", "ABC", "b", "bc", "c", "cab", "d", "Äb", "äbc", nullptr};

class IndexModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs.Fields().Append("Id", adInteger, 0, adFldUpdatable);
        rs.Fields().Append("Name", adBSTR, 0, adFldUpdatable);
        rs.Open();
    }

    Variant randomName()
    {
        const char* name = kNames[std::uniform_int_distribution<size_t>(0, std::size(kNames) - 1)(random)];
        return name ? Variant(QString::fromUtf8(name)) : Variant::null();
    }

    // The names of the rows in their order, lower case; none for Null.
    std::vector<std::optional<QString>> walk()
    {
        // The walk leaves the recordset at its end, so the searches that follow each set their
        // starting row first.
        std::vector<std::optional<QString>> names;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
            const Variant v = rs.Fields("Name").Value();
            names.push_back(v.isNull() ? std::nullopt : std::optional<QString>(v.toString().toLower()));
        }
        return names;
    }

    // The position a search from `from` finds by the walk; 0 for none.
    static int expected(const std::vector<std::optional<QString>>& names, const QString& key, bool prefix,
                        int from, bool forward)
    {
        // The row at `from` counts too. With the names b, ab, a and the key a, a search from 2
        // going forward gives 3, and as a prefix search it gives 2.
        for (int at = from; at >= 1 && at <= int(names.size()); at += forward ? 1 : -1) {
            const auto& name = names[size_t(at - 1)];
            if (name && (prefix ? name->startsWith(key) : *name == key))
                return at;
        }
        return 0;
    }

    // A search that finds nothing leaves the recordset past one of its ends; that reads as 0 here,
    // as a miss does in expected.
    int found() const { return rs.isEOF() || rs.isBOF() ? 0 : rs.AbsolutePosition(); }

    Recordset rs;
    // The fixed seed repeats the same edits in each run, so a step that failed can be met again.
    std::mt19937 random{20261215};
    const RowKeys keys{lowerName, {1}};
};

TEST_F(IndexModel, SearchesAgreeWithAWalkThroughEdits)
{
    const std::vector<QString> sought{"a", "ab", "abc", "b", "c", "cab", "d", "x", "äb"};
    int nextId = 1;
    for (int step = 0; step < 900; ++step) {
        const int rows = rs.RecordCount();
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        // Of ten equal draws four add a row, four set a name, one deletes and one lets the indexes
        // go. Below five rows a step adds whatever was drawn, so the branches that pick a row have
        // at least five to pick from.
        if (rows < 5 || action < 4) {
            rs.AddNew();
            rs.Fields("Id").setValue(nextId++);
            rs.Fields("Name").setValue(randomName());
            rs.Update();
        } else if (action < 8) {
            rs.setAbsolutePosition(std::uniform_int_distribution<int>(1, rows)(random));
            rs.Fields("Name").setValue(randomName());
            rs.Update();
        } else if (action < 9) {
            rs.setAbsolutePosition(std::uniform_int_distribution<int>(1, rows)(random));
            rs.Delete();
        } else {
            // The watch is taken while the indexes stand and must report a change once they go,
            // though no row was touched.
            const KeyWatch watch = rs.WatchKey(keys, QStringLiteral("a"));
            rs.ReleaseIndexes();
            EXPECT_TRUE(watch.changed());
        }
        // The comparison runs at 60 of the 900 steps, so the indexes go through 15 steps between
        // one check and the next.
        if (step % 15 != 0)
            continue;
        const auto names = walk();
        const int count = int(names.size());
        for (const QString& key : sought) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", key " << key.toStdString());
            int held = 0;
            for (const auto& name : names)
                held += name && *name == key;
            EXPECT_EQ(rs.MatchCount(Criterion{1, Variant(key)}), held);
            // Neither a position nor the 0 of a miss, so a call that leaves it unset fails the
            // check below.
            int first = -1;
            EXPECT_EQ(rs.MatchCount(Criterion{1, Variant(key)}, first), held);
            EXPECT_EQ(first, expected(names, key, false, 1, true));
            EXPECT_EQ(rs.KeyCount(keys, key), held);
            for (const int from : {1, count / 3 + 1, count / 2 + 1, count}) {
                for (const bool forward : {true, false}) {
                    const int direction = forward ? adSearchForward : adSearchBackward;
                    for (const bool prefix : {false, true}) {
                        rs.setAbsolutePosition(from);
                        rs.Find(Criterion{1, Variant(key), prefix}, 0, direction);
                        EXPECT_EQ(found(), expected(names, key, prefix, from, forward))
                            << "from " << from << (forward ? " forward" : " back") << (prefix ? " prefix" : "");
                    }
                    rs.setAbsolutePosition(from);
                    rs.FindKey(keys, key, 0, direction);
                    EXPECT_EQ(found(), expected(names, key, false, from, forward))
                        << "key from " << from << (forward ? " forward" : " back");
                }
            }
        }
    }
}

} // namespace
