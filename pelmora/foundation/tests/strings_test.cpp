/*
 * Runs the in-place and splitting string helpers of Globals and Allgemein against tables of inputs
 * and expected results. Helpers that change their argument get a working copy, so the table entry
 * stays intact for comparison. Failures are seen through the global ErrorsCode report list: a
 * normal call must leave it empty, while an overflow must leave the argument unchanged and add one
 * report. The fixture clears that list around each test, since its state would otherwise carry
 * over.
 */
#include "pelmora/foundation/allgemein_strings.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/globals.h"

#include <gtest/gtest.h>

namespace {

class StringHelpers : public ::testing::Test {
protected:
    void SetUp() override { ErrorsCode::clearReports(); }
    void TearDown() override { ErrorsCode::clearReports(); }

    // The one report a failing helper gives: overflow, from the given procedure.
    static void expectOverflowReport(const char* modul, const char* proc)
    {
        // The assertion must come first: back() on an empty list is undefined, and the count also
        // shows that the helper reported once only. ASSERT leaves just this function, so the
        // calling test goes on.
        ASSERT_EQ(ErrorsCode::reports().size(), 1u);
        const ErrorsCode::Report& r = ErrorsCode::reports().back();
        EXPECT_EQ(r.error.Number, 6);
        EXPECT_EQ(r.modul, modul);
        EXPECT_EQ(r.proc, proc);
    }
};

TEST_F(StringHelpers, Cleanit)
{
    struct Case {
        QString text;
        QString characters;
        QString result;
    };
    // The second argument is a set of single characters, not a substring: "TZ" removes the T in
    // the middle and the Z at the end. Matching respects case, so "tz" survives "T". An empty set
    // changes nothing.
    const Case cases[] = {
        {"20020318T150300Z", "T", "20020318150300Z"},
        {"20020318150300Z", "Z", "20020318150300"},
        {"20020318T150300Z", "TZ", "20020318150300"},
        {"tz", "T", "tz"},
        {"abc", "", "abc"},
        {"", "a", ""},
        {"aaa", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + " / " + c.characters).toStdString());
        QString text = c.text;
        Globals::Cleanit(text, c.characters);
        EXPECT_EQ(text, c.result);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(StringHelpers, CleanitOverflowsBeyond32767Characters)
{
    // 32767, the largest signed 16-bit value, is the last length accepted; one character more
    // overflows. The text then stays whole, with no part of it cleaned.
    QString text(32767, u'T');
    Globals::Cleanit(text, QStringLiteral("T"));
    EXPECT_TRUE(text.isEmpty());

    const QString longText = QString(32768, u'T');
    text = longText;
    Globals::Cleanit(text, QStringLiteral("T"));
    EXPECT_EQ(text, longText);
    expectOverflowReport("Globals", "Cleanit");
}

TEST_F(StringHelpers, HolTeilstring)
{
    struct Case {
        QString source;
        QString separator;
        QString result;
        QString rest;
    };
    // The piece before the first separator is returned, and the source keeps what follows it.
    // Without a separator the answer is empty and the source stays whole, so "abc" and ":abc" both
    // end as "" with rest "abc"; the return value alone cannot tell them apart. An empty separator
    // counts as not found, and case matters.
    const Case cases[] = {
        {"a:b:c", ":", "a", "b:c"}, {"abc", ":", "", "abc"},  {"abc:", ":", "abc", ""},
        {":abc", ":", "", "abc"},   {"a::b", "::", "a", "b"}, {"abc", "", "", "abc"},
        {"", ":", "", ""},          {"a:B", "b", "", "a:B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.source + " / " + c.separator).toStdString());
        QString source = c.source;
        EXPECT_EQ(Globals::HolTeilstring(source, c.separator), c.result);
        EXPECT_EQ(source, c.rest);
        // The form on a view cuts the same.
        QStringView view(c.source);
        // Only the view's start moves here. The characters still belong to c.source, which must
        // outlive the view.
        EXPECT_EQ(Globals::HolTeilstring(view, c.separator), c.result);
        EXPECT_EQ(view, c.rest);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// A phone text longer than a 16-bit position is cut where its separator
// stands, as a short one is: nothing overflows.
TEST_F(StringHelpers, HolTeilstringCutsBeyondPosition32767)
{
    const QString far = QString(40000, u'x') + QStringLiteral(":y");
    QString source = far;
    EXPECT_EQ(Globals::HolTeilstring(source, QStringLiteral(":")).size(), 40000);
    EXPECT_EQ(source, "y");

    QStringView view(far);
    EXPECT_EQ(Globals::HolTeilstring(view, u":").size(), 40000);
    EXPECT_EQ(view, u"y");
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(StringHelpers, EntferneGeradeBytes)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* name;
        Bytes in;
        Bytes out;
    };
    // Bytes at index 0, 2, 4 and so on are kept, which turns little-endian UTF-16 into one byte
    // per character. The high byte is lost: the euro sign, AC 20, becomes AC. Empty input gives a
    // single zero byte, not an empty array.
    const Case cases[] = {
        {"AB", {0x41, 0x00, 0x42, 0x00}, {0x41, 0x42}},
        {"euro sign", {0xAC, 0x20}, {0xAC}},
        {"empty text", {}, {0x00}},
        {"odd count", {0x41, 0x00, 0x42}, {0x41, 0x42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.in;
        Globals::EntferneGeradeBytes(bytes);
        EXPECT_EQ(bytes, c.out);
    }
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(StringHelpers, EntferneGeradeBytesOverflowsBeyond16384Characters)
{
    // 32768 bytes are 16384 pairs, the most that is accepted. One pair more, 32770 bytes, is
    // refused and the array left as it was.
    std::vector<uint8_t> bytes(2 * 16384, 0x41);
    Globals::EntferneGeradeBytes(bytes);
    EXPECT_EQ(bytes.size(), 16384u);
    EXPECT_TRUE(ErrorsCode::reports().empty());

    const std::vector<uint8_t> large(2 * 16385, 0x41);
    bytes = large;
    Globals::EntferneGeradeBytes(bytes);
    EXPECT_EQ(bytes, large);
    expectOverflowReport("Globals", "EntferneGeradeBytes");
}

TEST_F(StringHelpers, SplitESCStrings)
{
    struct Case {
        QString text;
        QStringList elements;
    };
    // A backslash counts only directly before a semicolon; elsewhere, as at the end of "b\\", it
    // is plain text. It does not escape another backslash: in the case with two, the first stays
    // and the second is used up by the semicolon. Empty text gives an empty list, but a lone ";"
    // gives two empty elements, and a trailing separator gives a last empty one.
    const Case cases[] = {
        {"Smith\\;Jr;John", {"Smith;Jr", "John"}},
        {"a;;b", {"a", "", "b"}},
        {"a;b\\", {"a", "b\\"}},
        {"a\\;", {"a;"}},
        {"a;\\;b", {"a", ";b"}},
        {"", {}},
        {"abc", {"abc"}},
        {";", {"", ""}},
        {"a\\;b\\;c;d;", {"a;b;c", "d", ""}},
        {"a\\\\;b", {"a\\;b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Allgemein::SplitESCStrings(c.text), c.elements);
    }
}

TEST_F(StringHelpers, CheckSemicolonInToken)
{
    struct Case {
        QString text;
        QString escaped;
    };
    // Each semicolon gets a backslash, whatever stands before it. An already escaped one is
    // escaped again, so this must run once per field, before the fields are joined.
    const Case cases[] = {
        {"a;b;c", "a\\;b\\;c"}, {";", "\\;"}, {"a;", "a\\;"}, {"abc", "abc"}, {"a\\;b", "a\\\\;b"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString text = c.text;
        Allgemein::CheckSemicolonInToken(text);
        EXPECT_EQ(text, c.escaped);
    }
    // Escaping and splitting again gives the fields back.
    QString joined = QStringLiteral("Smith;Jr");
    Allgemein::CheckSemicolonInToken(joined);
    EXPECT_EQ(Allgemein::SplitESCStrings(joined + QStringLiteral(";John")),
              QStringList({"Smith;Jr", "John"}));
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

TEST_F(StringHelpers, CheckSemicolonInTokenOverflowsAt32766Separators)
{
    // The limit is on the number of semicolons, not on the length: 32765 of them pass and give
    // 65530 characters, while 32766 are refused with the text unchanged.
    QString text(32765, u';');
    Allgemein::CheckSemicolonInToken(text);
    EXPECT_EQ(text.size(), 2 * 32765);
    EXPECT_TRUE(ErrorsCode::reports().empty());

    const QString many(32766, u';');
    text = many;
    Allgemein::CheckSemicolonInToken(text);
    EXPECT_EQ(text, many);
    expectOverflowReport("Allgemein", "CheckSemicolonInToken");
}

} // namespace
