// Rows begun from Nulls, from a preset, from their committed values or from
// another table's row, then written in part (a field twice, back to what it
// held, to Null or to a value most rows hold): each field reads what was
// written last, else what the row began with, before and after the commit.
// Rows added after rows that left read only what they were given.

#include "platform/adodb/recordset.h"
#include "platform/adodb/tests/same_value.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace adodb::test {
namespace {

using vb::Variant;

TEST(RowStartTest, EachFieldReadsWhatWasWrittenElseWhatTheRowBeganWith)
{
    const std::vector<std::pair<int, std::vector<Variant>>> kinds = {
        {adBSTR, {Variant(QStringLiteral("same")), Variant(QStringLiteral("other")), Variant(QStringLiteral("")),
                  Variant::null(), Variant(QStringLiteral("preset text"))}},
        {adBSTR, {Variant(QStringLiteral("same")), Variant(QString()), Variant(QStringLiteral("x"))}},
        {adInteger, {Variant(0), Variant(5), Variant(7), Variant::null()}},
        {adBoolean, {Variant(true), Variant(false), Variant::null()}},
        {adDate, {Variant::fromDate(45000.25), Variant::fromDate(0), Variant::fromDate(1.5), Variant::null()}},
        {adBigInt, {Variant(int64_t(1) << 40), Variant(int64_t(0)), Variant::null()}},
    };
    Recordset rs;
    Recordset copy;
    for (Recordset* table : {&rs, &copy}) {
        for (size_t k = 0; k < kinds.size(); ++k)
            table->Fields().Append(QStringLiteral("F%1").arg(k), kinds[k].first);
        table->Open();
    }
    const int fields = int(kinds.size());
    // The preset writes a text of its own, a number and a flag.
    const int presetOrdinals[] = {0, 2, 3};
    const Variant presetValues[] = {Variant(QStringLiteral("preset text")), Variant(5), Variant(true)};
    const int presetCount = 3;

    uint32_t seed = 4242;
    const auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    using Row = std::vector<Variant>;
    std::map<BookmarkValue, Row> model;
    std::map<BookmarkValue, Row> copyModel;
    const auto expectRow = [&](Recordset& table, const Row& row, int step, const char* what) {
        for (int f = 0; f < fields; ++f)
            ASSERT_TRUE(sameValue(table.Fields(f).Value(), row[size_t(f)]))
                << what << " step " << step << " field " << f;
    };
    // Writes one to three fields (one of them now and then twice), mostly
    // the value most rows hold, and follows them in `row`.
    const auto writeSome = [&](Recordset& table, Row& row) {
        for (int n = 1 + int(next(3)); n > 0; --n) {
            const int f = int(next(uint32_t(fields)));
            const auto& pool = kinds[size_t(f)].second;
            table.Fields(f).setValue(pool[next(2) == 0 ? 0 : next(uint32_t(pool.size()))]);
            row[size_t(f)] = table.Fields(f).Value();
        }
    };

    // The first rows hold in each field the value most rows hold, so that
    // the preset's text is a row's own.
    for (int i = 0; i < 2; ++i) {
        rs.AddNew();
        Row row;
        for (int f = 0; f < fields; ++f) {
            rs.Fields(f).setValue(kinds[size_t(f)].second[0]);
            row.push_back(rs.Fields(f).Value());
        }
        rs.Update();
        model[rs.Bookmark()] = row;
    }
    for (int step = 0; step < 600; ++step) {
        const uint32_t op = model.empty() ? 0 : next(5);
        if (op <= 1) {
            // A new row, from Nulls or from the preset.
            if (op == 0)
                rs.AddNew();
            else
                rs.AddNewPreset(&presetOrdinals, presetOrdinals, presetValues, presetCount);
            Row row(size_t(fields), Variant::null());
            if (op == 1)
                for (int i = 0; i < presetCount; ++i)
                    row[size_t(presetOrdinals[i])] = presetValues[i]; // each of the kind its field stores
            if (next(4) != 0)
                writeSome(rs, row);
            expectRow(rs, row, step, "new, pending");
            rs.Update();
            model[rs.Bookmark()] = row;
        } else if (op <= 3) {
            // An edit of a committed row, now and then cancelled.
            auto at = model.begin();
            std::advance(at, ptrdiff_t(next(uint32_t(model.size()))));
            rs.setBookmark(at->first);
            Row row = at->second;
            writeSome(rs, row);
            expectRow(rs, row, step, "edit, pending");
            if (next(6) == 0) {
                rs.CancelUpdate();
            } else {
                rs.Update();
                at->second = row;
            }
        } else {
            // A row copied into the other table, as a new row or onto one of
            // its rows, then written in part now and then.
            auto at = model.begin();
            std::advance(at, ptrdiff_t(next(uint32_t(model.size()))));
            rs.setBookmark(at->first);
            const bool ontoRow = !copyModel.empty() && next(2) == 0;
            if (ontoRow) {
                auto onto = copyModel.begin();
                std::advance(onto, ptrdiff_t(next(uint32_t(copyModel.size()))));
                copy.setBookmark(onto->first);
            } else {
                copy.AddNew();
            }
            copy.copyValuesFrom(rs, size_t(fields));
            Row row = at->second;
            expectRow(copy, row, step, "copy, pending");
            if (next(2) == 0)
                writeSome(copy, row);
            copy.Update();
            copyModel[copy.Bookmark()] = row;
        }
        const auto& kept = op == 4 ? copyModel[copy.Bookmark()] : model[rs.Bookmark()];
        expectRow(op == 4 ? copy : rs, kept, step, "committed");
    }
    for (auto& [table, rows] : {std::pair{&rs, &model}, std::pair{&copy, &copyModel}}) {
        for (const auto& [mark, row] : *rows) {
            table->setBookmark(mark);
            expectRow(*table, row, -1, "at the end");
        }
    }
}

// A table that gets and loses rows over and over (one by one and all at
// once): each new row, of more or fewer texts of its own than the one that
// left before it, reads what it was given, and the row that stays keeps its
// values throughout.
TEST(RowStartTest, ARowAfterOneThatLeftReadsWhatItWasGiven)
{
    constexpr int kFields = 8;
    Recordset rs;
    for (int f = 0; f < kFields; ++f)
        rs.Fields().Append(QStringLiteral("F%1").arg(f), f == kFields - 1 ? adInteger : adBSTR);
    rs.Open();
    const int ordinals[kFields] = {0, 1, 2, 3, 4, 5, 6, 7};
    const auto rowOf = [&](int n) {
        // n texts of the row's own (the last twice), Null after them, and
        // a number given as a text.
        std::vector<Variant> row(kFields, Variant::null());
        for (int f = 0; f < n && f < kFields - 1; ++f)
            row[size_t(f)] = Variant(QStringLiteral("row %1 field %2").arg(n).arg(f));
        if (n > 1)
            row[size_t(n - 1)] = row[size_t(n - 2)];
        row[kFields - 1] = Variant(QString::number(n));
        return row;
    };
    const auto expectRow = [&](const std::vector<Variant>& row, int step) {
        for (int f = 0; f < kFields - 1; ++f)
            ASSERT_TRUE(sameValue(rs.Fields(f).Value(), row[size_t(f)])) << "step " << step << " field " << f;
        ASSERT_TRUE(sameValue(rs.Fields(kFields - 1).Value(), Variant(row[kFields - 1].toInt32())))
            << "step " << step;
    };
    const std::vector<Variant> stays = rowOf(3);
    const auto addStaying = [&] {
        rs.AddNew();
        rs.setValues(ordinals, stays.data(), kFields);
        rs.Update();
        return rs.Bookmark();
    };
    BookmarkValue staying = addStaying();
    for (int step = 0; step < 40; ++step) {
        const std::vector<Variant> row = rowOf((step * 5) % 9);
        rs.AddNew();
        rs.setValues(ordinals, row.data(), kFields);
        expectRow(row, step);
        rs.Update();
        expectRow(row, step);
        rs.setBookmark(staying);
        expectRow(stays, step);
        if (step % 7 == 6) {
            rs.DeleteAll();
            staying = addStaying();
        } else {
            rs.MoveLast();
            rs.Delete();
        }
    }
    rs.setBookmark(staying);
    expectRow(stays, -1);
    EXPECT_EQ(rs.RecordCount(), 1);
}

// A work table that takes one preset row at a time: it is written in part,
// committed and deleted (by itself, after an edit, after a cancelled edit or
// with every row), and the next preset row reads the preset and what it was
// given, never what the row before it was given.
TEST(RowStartTest, APresetRowAfterOneThatLeftReadsThePresetAndWhatItWasGiven)
{
    constexpr int kFields = 6;
    Recordset rs;
    for (int f = 0; f < kFields; ++f)
        rs.Fields().Append(QStringLiteral("F%1").arg(f), f == 4 ? adBoolean : adBSTR);
    rs.Open();
    const int presetOrdinals[] = {0, 1, 4};
    const Variant presetValues[] = {Variant(QStringLiteral("")), Variant(QStringLiteral("preset")), Variant(false)};
    enum class Leaves { Alone, AfterEdit, AfterCancel, WithAll };
    struct Step {
        std::vector<std::pair<int, Variant>> writes;
        Leaves leaves;
    };
    const std::vector<Step> steps = {
        {{{0, Variant(QStringLiteral("first"))}, {2, Variant(QStringLiteral("own"))}, {4, Variant(true)}},
         Leaves::Alone},
        {{{3, Variant(QStringLiteral("third"))}}, Leaves::Alone},
        {{{1, Variant(QStringLiteral("over the preset"))}, {5, Variant(QStringLiteral("x"))}}, Leaves::AfterEdit},
        {{}, Leaves::AfterCancel},
        {{{2, Variant(QStringLiteral("again"))}, {1, Variant::null()}}, Leaves::WithAll},
        {{{0, Variant(QStringLiteral("last"))}}, Leaves::Alone},
        {{}, Leaves::Alone},
    };
    for (size_t step = 0; step < steps.size(); ++step) {
        std::vector<Variant> row(kFields, Variant::null());
        for (size_t i = 0; i < std::size(presetOrdinals); ++i)
            row[size_t(presetOrdinals[i])] = presetValues[i];
        rs.AddNewPreset(&presetOrdinals, presetOrdinals, presetValues, std::size(presetOrdinals));
        for (const auto& [field, value] : steps[step].writes) {
            rs.Fields(field).setValue(value);
            row[size_t(field)] = rs.Fields(field).Value();
        }
        for (int f = 0; f < kFields; ++f)
            ASSERT_TRUE(sameValue(rs.Fields(f).Value(), row[size_t(f)])) << "step " << step << " field " << f;
        rs.Update();
        for (int f = 0; f < kFields; ++f)
            ASSERT_TRUE(sameValue(rs.Fields(f).Value(), row[size_t(f)])) << "step " << step << " field " << f;
        switch (steps[step].leaves) {
        case Leaves::Alone: rs.MoveFirst(); rs.Delete(); break;
        case Leaves::AfterEdit:
            rs.Fields(3).setValue(Variant(QStringLiteral("edited")));
            rs.Delete();
            break;
        case Leaves::AfterCancel:
            rs.Fields(2).setValue(Variant(QStringLiteral("cancelled")));
            rs.CancelUpdate();
            rs.Delete();
            break;
        case Leaves::WithAll: rs.DeleteAll(); break;
        }
        ASSERT_EQ(rs.RecordCount(), 0) << "step " << step;
    }
}

} // namespace
} // namespace adodb::test
