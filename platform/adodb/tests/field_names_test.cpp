/*
 * Checks that a name is found by its ordinal whatever its case and whether the caller holds it as
 * UTF-8, Latin-1 or UTF-16, and that an unknown name gives -1. The first two tests share six
 * names, whose ordinals 0 to 5 follow the order of adding. The last one adds 300 to show that
 * look-ups still hold with many names.
 */
#include "platform/adodb/field_names.h"

#include <gtest/gtest.h>

using adodb::FieldName;
using adodb::FieldNames;

namespace {

FieldNames sample()
{
    FieldNames names;
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and e is one.
    for (const char* name : {"EntryID", "Subject", "Start", "PIMFirstName", "Stra\xc3\x9f" "e", "\xc3\x84rger"})
        EXPECT_TRUE(names.add(QString::fromUtf8(name)));
    return names;
}

} // namespace

TEST(FieldNames, FoundWithoutRegardToCaseHoweverTheNameIsHeld)
{
    const FieldNames names = sample();
    const QString upper = QStringLiteral("SUBJECT");
    struct Case {
        const char* what;
        FieldName name;
        int ordinal;
    } cases[] = {
        {"UTF-8 literal", "entryid", 0},
        {"QString", upper, 1},
        {"string view", QStringView(u"sTaRt"), 2},
        {"Latin-1 view", QLatin1StringView("pimfirstname"), 3},
        {"prefix only", "Star", -1},
        {"longer", "Starts", -1},
        {"empty", "", -1},
        {"non-ASCII, UTF-8", "STRA\xc3\x9f" "E", 4},
        {"non-ASCII, Latin-1", QLatin1StringView("\xe4rger"), 5},
        {"non-ASCII, UTF-16", QStringView(u"\u00c4RGER"), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names.find(c.name), c.ordinal);
    }
}

TEST(FieldNames, ANameEqualWithoutRegardToCaseIsRefused)
{
    FieldNames names = sample();
    EXPECT_FALSE(names.add(QStringLiteral("ENTRYID")));
    EXPECT_FALSE(names.add(QStringLiteral("\u00e4RGER")));
    // The two refused names took no ordinal, so the next name added gets 6.
    EXPECT_EQ(names.size(), 6);
    // A name whose folding reaches ASCII (the Kelvin sign folds to "k") is
    // found by its ASCII spelling too.
    EXPECT_TRUE(names.add(QStringLiteral("\u212aey")));
    EXPECT_EQ(names.find("KEY"), 6);
}

TEST(FieldNames, ManyNamesStayFindable)
{
    FieldNames names;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(names.add(QStringLiteral("Field%1").arg(i)));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(names.find(QStringLiteral("FIELD%1").arg(i)), i);
    EXPECT_EQ(names.find("Field300"), -1);
}
