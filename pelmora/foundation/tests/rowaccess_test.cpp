#include "pelmora/foundation/rowaccess.h"

#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

namespace {

enum Col { Subject, Start, Missing, kCols };
const rowaccess::FieldList<kCols> cols{{"Subject", "Start", "NoSuchField"}};

void openTable(adodb::Recordset& rs, bool subjectFirst)
{
    if (subjectFirst) {
        rs.Fields().Append(QStringLiteral("Subject"), adodb::adVarWChar, 255);
        rs.Fields().Append(QStringLiteral("Start"), adodb::adDate);
    } else {
        rs.Fields().Append(QStringLiteral("Start"), adodb::adDate);
        rs.Fields().Append(QStringLiteral("subject"), adodb::adVarWChar, 255);
    }
    rs.Open();
    rs.AddNew();
}

// Two tables with the fields in different orders, used in turn: each gets
// its own ordinals, and a field the table lacks raises on use.
TEST(RowAccess, FieldListFollowsEachTablesLayout)
{
    adodb::Recordset a;
    adodb::Recordset b;
    openTable(a, true);
    openTable(b, false);
    for (int round = 0; round < 2; ++round) {
        rowaccess::set(a, cols.in(a)[Subject], QStringLiteral("in a"));
        rowaccess::set(b, cols.in(b)[Subject], QStringLiteral("in b"));
    }
    EXPECT_EQ(rowaccess::text(a, "Subject"), QStringLiteral("in a"));
    EXPECT_EQ(rowaccess::text(b, 1), QStringLiteral("in b"));
    EXPECT_EQ(cols.in(a)[Start], 1);
    EXPECT_EQ(cols.in(b)[Start], 0);
    EXPECT_EQ(cols.in(a)[Missing], -1);
    try {
        rowaccess::set(a, cols.in(a)[Missing], 1);
        FAIL() << "no error for a missing field";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, adodb::err::ItemNotFound);
    }
}

// Null and Empty read as the empty value of each kind.
TEST(RowAccess, NullReadsAsEmpty)
{
    adodb::Recordset rs;
    openTable(rs, true);
    const auto f = cols.in(rs);
    EXPECT_EQ(rowaccess::text(rs, f[Subject]), QString());
    EXPECT_EQ(rowaccess::date(rs, f[Start]), 0.0);
    EXPECT_FALSE(rowaccess::flag(rs, f[Start]));
    EXPECT_EQ(rowaccess::number(rs, "Start"), 0);
}

// Values looked up in one step: the committed row, an edit once looked up
// again, a field the table lacks raising only when read, a row copied whole
// from another table, and no row at all.
TEST(RowAccess, RowPeekFollowsTheCurrentRow)
{
    adodb::Recordset rs;
    openTable(rs, false);
    const auto f = cols.in(rs);
    rowaccess::set(rs, f[Subject], QStringLiteral("kept"));
    rs.Update();
    rowaccess::RowPeek<kCols> values(rs, f);
    EXPECT_EQ(values.text(Subject), QStringLiteral("kept"));
    EXPECT_EQ(values.number(Start), 0);

    rowaccess::set(rs, f[Subject], QStringLiteral("edited"));
    values.refresh();
    EXPECT_EQ(values.text(Subject), QStringLiteral("edited"));
    try {
        values.text(Missing);
        FAIL() << "no error for a missing field";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, adodb::err::ItemNotFound);
    }

    // A row copied whole from a table of the same layout, before any write.
    adodb::Recordset source;
    openTable(source, false);
    rowaccess::set(source, f[Subject], QStringLiteral("copied"));
    source.Update();
    rs.Update();
    rs.copyValuesFrom(source, 2);
    values.refresh();
    EXPECT_EQ(values.text(Subject), QStringLiteral("copied"));
    EXPECT_EQ(values.text(Subject), rowaccess::text(rs, f[Subject]));

    rs.Update();
    rs.MoveNext();
    try {
        const rowaccess::RowPeek<kCols> none(rs, f);
        FAIL() << "no error without a row";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, adodb::err::NoCurrentRecord);
    }
}

} // namespace
