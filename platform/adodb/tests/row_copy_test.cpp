// Whole rows copied between tables of the same field types: the target reads
// what the source held, whatever values each table holds most often, and an
// edit after the copy is what its commit keeps.

#include "platform/adodb/tests/raised.h"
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


// Whether a source's fields are of the target's types, whatever their names
// and however they were made: a field of another type converts its value, as
// writing it would, and a value it cannot take is refused.
TEST_F(RowCopyTest, OnlyFieldsOfTheSameTypesCopyAsTheyAre)
{
    struct Case {
        const char* what;
        const char* names[5];
        int flagType;     // of the source's third field
        bool byAppendAll; // its fields appended from another table's
        Variant flag;     // written to it
        int error;        // of the copy, 0 for none
    } cases[] = {
        {"other names", {"A", "B", "C", "D", "E"}, adBoolean, false, Variant(true), 0},
        {"made from another table", {"A", "B", "C", "D", "E"}, adBoolean, true, Variant(true), 0},
        {"the same names, a text for the flag", {"Id", "Name", "Flag", "When", "Big"}, adBSTR, false,
         Variant(QStringLiteral("True")), 0},
        {"a text the flag cannot take", {"Id", "Name", "Flag", "When", "Big"}, adBSTR, true,
         Variant(QStringLiteral("maybe")), err::WrongType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int types[5] = {adInteger, adBSTR, c.flagType, adDate, adBigInt};
        Recordset made;
        for (int f = 0; f < 5; ++f)
            made.Fields().Append(c.names[f], types[f], 0, adFldUpdatable);
        Recordset source;
        if (c.byAppendAll)
            source.Fields().AppendAll(made.Fields());
        else
            for (int f = 0; f < 5; ++f)
                source.Fields().Append(c.names[f], types[f], 0, adFldUpdatable);
        source.Open();
        source.AddNew();
        source.Fields(0).setValue(int32_t(5));
        source.Fields(1).setValue("copied");
        source.Fields(2).setValue(c.flag);
        source.Update();
        target.AddNew();
        if (c.error != 0) {
            EXPECT_EQ(errorOf([&] { target.copyValuesFrom(source, 5); }), c.error);
            target.CancelUpdate();
            continue;
        }
        target.copyValuesFrom(source, 5);
        target.Update();
        EXPECT_EQ(target.Fields("Id").Value().toInt32(), 5);
        EXPECT_EQ(target.Fields("Name").Value().toString(), "copied");
        EXPECT_EQ(target.Fields("Flag").Value().type(), VarType::Boolean);
        EXPECT_TRUE(target.Fields("Flag").Value().toBool());
    }
}

// A row of many fields, most of them texts of its own: some read a value its
// table holds most, some one text written to fields far apart, some texts of
// one length and last letter that differ before it. Each field reads what
// was written after the commit, and after a copy into a table whose rows
// hold other values most (some of them the source's), in groups of fields
// that read such values and groups that read none.
TEST(WideRowCopyTest, EachFieldReadsWhatWasWritten)
{
    constexpr int kFields = 45;
    const auto typeOf = [](int f) { return f % 9 == 8 ? adInteger : adBSTR; };
    Recordset source;
    Recordset target;
    for (Recordset* table : {&source, &target}) {
        for (int f = 0; f < kFields; ++f)
            table->Fields().Append(QStringLiteral("F%1").arg(f), typeOf(f), 0, adFldUpdatable);
        table->Open();
    }
    const auto valueOf = [&](int f, const QString& text, int32_t base) {
        return typeOf(f) == adInteger ? Variant(int32_t(base + f)) : Variant(text + QString::number(f));
    };
    const auto usualOf = [&](int f) { return valueOf(f, QStringLiteral("usual "), 1000); };
    // Two rows each: the second row's values become the ones the table
    // holds most. The target holds the source's in its fields 16 to 23.
    std::vector<int> ordinals(kFields);
    for (int f = 0; f < kFields; ++f)
        ordinals[size_t(f)] = f;
    std::vector<Variant> usual;
    std::vector<Variant> other;
    for (int f = 0; f < kFields; ++f) {
        usual.push_back(usualOf(f));
        other.push_back(f >= 16 && f < 24 ? usualOf(f) : valueOf(f, QStringLiteral("other "), 2000));
    }
    for (int i = 0; i < 2; ++i) {
        source.AddNew();
        source.setValues(ordinals.data(), usual.data(), usual.size());
        source.Update();
        target.AddNew();
        target.setValues(ordinals.data(), other.data(), other.size());
        target.Update();
    }

    std::vector<Variant> row;
    for (int f = 0; f < kFields; ++f) {
        if (typeOf(f) == adInteger)
            row.push_back(f % 2 == 0 ? usualOf(f) : Variant(int32_t(f * 7)));
        else if (f < 8 || (f >= 16 && f < 24 && f % 3 == 0) || f == 40)
            row.push_back(usualOf(f));
        else if (f % 6 == 1)
            row.push_back(Variant(QStringLiteral("written far apart")));
        else if (f % 10 == 3)
            row.push_back(f % 20 == 3 ? Variant::null() : Variant(QStringLiteral("")));
        else
            row.push_back(Variant(QStringLiteral("text %1 z").arg(f, 2, 10, QLatin1Char('0')))); // one length, one end
    }
    std::vector<Variant> written = row;
    source.AddNew();
    source.takeValues(ordinals.data(), written.data(), written.size());
    source.Update();
    target.AddNew();
    target.copyValuesFrom(source, size_t(kFields));
    target.Update();
    for (Recordset* table : {&source, &target}) {
        SCOPED_TRACE(table == &source ? "source" : "target");
        for (int f = 0; f < kFields; ++f) {
            SCOPED_TRACE(f);
            const Variant value = table->Fields(f).Value();
            ASSERT_EQ(value.type(), row[size_t(f)].type());
            if (!value.isNull()) {
                EXPECT_TRUE(value == row[size_t(f)]);
            }
        }
    }
}

} // namespace
} // namespace adodb::test
