// Verwaltung: the free phone index.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/sync/verwaltung.h"
#include "platform/errors/numbers.h"
#include "platform/rlx/rlx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Verwaltung {

namespace {

// The number of a contact's phone book file ("7.vcf"): a contact read from
// the phone holds that index without carrying it in its EntryID.
bool fileIndex(const QString& file, double& number)
{
    static const QLatin1String suffix(".vcf");
    if (!file.endsWith(suffix, Qt::CaseInsensitive))
        return false;
    bool ok = false;
    number = file.chopped(suffix.size()).toInt(&ok);
    return ok;
}

QString indexKey(int64_t index)
{
    return QString::number(index);
}

QString textOf(const vb::Variant& value)
{
    return value.isNull() || value.isEmpty() ? QString() : value.toString();
}

// Phone indexes are never negative (-1 stands for none, as in a new row).
constexpr int kLastIndex = std::numeric_limits<int16_t>::max();

// The phone indexes a row uses, as keys: its EntryID read as a whole number
// and, for a contact row, the number of its phone book file.
void usedIndexKeys(const std::vector<const vb::Variant*>& values, std::vector<QString>* keys)
{
    const auto add = [&](double number) {
        if (number == std::floor(number) && number >= 0 && number <= kLastIndex)
            keys->push_back(indexKey(int64_t(number)));
    };
    double number = 0;
    if (vb::parseNumber(textOf(*values[0]), number))
        add(number);
    if (values.size() > 1 && fileIndex(textOf(*values[1]), number))
        add(number);
}

adodb::RowKeys usedIndexes(const adodb::Recordset& table)
{
    static const rowaccess::FieldList<1> fields{{"EntryID"}};
    std::vector<int> ordinals{fields.in(table)[0]};
    // Only contact rows have a phone book file.
    if (const int file = table.Fields().indexOf(QStringLiteral("MobileID")); file >= 0)
        ordinals.push_back(file);
    return adodb::RowKeys{usedIndexKeys, std::move(ordinals)};
}

// What the last search learnt of a table: every index of the range below
// `floor` is used by a row. It holds while no row has left its index since,
// so that writing entry after entry searches each range index about once.
struct UsedFloor {
    const adodb::Recordset* table = nullptr;
    adodb::RowKeys keys;
    int first = 0;
    int last = -1;
    int floor = 0;
    adodb::KeyWatch leaving;
};

UsedFloor usedFloor;

} // namespace

bool GetFreeMobileEntryID(adodb::Recordset& table, int16_t& index, const QSet<int>* alsoUsed)
{
    static const ClearOnReset clear([] { usedFloor = {}; });
    index = -1;
    bool chosen = false;
    trappedVoid("Verwaltung", "GetFreeMobileEntryID", [&] {
        const int first = std::max(0, int(prog().MobileIndexRange.First));
        const int last = std::min(kLastIndex, int(prog().MobileIndexRange.Last));
        if (last < first)
            return;
        // The lowest index of the range used by no row's EntryID or phone
        // book file, found through the table's index of the rows' keys
        // (kept current as rows change), and not in `alsoUsed`.
        const adodb::RowKeys keys = usedIndexes(table);
        const auto usedByRow = [&](int i) { return table.KeyCount(keys, indexKey(i)) > 0; };
        UsedFloor& seen = usedFloor;
        if (seen.table != &table || !(seen.keys == keys) || seen.first != first || seen.last != last
            || seen.leaving.changed()) {
            seen = UsedFloor{&table, keys, first, last, first, table.WatchKeysLeaving(keys)};
        }
        int i = seen.floor;
        while (i <= last && usedByRow(i))
            ++i;
        seen.floor = i;
        while (i <= last && ((alsoUsed && alsoUsed->contains(i)) || usedByRow(i)))
            ++i;
        if (i <= last) {
            index = int16_t(i);
            chosen = true;
        }
    });
    return chosen;
}

int16_t TakeFreeMobileEntryID(adodb::Recordset& table)
{
    int16_t index = -1;
    if (!GetFreeMobileEntryID(table, index))
        vb::Raise(rlx::code::MEMORYFULL, QStringLiteral("Verwaltung"));
    return index;
}

} // namespace Verwaltung
