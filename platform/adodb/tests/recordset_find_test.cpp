// The record set's searches: Find by criteria, by parts and by beginning,
// and filtering and sorting.

#include "platform/adodb/tests/raised.h"
#include "platform/adodb/tests/recordset_fixture.h"

#include "platform/errors/vberror.h"

#include <QLocale>

#include <memory>

using namespace adodb;
using vb::Variant;

namespace {

using adodb::test::errorOf;
using adodb::test::RecordsetTest;

TEST_F(RecordsetTest, Find)
{
    addFive();
    add(6, "O'Neil");
    add(7, "B", true);
    rs.AddNew();
    rs.Fields("Id").setValue(8); // Name stays Null
    rs.Update();

    struct Case {
        const char* name;
        QString criteria;
        int from; // position to stand on first (0 = BOF, 99 = EOF)
        int skip;
        int direction;
        int found; // id found, 0 = none
        int position; // where the table ends up when nothing is found
    } cases[] = {
        {"text ignores case", "Name = 'B'", 1, 0, adSearchForward, 2, 0},
        {"current row included", "Name = 'b'", 2, 0, adSearchForward, 2, 0},
        {"skip the current row", "Name = 'b'", 2, 1, adSearchForward, 7, 0},
        {"backward", "Name = 'b'", 8, 0, adSearchBackward, 7, 0},
        {"backward past the first", "Name = 'b'", 1, 0, adSearchBackward, 0, adPosBOF},
        {"nothing after", "Name = 'b'", 8, 0, adSearchForward, 0, adPosEOF},
        {"from BOF", "Name = 'a'", 0, 0, adSearchForward, 1, 0},
        {"from EOF", "Name = 'a'", 99, 0, adSearchForward, 0, adPosEOF},
        {"number against integer", "Id = 3", 1, 0, adSearchForward, 3, 0},
        {"number literal against text", "Name = 5", 1, 0, adSearchForward, 0, adPosEOF},
        {"boolean '0'", "Flag = '0'", 2, 0, adSearchForward, 3, 0},
        {"boolean True", "Flag = True", 3, 0, adSearchForward, 4, 0},
        {"apostrophe doubled", "Name = 'o''neil'", 1, 0, adSearchForward, 6, 0},
        {"bracketed name, no blanks", "[name]='E'", 1, 0, adSearchForward, 5, 0},
        {"Null never matches", "Name = ''", 1, 0, adSearchForward, 0, adPosEOF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rs.setAbsolutePosition(c.from == 0 ? adPosBOF : c.from == 99 ? adPosEOF : c.from);
        rs.Find(c.criteria, c.skip, c.direction);
        if (c.found) {
            ASSERT_FALSE(rs.isEOF());
            ASSERT_FALSE(rs.isBOF());
            EXPECT_EQ(id(), c.found);
        } else {
            EXPECT_EQ(rs.AbsolutePosition(), c.position);
        }
    }

    // A start bookmark.
    rs.setAbsolutePosition(7);
    const BookmarkValue seven = rs.Bookmark();
    rs.MoveFirst();
    rs.Find("Name = 'b'", 0, adSearchForward, seven);
    EXPECT_EQ(id(), 7);

    // The index follows writes, deletes and pending edits.
    rs.MoveFirst();
    rs.Fields("Name").setValue("zz"); // pending; Find commits it
    rs.setAbsolutePosition(2);
    rs.Find("Name = 'a'");
    EXPECT_TRUE(rs.isEOF());
    rs.MoveFirst();
    rs.Find("Name = 'ZZ'");
    EXPECT_EQ(id(), 1);
    rs.Delete();
    rs.MoveFirst();
    rs.Find("Name = 'zz'");
    EXPECT_TRUE(rs.isEOF());
    rs.AddNew();
    rs.Fields("Name").setValue("zz");
    rs.Fields("Id").setValue(9);
    rs.MoveFirst();
    rs.Find("Name = 'zz'");
    EXPECT_EQ(id(), 9);

    for (const char* bad : {"Nope = 'x'", "Name 'x'", "Name <> 'x'", "Id = 'abc'", "Name = 'open"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { rs.Find(bad); }), err::InvalidArgument);
    }
}

// A criterion given as its parts finds what its text finds.
TEST_F(RecordsetTest, FindByPartsAgreesWithTheText)
{
    addFive();
    add(6, "O'Neil");
    add(7, "B", true);
    struct Case {
        const char* field;
        Variant literal;
        const char* criteria;
        int from;
        int skip;
        int direction;
    } cases[] = {
        {"Name", Variant(QStringLiteral("b")), "Name = 'b'", 1, 0, adSearchForward},
        {"Name", Variant(QStringLiteral("b")), "Name = 'b'", 2, 1, adSearchForward},
        {"Name", Variant(QStringLiteral("B")), "Name = 'B'", 6, 0, adSearchBackward},
        {"Name", Variant(QStringLiteral("o'neil")), "Name = 'o''neil'", 1, 0, adSearchForward},
        {"Name", Variant(QStringLiteral("zz")), "Name = 'zz'", 1, 0, adSearchForward},
        {"Id", Variant(QStringLiteral("3")), "Id = '3'", 1, 0, adSearchForward},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria);
        rs.setAbsolutePosition(c.from);
        rs.Find(QString::fromLatin1(c.criteria), c.skip, c.direction);
        const int byText = rs.AbsolutePosition();
        rs.setAbsolutePosition(c.from);
        rs.Find(Criterion{rs.Fields().indexOf(c.field), c.literal}, c.skip, c.direction);
        EXPECT_EQ(rs.AbsolutePosition(), byText);
    }
    for (const int field : {-1, 5})
        EXPECT_EQ(errorOf([&] { rs.Find(Criterion{field, Variant(1)}); }), err::InvalidArgument);
}

// A criterion that asks for values beginning with the literal.
TEST_F(RecordsetTest, FindByBeginning)
{
    const char* names[] = {"Miller", "mill", "Millerton", "Mil", "Smith", "MILLER  "};
    for (int i = 0; i < 6; ++i)
        add(i + 1, QString::fromLatin1(names[i]));
    const int name = rs.Fields().indexOf("Name");
    const auto begins = [&](const char* text) { return Criterion{name, Variant(QString::fromLatin1(text)), true}; };
    struct Case {
        const char* name;
        const char* literal;
        int from;
        int skip;
        int direction;
        int found; // id, 0 = none
    } cases[] = {
        {"the value itself", "smith", 1, 0, adSearchForward, 5},
        {"longer values too, case ignored", "MILLER", 1, 0, adSearchForward, 1},
        {"from the next row", "miller", 1, 1, adSearchForward, 3},
        {"every later match", "miller", 4, 0, adSearchForward, 6},
        {"nearest first whatever the key", "mill", 2, 0, adSearchForward, 2},
        {"backward", "mill", 5, 0, adSearchBackward, 3},
        {"shorter values never", "millert", 1, 0, adSearchForward, 3},
        {"none", "millers", 1, 0, adSearchForward, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rs.setAbsolutePosition(c.from);
        rs.Find(begins(c.literal), c.skip, c.direction);
        if (c.found)
            EXPECT_EQ(id(), c.found);
        else
            EXPECT_TRUE(rs.isEOF());
    }

    // The keys in order follow writes and deletes.
    rs.setAbsolutePosition(5);
    rs.Fields("Name").setValue("Millhouse");
    rs.MoveFirst();
    rs.Find(begins("millh"));
    EXPECT_EQ(id(), 5);
    rs.Delete();
    rs.MoveFirst();
    rs.Find(begins("millh"));
    EXPECT_TRUE(rs.isEOF());
    rs.MoveFirst();
    rs.Find(begins("smi"));
    EXPECT_TRUE(rs.isEOF());
    add(7, "Smithers");
    rs.MoveFirst();
    rs.Find(begins("smi"));
    EXPECT_EQ(id(), 7);
}

TEST_F(RecordsetTest, FilterAndSort)
{
    add(1, "delta");
    add(2, "Alpha", true);
    add(3, "charlie");
    add(4, "bravo", true);
    rs.AddNew();
    rs.Fields("Id").setValue(5); // Name Null
    rs.Update();

    struct Case {
        const char* name;
        QString filter;
        QString sort;
        std::vector<int> order;
    } cases[] = {
        {"none", "", "", {1, 2, 3, 4, 5}},
        {"flag set", "Flag = True", "", {2, 4}},
        {"flag '0' leaves Null out", "Flag = '0'", "", {1, 3}},
        {"text ignores case", "Name = 'ALPHA'", "", {2}},
        {"by name, Null first", "", "Name", {5, 2, 4, 3, 1}},
        {"by name descending", "", "Name DESC", {1, 3, 4, 2, 5}},
        {"two keys, True before False", "", "Flag ASC, Id DESC", {5, 4, 2, 3, 1}},
        {"filter and sort", "Flag = True", "Id DESC", {4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rs.setSort(c.sort);
        rs.setFilter(c.filter);
        EXPECT_EQ(rs.RecordCount(), int(c.order.size()));
        EXPECT_EQ(ids(), c.order);
        // Positions are those of the view.
        rs.setAbsolutePosition(1);
        EXPECT_EQ(id(), c.order.front());
    }

    // Sorting keeps the current row; a row added later stands last.
    rs.setFilter("");
    rs.setSort("");
    rs.setAbsolutePosition(3);
    rs.setSort("Id DESC");
    EXPECT_EQ(id(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    add(0, "zero");
    EXPECT_EQ(ids(), (std::vector<int>{5, 4, 3, 2, 1, 0}));

    EXPECT_EQ(errorOf([&] { rs.setSort("Nope"); }), err::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.setSort("Id UP"); }), err::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.setFilter("Id = 'x'"); }), err::InvalidArgument);
    EXPECT_EQ(rs.Sort(), "Id DESC");
}

// A walk that holds the order keeps its rows in place: a sort asked for
// meanwhile is made when the last hold goes, on the row the walk left it.
TEST_F(RecordsetTest, SortWaitsForTheWalksHoldingTheOrder)
{
    add(1, "delta");
    add(2, "alpha");
    add(3, "charlie");
    {
        const OrderHold walk(rs);
        rs.setAbsolutePosition(2);
        rs.setSort("Name");
        EXPECT_EQ(rs.AbsolutePosition(), 2);
        add(4, "bravo");
        {
            const OrderHold inner(rs);
            rs.setSort("Id DESC");
        }
        EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
        // The sort asked for last is the one made.
        rs.setSort("Name");
        rs.setAbsolutePosition(3);
        EXPECT_EQ(errorOf([&] { rs.setSort("Nope"); }), err::InvalidArgument);
    }
    EXPECT_EQ(id(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(ids(), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(rs.Sort(), "Name");

    // A table closed under the hold forgets the sort asked for.
    {
        const OrderHold walk(rs);
        rs.setSort("Id DESC");
        rs.Close();
    }
    EXPECT_EQ(rs.State(), adStateClosed);
    rs.Open();
    add(2, "b");
    add(1, "a");
    EXPECT_EQ(ids(), (std::vector<int>{2, 1}));
    EXPECT_EQ(rs.Sort(), "");

    // A table destroyed under the hold: the hold has nothing left to do.
    auto gone = std::make_unique<Recordset>();
    gone->Fields().Append("Id", adInteger);
    gone->Open();
    const OrderHold walk(*gone);
    gone->setSort("Id");
    gone.reset();
}

// Texts sort in the order of the user's language, not by their code points:
// a name beginning with Á, Ł or Ø stands among its letter's names, unless
// the language puts the letter after Z.
TEST_F(RecordsetTest, TextsSortInTheUsersLanguage)
{
    const char* const names[] = {"Zebra", "Øster", "adam", "Łukasz", "Ávila", "Olsen", "ávila"};
    for (int i = 0; i < 7; ++i)
        add(i + 1, QString::fromUtf8(names[i]));
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        std::vector<int> order;
    } const cases[] = {
        {QLocale::C, QLocale::AnyTerritory, {3, 5, 7, 4, 6, 2, 1}},
        {QLocale::English, QLocale::UnitedKingdom, {3, 5, 7, 4, 6, 2, 1}},
        {QLocale::German, QLocale::Germany, {3, 5, 7, 4, 6, 2, 1}},
        {QLocale::Danish, QLocale::Denmark, {3, 5, 7, 4, 6, 1, 2}},
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(QLocale(c.language, c.territory).name().toStdString());
        QLocale::setDefault(QLocale(c.language, c.territory));
        rs.setSort("");
        rs.setSort("Name");
        EXPECT_EQ(ids(), c.order);
        rs.setSort("Name DESC, Id DESC");
        EXPECT_EQ(ids(), std::vector<int>(c.order.rbegin(), c.order.rend()));
    }
    QLocale::setDefault(before);
}

} // namespace
