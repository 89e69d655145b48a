// A row's values written and committed in one step (takeValuesAndUpdate)
// leave the table as takeValues followed by Update does: the same values
// (null and empty texts apart), the same error and pending edit when a value
// is refused, the same calls to a listener, from every way an edit begins.

#include "platform/adodb/recordset.h"
#include "platform/adodb/tests/raised.h"
#include "platform/adodb/tests/same_value.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

namespace adodb::test {
namespace {

using vb::Variant;

// Keeps each notification as a letter and a position, in the order heard, so comparing two of
// these lists compares kind, position and order at once; a reset has no position and is kept with
// 0.
class Calls : public RecordsetListener {
public:
    void rowChanged(int position) override { calls.push_back({'c', position}); }
    void rowAdded(int position) override { calls.push_back({'a', position}); }
    void rowDeleted(int position) override { calls.push_back({'d', position}); }
    void reset() override { calls.push_back({'r', 0}); }
    std::vector<std::pair<char, int>> calls;
};

// Drives two tables through the same steps: `one` gets each run by the single call, `two` by the
// pair of calls. No result is spelled out; the tables only have to agree with each other.
TEST(RowTakeTest, OneStepLeavesWhatWritesAndUpdateLeave)
{
    const int types[] = {adBSTR, adBSTR, adInteger, adBoolean, adDate, adBSTR};
    const int fields = int(std::size(types));
    // The preset covers a text, an integer and a flag, each given in the type its field stores.
    // Fields 1, 4 and 5 stay outside it, so a run can also write where the preset says nothing.
    const int presetOrdinals[] = {0, 2, 3};
    const Variant presetValues[] = {Variant(QStringLiteral("preset text")), Variant(5), Variant(true)};

    using Run = std::vector<std::pair<int, Variant>>;
    // Each run is a list of ordinal and value pairs, written in order. The run for a missing field
    // uses ordinal 6, one past the last field, 5, after a write that is good, so the error comes
    // midway.
    const std::vector<std::pair<const char*, Run>> runs = {
        {"every kind, a text twice",
         {{0, Variant(QStringLiteral("Anna"))}, {1, Variant(QStringLiteral("Anna"))}, {2, Variant(int32_t(7))},
          {3, Variant(false)}, {4, Variant::fromDate(45000.5)}, {5, Variant(QString())}}},
        {"the preset's values again", {{0, Variant(QStringLiteral("preset text"))}, {2, Variant(int32_t(5))}}},
        {"a field twice", {{1, Variant(QStringLiteral("x"))}, {1, Variant(QStringLiteral("y"))}}},
        {"Nulls", {{0, Variant::null()}, {2, Variant::null()}, {4, Variant::null()}}},
        {"empty and null texts", {{0, Variant(QStringLiteral(""))}, {1, Variant(QString())}, {5, Variant(QStringLiteral(""))}}},
        {"values converted", {{2, Variant(QStringLiteral("12"))}, {0, Variant(int32_t(3))}, {3, Variant(int16_t(0))}}},
        {"Empty", {{1, Variant(QStringLiteral("z"))}, {3, Variant()}}},
        {"a field missing", {{0, Variant(QStringLiteral("a"))}, {fields, Variant(QStringLiteral("b"))}}},
        {"a value refused", {{0, Variant(QStringLiteral("a"))}, {2, Variant(QStringLiteral("abc"))}}},
    };
    // FromPreset, WrittenBefore and Listened all begin with a preset row, the last two with one
    // thing added; `kStarts` only ends the loop.
    enum Start { FromPreset, FromNulls, Committed, WrittenBefore, Listened, kStarts };

    Recordset one;
    Recordset two;
    Calls oneCalls;
    Calls twoCalls;
    for (Recordset* table : {&one, &two}) {
        // The count is read before each append, which names the fields F0 to F5.
        for (const int type : types)
            table->Fields().Append(QStringLiteral("F%1").arg(table->Fields().Count()), type);
        table->Open();
        // Rows before, so that the table has values most rows hold.
        for (int i = 0; i < 3; ++i)
            table->AddNewPreset(&presetOrdinals, presetOrdinals, presetValues, std::size(presetOrdinals));
        table->Update();
    }
    // Compares the current rows, so both tables must stand on matching rows when it is called. A
    // failed ASSERT here returns from the lambda only, and the test goes on.
    const auto expectSame = [&](const char* what) {
        ASSERT_EQ(one.EditMode(), two.EditMode()) << what;
        ASSERT_EQ(one.RecordCount(), two.RecordCount()) << what;
        for (int f = 0; f < fields; ++f)
            ASSERT_TRUE(sameValue(one.Fields(f).Value(), two.Fields(f).Value())) << what << ", field " << f;
    };

    // Each run twice from every start: the second time the table's usual
    // values are those of the first.
    for (int round = 0; round < 2; ++round) {
        for (int start = 0; start < kStarts; ++start) {
            for (const auto& [what, run] : runs) {
                for (auto [table, calls] : {std::pair{&one, &oneCalls}, std::pair{&two, &twoCalls}}) {
                    // Added before the row begins, so that calls made by beginning it are compared
                    // too.
                    if (start == Listened)
                        table->addListener(calls);
                    if (start == FromNulls)
                        table->AddNew();
                    else if (start == Committed)
                        table->MoveFirst();
                    else
                        table->AddNewPreset(&presetOrdinals, presetOrdinals, presetValues, std::size(presetOrdinals));
                    // Field 5 is in no preset, and most runs leave it alone: the earlier write
                    // must then survive the commit.
                    if (start == WrittenBefore)
                        table->Fields(5).setValue(Variant(QStringLiteral("before")));
                }
                std::vector<int> ordinals;
                std::vector<Variant> oneValues;
                for (const auto& [ordinal, value] : run) {
                    ordinals.push_back(ordinal);
                    oneValues.push_back(value);
                }
                // Copied before either call, since both get writable pointers to their values and
                // may change them.
                std::vector<Variant> twoValues = oneValues;
                const int oneError =
                    errorOf([&] { one.takeValuesAndUpdate(ordinals.data(), oneValues.data(), ordinals.size()); });
                // An error raised by takeValues skips the Update, which leaves the edit pending;
                // the single call must stop in the same state. With "abc" refused by field 2, both
                // must also agree on field 0, written just before.
                const int twoError = errorOf([&] {
                    two.takeValues(ordinals.data(), twoValues.data(), ordinals.size());
                    two.Update();
                });
                ASSERT_EQ(oneError, twoError) << what;
                // Compared before the Updates below, which would hide a difference in edit mode.
                expectSame(what);
                // What a refused value left pending is committed alike.
                one.Update();
                two.Update();
                expectSame(what);
                // The lists are never cleared, so this compares everything heard so far.
                ASSERT_EQ(oneCalls.calls, twoCalls.calls) << what;
                // Removed so that the other starts run without a listener and the next run does
                // not add it a second time.
                if (start == Listened) {
                    one.removeListener(&oneCalls);
                    two.removeListener(&twoCalls);
                }
            }
        }
    }
    ASSERT_EQ(one.RecordCount(), two.RecordCount());
    // Only `one` is tested for its end; the equal counts asserted above keep `two` in step.
    for (one.MoveFirst(), two.MoveFirst(); !one.isEOF(); one.MoveNext(), two.MoveNext())
        expectSame("committed");
}

} // namespace
} // namespace adodb::test
