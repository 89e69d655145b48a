// Whole rows copied between tables of the same field types: the target reads
// what the source held, whatever values each table holds most often, and an
// edit after the copy is what its commit keeps.

#include "platform/adodb/tests/recordset_fixture.h"

#include <functional>

namespace adodb::test {
namespace {

using vb::Variant;
using vb::VarType;

// Each field of the current rows of `a` and `b`: the same kind and value.
void expectSameRow(Recordset& a, Recordset& b)
{
    ASSERT_EQ(a.Fields().Count(), b.Fields().Count());
    for (int f = 0; f < a.Fields().Count(); ++f) {
        SCOPED_TRACE(f);
        const Variant x = a.Fields(f).Value();
        const Variant y = b.Fields(f).Value();
        ASSERT_EQ(x.type(), y.type());
        if (x.isText()) {
            EXPECT_EQ(x.stringValue().isNull(), y.stringValue().isNull());
        }
        if (!x.isNull()) {
            EXPECT_TRUE(x == y);
        }
    }
}

class RowCopyTest : public RecordsetTest {
protected:
    void SetUp() override
    {
        RecordsetTest::SetUp();
        for (int i = 0; i < rs.Fields().Count(); ++i)
            target.Fields().Append(rs.Fields(i).Name(), rs.Fields(i).Type(), 0, adFldUpdatable);
        target.Open();
        // The source's rows share a name and a date, the target's others,
        // so that each table reads some values from those it holds most.
        for (int i = 0; i < 4; ++i)
            addRow(rs, i, "shared", 45000.5, 7);
        for (int i = 0; i < 4; ++i)
            addRow(target, 100 + i, "other", 40000.25, 9);
    }

    static void addRow(Recordset& table, int id, const QString& name, double when, int64_t big)
    {
        table.AddNew();
        table.Fields("Id").setValue(id);
        table.Fields("Name").setValue(name);
        table.Fields("Flag").setValue(id % 2 == 0);
        table.Fields("When").setValue(Variant::fromDate(when));
        table.Fields("Big").setValue(big);
        table.Update();
    }

    Recordset target;
};

TEST_F(RowCopyTest, TargetReadsTheSourceRow)
{
    struct Case {
        const char* what;
        std::function<void(Recordset&)> source; // sets the source's current row
        bool intoNewRow;
    } cases[] = {
        {"usual values of the source", [](Recordset&) {}, true},
        {"the target's usual values",
         [](Recordset& s) {
             s.Fields("Name").setValue("other");
             s.Fields("When").setValue(Variant::fromDate(40000.25));
             s.Update();
         },
         true},
        {"one text in two fields, Null and the empty text",
         [](Recordset& s) {
             s.Fields("Id").setValue(Variant::null());
             s.Fields("Name").setValue("");
             s.Fields("Big").setValue(int64_t(123456789));
             s.Fields("When").setValue(Variant::null());
             s.Update();
         },
         true},
        {"onto a committed row", [](Recordset&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rs.MoveLast();
        c.source(rs);
        if (c.intoNewRow) {
            target.AddNew();
        } else {
            target.MoveFirst();
        }
        target.copyValuesFrom(rs, size_t(rs.Fields().Count()));
        expectSameRow(rs, target);
        target.Update();
        expectSameRow(rs, target);
        // Rows committed after it keep their own values.
        const BookmarkValue copied = target.Bookmark();
        addRow(target, 200, "after", 1.5, 3);
        EXPECT_EQ(target.Fields("Name").Value().toString(), "after");
        target.setBookmark(copied);
        expectSameRow(rs, target);
    }
}

TEST_F(RowCopyTest, EditAfterCopyIsKept)
{
    struct Case {
        const char* what;
        std::function<void(Recordset&)> edit;
        std::function<void(Recordset&)> check;
    } cases[] = {
        {"a field written",
         [](Recordset& t) { t.Fields("Name").setValue("edited"); },
         [](Recordset& t) { EXPECT_EQ(t.Fields("Name").Value().toString(), "edited"); }},
        {"several fields at once",
         [](Recordset& t) {
             const int ordinals[] = {0, 4};
             const Variant values[] = {Variant(int32_t(77)), Variant::null()};
             t.setValues(ordinals, values, 2);
         },
         [](Recordset& t) {
             EXPECT_EQ(t.Fields("Id").Value().toInt32(), 77);
             EXPECT_TRUE(t.Fields("Big").Value().isNull());
         }},
        {"a second copy from a table of another order",
         [](Recordset& t) {
             Recordset other;
             other.Fields().Append("Id", adInteger, 0, adFldUpdatable);
             other.Fields().Append("Name", adBSTR, 0, adFldUpdatable);
             other.Open();
             other.AddNew();
             other.Fields("Id").setValue(5);
             other.Fields("Name").setValue("partial");
             other.Update();
             t.copyValuesFrom(other, 2);
         },
         [](Recordset& t) {
             EXPECT_EQ(t.Fields("Id").Value().toInt32(), 5);
             EXPECT_EQ(t.Fields("Name").Value().toString(), "partial");
             EXPECT_EQ(t.Fields("Big").Value().toInt64(), 7);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rs.MoveFirst();
        target.AddNew();
        target.copyValuesFrom(rs, size_t(rs.Fields().Count()));
        c.edit(target);
        c.check(target);
        target.Update();
        c.check(target);
        EXPECT_EQ(target.Fields("Flag").Value().toBool(), true);
    }

    // A cancelled copy leaves the row it was made onto as it was.
    target.MoveFirst();
    target.copyValuesFrom(rs, size_t(rs.Fields().Count()));
    target.CancelUpdate();
    EXPECT_EQ(target.Fields("Name").Value().toString(), "other");
    EXPECT_EQ(target.Fields("Id").Value().toInt32(), 100);
}

} // namespace
} // namespace adodb::test
