#include "platform/adodb/tests/raised.h"
#include "platform/adodb/tests/recordset_fixture.h"
#include "platform/adodb/tests/same_value.h"

#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace adodb;
using vb::Variant;
using vb::VarType;

namespace {

using adodb::test::errorOf;
using adodb::test::RecordsetTest;

// The changes a table tells its listener of, in order.
struct Recorder : RecordsetListener {
    std::vector<QString> events;
    void rowChanged(int p) override { events.push_back(QStringLiteral("changed %1").arg(p)); }
    void rowAdded(int p) override { events.push_back(QStringLiteral("added %1").arg(p)); }
    void rowDeleted(int p) override { events.push_back(QStringLiteral("deleted %1").arg(p)); }
    void reset() override { events.push_back(QStringLiteral("reset")); }
};

TEST_F(RecordsetTest, FieldsByNameAndOrdinal)
{
    EXPECT_EQ(rs.Fields().Count(), 5);
    EXPECT_EQ(rs.Fields("flag").ordinal(), 2);
    EXPECT_EQ(rs.Fields("FLAG").Name(), "Flag");
    EXPECT_EQ(rs.Fields(3).Name(), "When");
    EXPECT_EQ(rs.Fields(3).Type(), adDate);
    EXPECT_EQ(rs.Fields(1).Attributes(), adFldUpdatable);

    struct Case {
        const char* name;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"unknown name", [&] { rs.Fields("Nope"); }, err::ItemNotFound},
        {"ordinal past the end", [&] { rs.Fields(5); }, err::ItemNotFound},
        {"negative ordinal", [&] { rs.Fields(-1); }, err::ItemNotFound},
        {"append while open", [&] { rs.Fields().Append("X", adBSTR); }, err::ObjectOpen},
        {"second open", [&] { rs.Open(); }, err::ObjectOpen},
        {"value without a row", [&] { rs.Fields("Id").Value(); }, err::NoCurrentRecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call), c.error);
    }
    EXPECT_EQ(rs.Fields().Count(), 5);

    Recordset closed;
    closed.Fields().Append("A", adBSTR);
    EXPECT_EQ(errorOf([&] { closed.Fields().Append("a", adDate); }), err::AlreadyInCollection);
    EXPECT_EQ(errorOf([&] { closed.Fields().Append("B", 99); }), err::InvalidArgument);
    EXPECT_EQ(closed.Fields().Count(), 1);
    EXPECT_EQ(errorOf([&] { closed.RecordCount(); }), err::ObjectClosed);
}

// Ordinals resolved for a layout id serve every record set with that id: the
// id follows the field names and their order, not the record set.
TEST(RecordsetLayoutTest, SameNamesInTheSameOrderShareALayout)
{
    const auto layout = [](std::initializer_list<const char*> names) {
        Recordset rs;
        for (const char* name : names)
            rs.Fields().Append(name, adBSTR);
        return rs.Fields().layoutId();
    };
    EXPECT_EQ(layout({"A", "B"}), layout({"A", "B"}));
    EXPECT_EQ(layout({}), layout({}));
    EXPECT_NE(layout({"A", "B"}), layout({"B", "A"}));
    EXPECT_NE(layout({"A", "B"}), layout({"A"}));
    EXPECT_NE(layout({"A"}), layout({}));
    EXPECT_NE(layout({"A", "B"}), layout({"A", "B", "C"}));
    EXPECT_NE(layout({"AB"}), layout({"A", "B"}));

    // Appending changes the id of the record set itself.
    Recordset rs;
    rs.Fields().Append("A", adBSTR);
    const uint64_t before = rs.Fields().layoutId();
    rs.Fields().Append("B", adBSTR);
    EXPECT_NE(rs.Fields().layoutId(), before);
    EXPECT_EQ(rs.Fields().layoutId(), layout({"A", "B"}));
}

// A table can take another's whole field list in one step: the same
// fields, names and layout as appending them one by one, its own from then on.
TEST(RecordsetLayoutTest, AppendAllCopiesTheFieldsAsAppendWould)
{
    Recordset source;
    source.Fields().Append("Id", adInteger);
    source.Fields().Append("Name", adBSTR, 40, adFldUpdatable);
    Recordset copy;
    copy.Fields().AppendAll(source.Fields());
    ASSERT_EQ(copy.Fields().Count(), 2);
    EXPECT_EQ(copy.Fields().layoutId(), source.Fields().layoutId());
    EXPECT_EQ(copy.Fields()("name").Name(), "Name");
    EXPECT_EQ(copy.Fields()(1).Type(), adBSTR);
    EXPECT_EQ(copy.Fields()(1).DefinedSize(), 40);
    EXPECT_EQ(copy.Fields()(1).Attributes(), adFldUpdatable);
    // Appending to the copy leaves the source as it was.
    copy.Fields().Append("Extra", adBSTR);
    EXPECT_EQ(copy.Fields().indexOf("extra"), 2);
    EXPECT_EQ(source.Fields().indexOf("extra"), -1);
    EXPECT_EQ(source.Fields().Count(), 2);
    // Opened, the copy holds rows of its own fields.
    copy.Open();
    copy.AddNew();
    copy.Fields("Name").setValue(Variant(QStringLiteral("x")));
    copy.Update();
    EXPECT_EQ(copy.Fields("Name").Value().toString(), "x");

    // Only into a closed table without fields.
    EXPECT_EQ(errorOf([&] { copy.Fields().AppendAll(source.Fields()); }), err::ObjectOpen);
    Recordset withFields;
    withFields.Fields().Append("Own", adBSTR);
    EXPECT_EQ(errorOf([&] { withFields.Fields().AppendAll(source.Fields()); }), err::AlreadyInCollection);
    EXPECT_EQ(withFields.Fields().Count(), 1);
}

TEST_F(RecordsetTest, AssignmentConvertsToTheFieldType)
{
    struct Case {
        const char* name;
        const char* field;
        Variant value;
        VarType type;
        QString text; // the stored value as text; ignored for Null
        int error;
    } cases[] = {
        {"0 into text", "Name", Variant(0), VarType::String, "0", 0},
        {"1.5 into text", "Name", Variant(1.5), VarType::String, "1.5", 0},
        {"True into text", "Name", Variant(true), VarType::String, "True", 0},
        {"text into integer", "Id", Variant("12"), VarType::Long, "12", 0},
        {"half rounds to even", "Id", Variant(2.5), VarType::Long, "2", 0},
        {"empty text into integer", "Id", Variant(""), VarType::Null, {}, 0},
        {"empty text into 64-bit", "Big", Variant(""), VarType::Null, {}, 0},
        {"Empty into text", "Name", Variant(), VarType::Null, {}, 0},
        {"word into integer", "Id", Variant("abc"), VarType::Null, {}, err::WrongType},
        {"0 into date", "When", Variant(0), VarType::Date, {}, 0},
        {"1 into boolean", "Flag", Variant(1), VarType::Boolean, "True", 0},
        {"'0' into boolean", "Flag", Variant("0"), VarType::Boolean, "False", 0},
        {"'False' into boolean", "Flag", Variant("False"), VarType::Boolean, "False", 0},
        {"mask into 64-bit", "Big", Variant(int16_t(127)), VarType::LongLong, "127", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rs.AddNew();
        EXPECT_EQ(errorOf([&] { rs.Fields(c.field).setValue(c.value); }), c.error);
        if (c.error == 0) {
            const Variant v = rs.Fields(c.field).Value();
            EXPECT_EQ(v.type(), c.type);
            if (!v.isNull() && !c.text.isNull()) {
                EXPECT_EQ(v.toString(), c.text);
            }
        }
        rs.Update();
    }
    rs.AddNew();
    rs.Fields("When").setValue(0);
    EXPECT_EQ(rs.Fields("When").Value().toDate(), 0.0);
}

TEST_F(RecordsetTest, EditingProtocol)
{
    add(1, "a");
    add(2, "b");

    // A row being added is counted at once, stands last and holds Null.
    rs.AddNew();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(rs.EditMode(), adEditAdd);
    EXPECT_TRUE(rs.Fields("Name").Value().isNull());
    rs.Fields("Name").setValue("new");
    EXPECT_TRUE(rs.Fields("Name").UnderlyingValue().isNull());
    rs.CancelUpdate(); // the new row goes, the table returns to row 2
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(id(), 2);

    // A pending edit: Value shows it, UnderlyingValue the committed value.
    rs.MoveFirst();
    rs.Fields("Name").setValue("edited");
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "edited");
    EXPECT_EQ(rs.Fields("Name").UnderlyingValue().toString(), "a");
    rs.CancelUpdate();
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "a");

    struct Commit {
        const char* name;
        std::function<void()> step;
    } commits[] = {
        {"Update", [&] { rs.Update(); }},
        {"UpdateBatch", [&] { rs.UpdateBatch(); }},
        {"a move", [&] { rs.MoveNext(); }},
        {"AbsolutePosition", [&] { rs.setAbsolutePosition(2); }},
        {"the next AddNew", [&] {
             rs.AddNew();
             rs.CancelUpdate();
         }},
    };
    int n = 0;
    for (const auto& c : commits) {
        SCOPED_TRACE(c.name);
        rs.MoveFirst();
        const QString text = QStringLiteral("v%1").arg(++n);
        rs.Fields("Name").setValue(text);
        c.step();
        rs.MoveFirst();
        EXPECT_EQ(rs.EditMode(), adEditNone);
        EXPECT_EQ(rs.Fields("Name").UnderlyingValue().toString(), text);
    }

    // An uncommitted AddNew is committed by the move of the next AddNew.
    rs.AddNew();
    rs.Fields("Id").setValue(7);
    rs.AddNew();
    rs.Fields("Id").setValue(8);
    rs.UpdateBatch();
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 7, 8}));
}

TEST_F(RecordsetTest, Navigation)
{
    // An empty table is at BOF and EOF at once.
    EXPECT_TRUE(rs.isBOF());
    EXPECT_TRUE(rs.isEOF());
    rs.MoveFirst();
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), err::NoCurrentRecord);

    addFive();
    struct Case {
        const char* name;
        std::function<void()> step;
        int position; // expected AbsolutePosition
        int error;
    } cases[] = {
        {"first", [&] { rs.MoveFirst(); }, 1, 0},
        {"previous from first", [&] { rs.MovePrevious(); }, adPosBOF, 0},
        {"previous at BOF", [&] { rs.MovePrevious(); }, adPosBOF, err::NoCurrentRecord},
        {"next from BOF", [&] { rs.MoveNext(); }, 1, 0},
        {"last", [&] { rs.MoveLast(); }, 5, 0},
        {"next from last", [&] { rs.MoveNext(); }, adPosEOF, 0},
        {"next at EOF", [&] { rs.MoveNext(); }, adPosEOF, err::NoCurrentRecord},
        {"previous from EOF", [&] { rs.MovePrevious(); }, 5, 0},
        {"set position 3", [&] { rs.setAbsolutePosition(3); }, 3, 0},
        {"set beyond the count", [&] { rs.setAbsolutePosition(9); }, adPosEOF, 0},
        {"set BOF", [&] { rs.setAbsolutePosition(adPosBOF); }, adPosBOF, 0},
        {"set 0", [&] { rs.setAbsolutePosition(0); }, adPosBOF, err::InvalidArgument},
        {"set EOF", [&] { rs.setAbsolutePosition(adPosEOF); }, adPosEOF, 0},
        {"bookmark at EOF", [&] { rs.Bookmark(); }, adPosEOF, err::NoCurrentRecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.step), c.error);
        EXPECT_EQ(rs.AbsolutePosition(), c.position);
        EXPECT_EQ(rs.isBOF(), c.position == adPosBOF);
        EXPECT_EQ(rs.isEOF(), c.position == adPosEOF);
    }

    rs.setAbsolutePosition(4);
    const BookmarkValue mark = rs.Bookmark();
    rs.MoveFirst();
    rs.setBookmark(mark);
    EXPECT_EQ(id(), 4);
    EXPECT_EQ(errorOf([&] { rs.setBookmark(999); }), err::InvalidArgument);
}

TEST_F(RecordsetTest, PositionsAfterDelete)
{
    struct Case {
        const char* name;
        int deleteAt;
        std::function<void()> then;
        int position;       // AbsolutePosition afterwards
        int idThere;        // id of the row there, 0 for none
        std::vector<int> rest;
    } cases[] = {
        {"next holds the old position", 3, [&] { rs.MoveNext(); }, 3, 4, {1, 2, 4, 5}},
        {"previous goes before it", 3, [&] { rs.MovePrevious(); }, 2, 2, {1, 2, 4, 5}},
        {"last row: next is EOF", 5, [&] { rs.MoveNext(); }, adPosEOF, 0, {1, 2, 3, 4}},
        {"first row: previous is BOF", 1, [&] { rs.MovePrevious(); }, adPosBOF, 0, {2, 3, 4, 5}},
        {"the remembered position", 2, [&] { rs.setAbsolutePosition(2); }, 2, 3, {1, 3, 4, 5}},
        {"deleted row is unknown", 4, [] {}, adPosUnknown, 0, {1, 2, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (rs.State() == adStateOpen)
            rs.Close();
        rs.Open();
        addFive();
        rs.setAbsolutePosition(c.deleteAt);
        rs.Delete();
        EXPECT_EQ(rs.RecordCount(), 4);
        EXPECT_EQ(errorOf([&] { rs.Fields("Id").Value(); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs.Delete(); }), err::NoCurrentRecord);
        c.then();
        EXPECT_EQ(rs.AbsolutePosition(), c.position);
        if (c.idThere) {
            EXPECT_EQ(id(), c.idThere);
        }
        EXPECT_EQ(ids(), c.rest);
    }

    // Bookmarks keep naming their rows across deletes of other rows.
    rs.setAbsolutePosition(4);
    const BookmarkValue mark = rs.Bookmark();
    rs.MoveFirst();
    rs.Delete();
    rs.setBookmark(mark);
    EXPECT_EQ(id(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 3);

    // The emptying walk of the program: first, delete, next until EOF.
    rs.MoveFirst();
    while (!rs.isEOF()) {
        rs.MoveFirst();
        rs.Delete();
        rs.MoveNext();
    }
    EXPECT_EQ(rs.RecordCount(), 0);
}

// However the row came to be deleted (committed, under an edit, while being
// added, indexed for Find), its values raise 3021 until a move, and the
// table holds the rest.
TEST_F(RecordsetTest, ReadsOfADeletedRowRaise)
{
    struct Setup {
        const char* name;
        std::function<void()> before;
        std::vector<int> rest; // ids left
    } setups[] = {
        {"committed row", [&] { rs.setAbsolutePosition(3); }, {1, 2, 4, 5}},
        {"under an edit",
         [&] {
             rs.setAbsolutePosition(3);
             rs.Fields("Name").setValue("x");
         },
         {1, 2, 4, 5}},
        {"being added",
         [&] {
             rs.AddNew();
             rs.Fields("Id").setValue(6);
         },
         {1, 2, 3, 4, 5}},
        {"added untouched", [&] { rs.AddNew(); }, {1, 2, 3, 4, 5}},
        {"indexed, being added",
         [&] {
             rs.Find("Name = 'c'");
             rs.AddNew();
             rs.Fields("Id").setValue(6);
             rs.Fields("Name").setValue("c");
         },
         {1, 2, 3, 4, 5}},
    };
    const std::function<void()> reads[] = {
        [&] { rs.Fields("Name").Value(); },
        [&] { rs.Fields("Name").UnderlyingValue(); },
        [&] { rs.Fields(1).peekValue(); },
        [&] { rs.GetRows(); },
        [&] { rs.Fields("Name").setValue("y"); },
    };
    for (const auto& s : setups) {
        SCOPED_TRACE(s.name);
        if (rs.State() == adStateOpen)
            rs.Close();
        rs.Open();
        addFive();
        s.before();
        rs.Delete();
        for (const auto& read : reads)
            EXPECT_EQ(errorOf(read), err::NoCurrentRecord);
        EXPECT_EQ(ids(), s.rest);
        // Find sees only the rows left.
        rs.MoveFirst();
        rs.Find("Name = 'c'");
        EXPECT_EQ(rs.isEOF() ? 0 : id(), s.rest.size() == 5 ? 3 : 0);
    }

    // A row being added and cancelled leaves the index as it was.
    rs.AddNew();
    rs.Fields("Name").setValue("c");
    rs.CancelUpdate();
    rs.MoveFirst();
    rs.Find("Name = 'c'");
    EXPECT_EQ(id(), 3);
    rs.Find("Name = 'c'", 1);
    EXPECT_TRUE(rs.isEOF());
}

// A row added after another was deleted starts without values, and the
// deleted row's bookmark stays gone.
TEST_F(RecordsetTest, ANewRowAfterADeleteStartsEmpty)
{
    add(1, "first", true);
    rs.MoveFirst();
    const auto deleted = rs.Bookmark();
    rs.Delete();
    rs.AddNew();
    for (int i = 0; i < rs.Fields().Count(); ++i)
        EXPECT_TRUE(rs.Fields(i).Value().isNull()) << i;
    rs.Fields("Name").setValue("second");
    rs.Update();
    EXPECT_NE(errorOf([&] { rs.setBookmark(deleted); }), 0);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "second");
    EXPECT_EQ(rs.RecordCount(), 1);
}

// Several values at once are written as one setValue after another: the
// same conversions, and a bad ordinal raises after the ones before it.
TEST_F(RecordsetTest, SetValuesWritesInOrder)
{
    const int ordinals[] = {0, 1, 3, 7, 2};
    const Variant values[] = {Variant(QStringLiteral("7")), Variant(12), Variant(QString()), Variant(1),
                              Variant(true)};
    EXPECT_EQ(errorOf([&] { rs.setValues(ordinals, values, 2); }), err::NoCurrentRecord);
    rs.AddNew();
    rs.setValues(ordinals, values, 3);
    EXPECT_EQ(rs.Fields("Id").Value().type(), VarType::Long);
    EXPECT_EQ(rs.Fields("Id").Value().toInt32(), 7);
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "12");
    EXPECT_TRUE(rs.Fields("When").Value().isNull());
    EXPECT_EQ(errorOf([&] { rs.setValues(ordinals + 2, values + 2, 3); }), err::ItemNotFound);
    EXPECT_TRUE(rs.Fields("Flag").Value().isNull());
    rs.Update();
    EXPECT_EQ(id(), 7);
}

// The values a run wrote before the one it could not take stay written, in
// a new row and in an edit of a committed one, through the commit.
TEST_F(RecordsetTest, ValuesBeforeARefusedOneStayWritten)
{
    add(1, "first");
    for (const bool newRow : {true, false}) {
        SCOPED_TRACE(newRow ? "new row" : "committed row");
        if (newRow)
            rs.AddNew();
        else
            rs.MoveFirst();
        const int ordinals[] = {0, 1, 2, 4, 9};
        const Variant values[] = {Variant(7), Variant(QStringLiteral("second")), Variant(true),
                                  Variant(int64_t(5)), Variant(1)};
        EXPECT_EQ(errorOf([&] { rs.setValues(ordinals, values, 5); }), err::ItemNotFound);
        const int refused[] = {3, 1, 2, 0};
        const Variant others[] = {Variant::null(), Variant(QStringLiteral("third")), Variant(false),
                                  Variant(QStringLiteral("not a number"))};
        EXPECT_EQ(errorOf([&] { rs.setValues(refused, others, 4); }), err::WrongType);
        for (const bool committed : {false, true}) {
            if (committed)
                rs.Update();
            EXPECT_EQ(rs.Fields("Id").Value().toInt32(), 7);
            EXPECT_EQ(rs.Fields("Name").Value().toString(), "third");
            EXPECT_FALSE(rs.Fields("Flag").Value().toBool());
            EXPECT_EQ(rs.Fields("Big").Value().toInt64(), 5);
        }
    }
}

// A new row from a preset holds what AddNew and setValues make of its
// values, the first time and every later one, in a table of another layout
// given the same preset too, with the listeners told as they would be; a
// value the table cannot take raises with the row added, as setValues does.
TEST_F(RecordsetTest, ANewRowFromAPresetIsTheRowAddNewAndSetValuesMake)
{
    Recordset other;
    other.Fields().Append("Name", adBSTR);
    other.Fields().Append("Big", adBigInt);
    other.Fields().Append("When", adDate);
    other.Fields().Append("Id", adInteger);
    other.Fields().Append("Flag", adBoolean);
    other.Open();
    const char* names[] = {"Id", "Name", "Flag", "When", "Big"};
    const Variant values[] = {Variant(QStringLiteral("7")), Variant(12), Variant(QString()),
                              Variant::fromDate(45000.5), Variant(true)};
    const auto rowOf = [&](Recordset& table) {
        std::vector<Variant> row;
        for (const char* name : names)
            row.push_back(table.Fields(QLatin1StringView(name)).Value());
        return row;
    };
    const auto same = [](const std::vector<Variant>& a, const std::vector<Variant>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].type() != b[i].type() || (!a[i].isNull() && !(a[i] == b[i])) ||
                a[i].stringValue().isNull() != b[i].stringValue().isNull())
                return false;
        return true;
    };
    // Every field, some of them, and a date into the text field.
    const std::vector<int> presets[] = {{0, 1, 2, 3, 4}, {1, 3, 0}, {3, 1}};
    for (const auto& preset : presets) {
        for (Recordset* table : {&rs, &other}) {
            std::vector<int> ordinals;
            for (const int f : preset)
                ordinals.push_back(table->Fields().indexOf(QLatin1StringView(names[f])));
            std::vector<Variant> given;
            for (const int f : preset)
                given.push_back(values[f]);
            Recorder byPreset;
            Recorder byHand;
            for (int round = 0; round < 3; ++round) {
                table->addListener(&byHand);
                table->AddNew();
                table->setValues(ordinals.data(), given.data(), given.size());
                table->removeListener(&byHand);
                const auto expected = rowOf(*table);
                table->Update();
                table->addListener(&byPreset);
                table->AddNewPreset(&preset, ordinals.data(), given.data(), given.size());
                table->removeListener(&byPreset);
                EXPECT_TRUE(same(rowOf(*table), expected)) << round;
                table->Update();
                EXPECT_TRUE(same(rowOf(*table), expected)) << round;
            }
            for (QString& event : byHand.events)
                event = event.section(QLatin1Char(' '), 0, 0);
            for (QString& event : byPreset.events)
                event = event.section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(byPreset.events, byHand.events);
        }
    }
    // A table given more fields starts its rows from the preset anew.
    other.Close();
    other.Fields().Append("Extra", adBSTR);
    other.Open();
    const int ordinals[] = {0, 3};
    other.AddNewPreset(&presets[0], ordinals, values, 2);
    other.Update();
    EXPECT_EQ(other.Fields("Id").Value().toInt32(), 12);
    EXPECT_EQ(other.Fields("Name").Value().toString(), "7");
    EXPECT_TRUE(other.Fields("Extra").Value().isNull());
    const int missing[] = {0, -1};
    const int before = rs.RecordCount();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(errorOf([&] { rs.AddNewPreset(&missing, missing, values, 2); }), err::ItemNotFound);
        EXPECT_EQ(rs.EditMode(), adEditAdd);
        EXPECT_EQ(rs.Fields("Id").Value().toInt32(), 7);
        rs.CancelUpdate();
    }
    EXPECT_EQ(rs.RecordCount(), before);
}

// A row copied from another table is written as setValues writes the
// source's values: converted where the field types differ, the pending edit
// of the source committed first, and a missing field raising after the
// fields both tables have.
TEST_F(RecordsetTest, CopyValuesFromAnotherTable)
{
    Recordset other;
    other.Fields().Append("Id", adBSTR, 0, adFldUpdatable); // text where rs has a number
    other.Fields().Append("Name", adBSTR, 0, adFldUpdatable);
    other.Fields().Append("Flag", adBoolean, 0, adFldUpdatable);
    other.Open();
    other.AddNew();
    other.Fields("Id").setValue("41");
    other.Fields("Name").setValue("copied");
    other.Fields("Flag").setValue(true);

    EXPECT_EQ(errorOf([&] { rs.copyValuesFrom(other, 3); }), err::NoCurrentRecord);
    rs.AddNew();
    rs.copyValuesFrom(other, 3);
    EXPECT_EQ(other.EditMode(), adEditNone);
    EXPECT_EQ(rs.Fields("Id").Value().type(), VarType::Long);
    EXPECT_EQ(rs.Fields("Id").Value().toInt32(), 41);
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "copied");
    EXPECT_TRUE(rs.Fields("Flag").Value().toBool());
    rs.Update();

    // Four fields asked of a source with three: the three are written.
    rs.AddNew();
    other.Fields("Name").setValue("second");
    EXPECT_EQ(errorOf([&] { rs.copyValuesFrom(other, 4); }), err::ItemNotFound);
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "second");
    rs.Update();

    // A value the target's type cannot hold raises as setValue does.
    other.Fields("Id").setValue("not a number");
    rs.AddNew();
    EXPECT_EQ(errorOf([&] { rs.copyValuesFrom(other, 1); }), err::WrongType);
    rs.CancelUpdate();

    // A later field of another type converts too, or refuses, as the first.
    Recordset third;
    third.Fields().Append("Id", adInteger, 0, adFldUpdatable);
    third.Fields().Append("Name", adBSTR, 0, adFldUpdatable);
    third.Fields().Append("Flag", adBSTR, 0, adFldUpdatable); // text where rs has a flag
    third.Open();
    third.AddNew();
    third.Fields("Id").setValue(int32_t(42));
    third.Fields("Flag").setValue("True");
    rs.AddNew();
    rs.copyValuesFrom(third, 3);
    EXPECT_EQ(rs.Fields("Flag").Value().type(), VarType::Boolean);
    EXPECT_TRUE(rs.Fields("Name").Value().isNull());
    rs.CancelUpdate();
    third.Fields("Flag").setValue("maybe");
    rs.AddNew();
    EXPECT_EQ(errorOf([&] { rs.copyValuesFrom(third, 3); }), err::WrongType);
    rs.CancelUpdate();

    // Copying a table's row onto itself changes nothing.
    rs.MoveFirst();
    rs.copyValuesFrom(rs, 5);
    EXPECT_EQ(rs.Fields("Name").Value().toString(), "copied");
    EXPECT_EQ(id(), 41);

    // Listeners hear of the row once, when every value copied stands in it
    // (a bound grid repaints a row once, not once per field).
    struct Counter : RecordsetListener {
        Recordset* rs = nullptr;
        int changed = 0;
        QString nameSeen;
        void rowChanged(int) override
        {
            ++changed;
            nameSeen = rs->Fields("Name").Value().toString();
        }
        void rowAdded(int) override {}
        void rowDeleted(int) override {}
        void reset() override {}
    } counter;
    counter.rs = &rs;
    other.Fields("Id").setValue("5");
    other.Fields("Name").setValue("third");
    rs.addListener(&counter);
    rs.copyValuesFrom(other, 3);
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(counter.nameSeen, "third");
    // So does setValues; a run cut short by a refused value still tells of
    // the values written before it.
    const int ordinals[] = {1, 0};
    const vb::Variant values[] = {vb::Variant(QString("fourth")), vb::Variant(QString("not a number"))};
    EXPECT_EQ(errorOf([&] { rs.setValues(ordinals, values, 2); }), err::WrongType);
    EXPECT_EQ(counter.changed, 2);
    EXPECT_EQ(counter.nameSeen, "fourth");
    rs.removeListener(&counter);
    rs.CancelUpdate();
}

TEST_F(RecordsetTest, NullIsNoValue)
{
    rs.AddNew();
    rs.Update();
    for (int f = 0; f < rs.Fields().Count(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(rs.Fields(f).Value().isNull());
    }
    const Variant null = rs.Fields("Id").Value();
    struct Case {
        const char* name;
        Variant other;
    } cases[] = {{"Null", Variant::null()}, {"empty text", Variant("")}, {"zero", Variant(0)},
                 {"Empty", Variant()}, {"False", Variant(false)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(null == c.other);
        EXPECT_FALSE(null != c.other);
    }
    EXPECT_EQ(errorOf([&] { null.toString(); }), vb::InvalidUseOfNull);
    EXPECT_EQ(errorOf([&] { null.toInt32(); }), vb::InvalidUseOfNull);

    // Equality of values as the variant compares them.
    EXPECT_FALSE(Variant(0) == Variant(""));
    EXPECT_FALSE(Variant(0) == Variant("x"));
    EXPECT_TRUE(Variant(5) == Variant("5"));
    EXPECT_TRUE(Variant(true) == Variant(int16_t(-1)));
    EXPECT_TRUE(Variant() == Variant(""));
    EXPECT_FALSE(Variant("a") == Variant("A"));
}

TEST_F(RecordsetTest, GetRowsReadsFieldByRowAndMovesOn)
{
    EXPECT_EQ(errorOf([&] { rs.GetRows(1); }), err::NoCurrentRecord);
    addFive();
    rs.setAbsolutePosition(2);
    auto one = rs.GetRows(1);
    ASSERT_EQ(one.size(), 5u);
    ASSERT_EQ(one[0].size(), 1u);
    EXPECT_EQ(one[0][0].toInt32(), 2);
    EXPECT_EQ(one[1][0].toString(), "b");
    EXPECT_EQ(rs.AbsolutePosition(), 3);

    // A view reads any row without moving the table; a pending edit shows.
    rs.Fields("Name").setValue("pending");
    EXPECT_EQ(rs.valueAt(5, 1).toString(), "e");
    EXPECT_EQ(rs.valueAt(3, 1).toString(), "pending");
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(errorOf([&] { rs.valueAt(6, 1); }), err::NoCurrentRecord);
    rs.CancelUpdate();

    auto rest = rs.GetRows();
    ASSERT_EQ(rest[0].size(), 3u);
    EXPECT_EQ(rest[0][2].toInt32(), 5);
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(errorOf([&] { rs.GetRows(1); }), err::NoCurrentRecord);

    // The current row's values alone, copied into a table made alike: its
    // pending edit committed, the table standing where it was.
    Recordset alike;
    for (int i = 0; i < rs.Fields().Count(); ++i)
        alike.Fields().Append(rs.Fields(i).Name(), rs.Fields(i).Type(), 0, adFldUpdatable);
    alike.Open();
    alike.AddNew();
    EXPECT_EQ(errorOf([&] { alike.copyValuesFrom(rs, 5); }), err::NoCurrentRecord);
    rs.setAbsolutePosition(4);
    rs.Fields("Name").setValue("kept");
    alike.copyValuesFrom(rs, 5);
    alike.Update();
    EXPECT_EQ(alike.Fields("Id").Value().toInt32(), 4);
    EXPECT_EQ(alike.Fields("Name").Value().toString(), "kept");
    EXPECT_EQ(rs.AbsolutePosition(), 4);
    EXPECT_EQ(rs.EditMode(), adEditNone);
    EXPECT_EQ(rs.Fields("Name").UnderlyingValue().toString(), "kept");
}

TEST_F(RecordsetTest, ListenersFollowChanges)
{
    Recorder recorder;
    add(1, "a");
    rs.addListener(&recorder);
    rs.AddNew();
    rs.Fields("Id").setValue(2);
    rs.CancelUpdate();
    rs.MoveFirst();
    rs.Fields("Name").setValue("x");
    rs.CancelUpdate();
    rs.Delete();
    rs.setSort("Id");
    rs.Close();
    rs.removeListener(&recorder);
    rs.Open();
    EXPECT_EQ(recorder.events, (std::vector<QString>{"added 2", "changed 2", "deleted 2", "changed 1",
                                                     "changed 1", "deleted 1", "reset", "reset"}));
}

// Random edits, deletes, moves, finds and bookmarks against a plain list of
// the rows: positions, Find, bookmarks and compaction of deleted rows must
// agree with it.
TEST_F(RecordsetTest, AgreesWithAPlainListUnderRandomOperations)
{
    std::vector<std::pair<int, QString>> model; // id, name in table order
    std::map<int, BookmarkValue> marks;         // by id, every row ever added
    int current = 0;                            // 1-based position in the model, 0 BOF, size+1 EOF
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int nextId = 1;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t op = next(11);
        const int size = int(model.size());
        if (op < 4 || size == 0) {
            const QString name = QStringLiteral("n%1").arg(next(50));
            add(nextId, name);
            marks[nextId] = rs.Bookmark();
            model.emplace_back(nextId++, name);
            current = int(model.size());
        } else if (op < 7 && current >= 1 && current <= size) {
            rs.Delete();
            model.erase(model.begin() + (current - 1));
            rs.setAbsolutePosition(current); // the remembered position holds the next row
        } else if (op == 10) {
            // A live row's bookmark leads to it; a deleted row's leads nowhere.
            const int wanted = 1 + int(next(uint32_t(nextId - 1)));
            const auto live =
                std::find_if(model.begin(), model.end(), [&](const auto& row) { return row.first == wanted; });
            if (live == model.end()) {
                ASSERT_NE(errorOf([&] { rs.setBookmark(marks[wanted]); }), 0) << "step " << step;
                rs.MoveFirst();
                current = 1;
            } else {
                rs.setBookmark(marks[wanted]);
                current = int(live - model.begin()) + 1;
            }
        } else if (op < 8) {
            const int target = 1 + int(next(uint32_t(size)));
            rs.setAbsolutePosition(target);
            current = target;
        } else {
            const QString name = QStringLiteral("n%1").arg(next(50));
            rs.MoveFirst();
            rs.Find(QStringLiteral("Name = '%1'").arg(name));
            current = size + 1;
            for (int i = 0; i < size; ++i) {
                if (model[size_t(i)].second == name) {
                    current = i + 1;
                    break;
                }
            }
        }
        ASSERT_EQ(rs.RecordCount(), int(model.size())) << "step " << step;
        if (current >= 1 && current <= int(model.size())) {
            ASSERT_EQ(rs.AbsolutePosition(), current) << "step " << step;
            ASSERT_EQ(id(), model[size_t(current - 1)].first) << "step " << step;
        } else {
            ASSERT_TRUE(rs.isEOF()) << "step " << step;
            current = int(model.size()) + 1;
        }
    }
    std::vector<int> expected;
    for (const auto& row : model)
        expected.push_back(row.first);
    EXPECT_EQ(ids(), expected);
}

// Deleting every row at once leaves the table as the emptying walk (first,
// delete, next until EOF) does: rows of the order gone, others kept, a
// pending new row included, searches and bookmarks right afterwards.
TEST_F(RecordsetTest, DeleteAllEmptiesTheOrderAsTheWalkDoes)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        std::vector<int> left; // ids afterwards, without filter
    } cases[] = {
        {"plain", [] {}, {}},
        {"indexed for a search", [&] { rs.Find("Name = 'c'"); }, {}},
        {"a row being added", [&] { rs.AddNew(); rs.Fields("Id").setValue(6); }, {}},
        {"under a filter", [&] { rs.setFilter("Flag = True"); }, {1, 3, 5}},
        {"standing on the last row", [&] { rs.MoveLast(); }, {}},
    };
    for (bool walk : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (walk ? " (walk)" : " (at once)"));
            if (rs.State() == adStateOpen)
                rs.Close();
            rs.Open();
            addFive();
            rs.MoveFirst();
            const BookmarkValue first = rs.Bookmark();
            c.before();
            if (walk) {
                rs.MoveFirst();
                while (!rs.isEOF()) {
                    rs.MoveFirst();
                    rs.Delete();
                    rs.MoveNext();
                }
            } else {
                rs.DeleteAll();
            }
            EXPECT_EQ(rs.RecordCount(), 0);
            EXPECT_TRUE(rs.isEOF());
            EXPECT_EQ(errorOf([&] { rs.Fields("Id").Value(); }), err::NoCurrentRecord);
            rs.setFilter("");
            EXPECT_EQ(ids(), c.left);
            if (c.left.empty()) {
                EXPECT_NE(errorOf([&] { rs.setBookmark(first); }), 0);
            }
            add(7, "z");
            rs.MoveFirst();
            rs.Find("Name = 'z'");
            ASSERT_FALSE(rs.isEOF());
            EXPECT_EQ(id(), 7);
        }
    }
}

} // namespace

// Each field of each row reads back what it was given, of its kind, also
// where other fields of the row or other rows hold the same value (a text
// copied into a second field, the same number, the value every row has),
// after edits that change one of them and deletes; in a table of more
// fields than a row keeps codes for too.
TEST(RecordsetValuesTest, EachFieldReadsWhatItWasGivenWhateverTheOthersHold)
{
    const QString same = QStringLiteral("same");
    const QString sameApart = QString(QStringLiteral("sam")) + u'e'; // equal, held apart
    const std::vector<std::pair<int, std::vector<Variant>>> kinds = {
        {adBSTR, {Variant(same), Variant(sameApart), Variant(QStringLiteral("samf")), Variant(QStringLiteral("fame")),
                  Variant(QString()), Variant(QStringLiteral("")), Variant::null(), Variant(QStringLiteral("x"))}},
        {adInteger, {Variant(0), Variant(1), Variant(2), Variant(-1), Variant::null()}},
        {adSmallInt, {Variant(int16_t(0)), Variant(int16_t(1)), Variant(int16_t(2)), Variant::null()}},
        {adDate, {Variant::fromDate(0), Variant::fromDate(-0.0), Variant::fromDate(1.5), Variant::fromDate(45000.25)}},
        {adBoolean, {Variant(true), Variant(false), Variant::null()}},
        {adBigInt, {Variant(int64_t(0)), Variant(int64_t(1)), Variant(int64_t(1) << 40)}},
        {adDouble, {Variant(0.0), Variant(1.0), Variant(2.5)}},
    };
    for (const int repeats : {2, 20}) {
        SCOPED_TRACE(repeats);
        Recordset rs;
        std::vector<size_t> kindOf;
        for (int r = 0; r < repeats; ++r)
            for (size_t k = 0; k < kinds.size(); ++k) {
                rs.Fields().Append(QStringLiteral("F%1").arg(kindOf.size()), kinds[k].first);
                kindOf.push_back(k);
            }
        rs.Open();
        uint32_t seed = 777;
        const auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        // Mostly the first value of a kind: the one most rows hold.
        const auto pick = [&](size_t field) {
            const auto& pool = kinds[kindOf[field]].second;
            return pool[next(3) == 0 ? next(uint32_t(pool.size())) : 0];
        };
        std::vector<std::vector<Variant>> model;
        std::vector<BookmarkValue> marks;
        for (int row = 0; row < 60; ++row) {
            rs.AddNew();
            std::vector<Variant> values;
            for (size_t f = 0; f < kindOf.size(); ++f) {
                rs.Fields(int(f)).setValue(pick(f));
                values.push_back(rs.Fields(int(f)).Value()); // as the field stores it
            }
            rs.Update();
            model.push_back(values);
            marks.push_back(rs.Bookmark());
        }
        for (int step = 0; step < 200; ++step) {
            const size_t row = next(uint32_t(model.size()));
            rs.setBookmark(marks[row]);
            if (next(10) == 0) {
                rs.Delete();
                model.erase(model.begin() + ptrdiff_t(row));
                marks.erase(marks.begin() + ptrdiff_t(row));
                continue;
            }
            for (int n = 1 + int(next(3)); n > 0; --n) {
                const size_t f = next(uint32_t(kindOf.size()));
                rs.Fields(int(f)).setValue(pick(f));
                model[row][f] = rs.Fields(int(f)).Value();
            }
            rs.Update();
        }
        for (size_t row = 0; row < model.size(); ++row) {
            rs.setBookmark(marks[row]);
            for (size_t f = 0; f < kindOf.size(); ++f)
                ASSERT_TRUE(test::sameValue(rs.Fields(int(f)).Value(), model[row][f])) << "row " << row << " field " << f;
        }
    }
}

// A row of many values of its own, some of them twice, more than a row keeps
// apart by a quick look: each field reads its own, in the table and in a copy.
TEST(RecordsetValuesTest, ARowOfManyValuesOfItsOwnReadsEachBack)
{
    constexpr int kFields = 120;
    constexpr int kApart = 60; // field f and f + kApart hold the same value
    const int types[] = {adInteger, adDouble, adBSTR};
    Recordset rs;
    Recordset copy;
    for (int f = 0; f < kFields; ++f) {
        rs.Fields().Append(QStringLiteral("F%1").arg(f), types[f % 3]);
        copy.Fields().Append(QStringLiteral("F%1").arg(f), types[f % 3]);
    }
    rs.Open();
    copy.Open();
    const auto valueOf = [&](int row, int f) {
        const int n = 2 + (f % kApart) * 7 + row * 1000;
        switch (types[f % 3]) {
        case adInteger: return Variant(int32_t(n));
        case adDouble: return Variant(n + 0.5);
        default: return Variant(QString(QStringLiteral("t")).repeated(1 + n % 13) + QString::number(n));
        }
    };
    const auto expectRow = [&](Recordset& table, int row, const char* where) {
        for (int f = 0; f < kFields; ++f)
            ASSERT_EQ(table.Fields(f).Value(), valueOf(row, f)) << where << " row " << row << " field " << f;
    };
    std::vector<int> ordinals(kFields);
    std::vector<Variant> values;
    for (int row = 0; row < 3; ++row) {
        values.clear();
        for (int f = 0; f < kFields; ++f) {
            ordinals[size_t(f)] = f;
            values.push_back(valueOf(row, f));
        }
        rs.AddNew();
        rs.setValues(ordinals.data(), values.data(), values.size());
        rs.Update();
        expectRow(rs, row, "kept");
        copy.AddNew();
        copy.copyValuesFrom(rs, kFields);
        copy.Update();
        expectRow(copy, row, "copied");
    }
    // An edit of a committed row keeps the fields it did not write.
    rs.MoveFirst();
    for (int f = 0; f < kFields; f += 7)
        rs.Fields(f).setValue(valueOf(5, f));
    rs.Update();
    for (int f = 0; f < kFields; ++f)
        ASSERT_EQ(rs.Fields(f).Value(), valueOf(f % 7 == 0 ? 5 : 0, f)) << "edited field " << f;
}
