/*
 * Checks how a criterion and a list of sort keys are read against a fixed set of three field
 * names. Good texts are compared by field ordinal and by literal or direction, bad ones by the
 * error number they raise. Field names match without regard to case, and brackets let a name hold
 * a space.
 */
#include "platform/adodb/criteria.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/tests/raised.h"

#include <gtest/gtest.h>

using namespace adodb;
using adodb::test::errorOf;

namespace {

FieldNames names()
{
    FieldNames n;
    for (const char* name : {"EntryID", "Text", "Start Date"})
        n.add(QString::fromLatin1(name));
    return n;
}

} // namespace

TEST(Criteria, ACriterionNamesItsFieldAndKeepsTheLiteralAsWritten)
{
    // Quotes or number signs around a literal fall away and a doubled quote reads as one. Unquoted
    // text runs on to the end, so in EntryID = a = b only the first equals sign divides.
    struct Case {
        const char* text;
        int field;
        const char* literal; // as text; ignored on an error
        int error;
    } cases[] = {
        {"EntryID = '12'", 0, "12", 0},
        {"  text='it''s' ", 1, "it's", 0},
        {"Text = ''", 1, "", 0},
        {"[Start Date] = #05.03.2024#", 2, "05.03.2024", 0},
        {"EntryID = 12", 0, "12", 0},
        {"EntryID = a = b", 0, "a = b", 0},
        {"EntryID = 'open", -1, nullptr, err::InvalidArgument},
        {"EntryID = 'a' junk", -1, nullptr, err::InvalidArgument},
        {"= '1'", -1, nullptr, err::InvalidArgument},
        {"EntryID '1'", -1, nullptr, err::InvalidArgument},
        {"Nope = '1'", -1, nullptr, err::InvalidArgument},
    };
    const FieldNames fields = names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Criterion got;
        EXPECT_EQ(errorOf([&] { got = parseCriterion(QString::fromUtf8(c.text), fields); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(got.field, c.field);
            EXPECT_EQ(got.literal.stringValue(), QString::fromUtf8(c.literal));
        }
    }
}

TEST(Criteria, SortKeysReadInOrderWithTheirDirection)
{
    const FieldNames fields = names();
    const auto keys = parseSortKeys(QStringLiteral("Text DESC, [EntryID],text asc"), fields);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].field, 1);
    EXPECT_TRUE(keys[0].descending);
    EXPECT_EQ(keys[1].field, 0);
    EXPECT_FALSE(keys[1].descending);
    EXPECT_EQ(keys[2].field, 1);
    EXPECT_FALSE(keys[2].descending);
    EXPECT_TRUE(parseSortKeys(QString(), fields).empty());
    // An unknown direction, two directions, an unknown field and an empty place between commas are
    // each refused, while the wholly empty text above gives no keys.
    for (const char* bad : {"Text UP", "Text ASC DESC", "Nope", "Text, ,EntryID"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { parseSortKeys(QString::fromLatin1(bad), fields); }), err::InvalidArgument);
    }
}
