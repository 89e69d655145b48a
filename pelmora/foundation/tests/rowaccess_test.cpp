#include "pelmora/foundation/row_writes.h"
#include "pelmora/foundation/rowaccess.h"

#include "platform/errors/vberror.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// Gathered writes leave the row as the same writes one by one do: each value
// converted for its field (a text into a number, a number into a text,
// Empty into Null, a field written twice), also past the run's room, with
// the values the caller still holds unchanged. A field the table lacks
// raises where it is put, after the writes before it; the writes after it
// are never made.
TEST(RowAccess, RowWritesLeaveTheRowAsSingleWrites)
{
    enum Field { Text, Number, When, Flag, kFields };
    const auto openRow = [](adodb::Recordset& rs) {
        rs.Fields().Append(QStringLiteral("Text"), adodb::adVarWChar, 255);
        rs.Fields().Append(QStringLiteral("Number"), adodb::adInteger);
        rs.Fields().Append(QStringLiteral("When"), adodb::adDate);
        rs.Fields().Append(QStringLiteral("Flag"), adodb::adBoolean);
        rs.Open();
        rs.AddNew();
    };
    const QString held = QStringLiteral("held by the caller");
    const std::vector<std::pair<int, vb::Variant>> writes = {
        {Text, vb::Variant(12)},        {Number, vb::Variant(QStringLiteral("7"))},
        {When, vb::Variant()},          {Flag, vb::Variant(true)},
        {Text, vb::Variant(held)},      {Number, vb::Variant(int16_t(3))},
        {When, vb::Variant::fromDate(45000.5)},
    };
    adodb::Recordset single;
    adodb::Recordset gathered;
    openRow(single);
    openRow(gathered);
    for (const auto& [field, value] : writes)
        rowaccess::set(single, field, value);
    {
        rowaccess::RowWrites<3> run(gathered);
        for (const auto& [field, value] : writes)
            run.put(field, value);
        run.flush();
    }
    EXPECT_EQ(writes[4].second.stringValue(), held);
    for (int f = 0; f < kFields; ++f) {
        const vb::Variant want = single.Fields(f).Value();
        const vb::Variant got = gathered.Fields(f).Value();
        EXPECT_EQ(got.type(), want.type()) << f;
        EXPECT_EQ(got.toString(), want.toString()) << f;
    }
    gathered.Update();
    EXPECT_EQ(rowaccess::text(gathered, Text), held);

    // Midway: the put of a missing field raises; what was put before is in
    // the row (flushed by the caller's catch, a no-op here), what after not.
    gathered.AddNew();
    rowaccess::RowWrites<kFields> run(gathered);
    try {
        run.put(Text, QStringLiteral("before"));
        run.put(-1, 1);
        run.put(Number, 5);
        FAIL() << "no error for a missing field";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number, adodb::err::ItemNotFound);
        run.flush();
    }
    EXPECT_EQ(rowaccess::text(gathered, Text), QStringLiteral("before"));
    EXPECT_TRUE(gathered.Fields(Number).Value().isNull());
}

} // namespace
