/*
 * Maps the keys of each indexed field to the slots of the rows holding them, so a search is a
 * lookup instead of a scan. Rows enter through cover and update and leave through update and
 * erase; the old values passed must be those indexed, or stale slots remain. Maps by key beginning
 * are made when a prefix length is first searched, and add and remove then maintain them with the
 * main map. Hash and equality both fold ASCII letters, so a key held as written is found by its
 * folded form.
 */
#include "platform/adodb/field_index.h"

#include "platform/adodb/field_names.h"
#include "platform/adodb/field_types.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace adodb {

std::optional<QString> keyOf(int type, const vb::Variant& stored)
{
    if (stored.isNull() || stored.isEmpty())
        return std::nullopt;
    if (isTextType(type))
        return foldCase(stored.stringValue());
    // 17 significant digits are enough to tell any two different doubles apart.
    return QString::number(stored.numberValue(), 'g', 17);
}

namespace {

constexpr char16_t foldKeyUnit(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Four UTF-16 units of `at` as one word.
inline uint64_t fourUnits(const char16_t* at)
{
    // Copied rather than read through a cast pointer, since the units need not be aligned for a
    // 64-bit read.
    uint64_t units;
    std::memcpy(&units, at, sizeof units);
    return units;
}

bool isAsciiText(const QString& text)
{
    // Four units at a time: a key is looked up on every search.
    const char16_t* units = QStringView(text).utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    // The mask keeps bits 7 to 15 of each unit, so the result is zero only when all four are below
    // 0x80: 0x41 gives 0, 0xE9 gives 0x80.
    for (; i + 4 <= size; i += 4)
        if (fourUnits(units + i) & 0xFF80FF80FF80FF80ull)
            return false;
    for (; i < size; ++i)
        if (units[i] >= 0x80)
            return false;
    return true;
}

// The same stored value, whose key is then the same without making it.
bool sameStored(const vb::Variant& a, const vb::Variant& b)
{
    // False only means "not known to be the same"; update then compares the keys themselves.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: return true;
    case vb::VarType::String: return a.stringValue() == b.stringValue();
    case vb::VarType::Double:
    case vb::VarType::Date: return std::bit_cast<uint64_t>(a.numberValue()) == std::bit_cast<uint64_t>(b.numberValue());
    default: return a.integerValue() == b.integerValue();
    }
}

} // namespace

std::optional<QString> heldKey(int type, const vb::Variant& stored)
{
    // A text field's value that is not itself text, or goes beyond ASCII, takes the folded key
    // from keyOf.
    if (isTextType(type) && stored.isText() && isAsciiText(stored.stringValue()))
        return stored.stringValue();
    return keyOf(type, stored);
}

size_t FoldedKeyHash::operator()(QStringView key) const
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ uint64_t(key.size());
    // Must fold exactly as FoldedKeyEqual does, because equal keys have to hash alike.
    for (const QChar c : key)
        h = (h ^ foldKeyUnit(c.unicode())) * 0xff51afd7ed558ccdull;
    // Multiplication carries upwards only, so the high bits are mixed back into the low ones.
    return size_t(h ^ (h >> 29));
}

bool FoldedKeyEqual::operator()(QStringView a, QStringView b) const noexcept
{
    // Folding a unit does not change the length, so keys of different lengths cannot match.
    if (a.size() != b.size())
        return false;
    // The units that are the same as they are, four at a time (the key
    // sought is mostly written as the key held), then folded from the first
    // four that differ.
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype size = a.size();
    qsizetype i = 0;
    while (i + 4 <= size && fourUnits(x + i) == fourUnits(y + i))
        i += 4;
    for (; i < size; ++i)
        if (foldKeyUnit(x[i]) != foldKeyUnit(y[i]))
            return false;
    return true;
}

namespace {

void addTo(FieldIndex::Holders& holders, const QString& key, qsizetype length, int slot)
{
    // Looked up as a view, so a string is made only for a beginning not yet held. The key must
    // have at least `length` units.
    const QStringView start = QStringView(key).first(length);
    auto it = holders.find(start);
    if (it == holders.end())
        it = holders.try_emplace(key.left(length)).first;
    it->second.insert(slot);
}

void removeFrom(FieldIndex::Holders& holders, QStringView start, int slot)
{
    const auto it = holders.find(start);
    if (it == holders.end())
        return;
    it->second.erase(slot);
    // A key without rows is dropped, so finding a key means that some row holds it.
    if (it->second.empty())
        holders.erase(it);
}

} // namespace

void FieldIndex::Entry::add(const vb::Variant& value, int slot)
{
    auto key = heldKey(type, value);
    if (!key)
        return;
    // The prefix maps come first because the key is moved away below. If an equal key is already
    // held, its spelling stays: "abc" joins the rows under "ABC".
    for (auto& [length, starts] : byPrefix)
        if (key->size() >= length)
            addTo(starts, *key, length, slot);
    holders.try_emplace(std::move(*key)).first->second.insert(slot);
}

void FieldIndex::Entry::remove(const vb::Variant& value, int slot)
{
    // The folded key finds the entry however it was spelled when it was added.
    const auto key = keyOf(type, value);
    if (!key)
        return;
    removeFrom(holders, *key, slot);
    for (auto& [length, starts] : byPrefix)
        if (key->size() >= length)
            removeFrom(starts, QStringView(*key).first(length), slot);
}

// The result refers into a vector that grows with each new length, so use it before asking for
// another.
const FieldIndex::Holders& FieldIndex::Entry::prefixes(qsizetype length)
{
    for (const auto& [made, starts] : byPrefix)
        if (made == length)
            return starts;
    // Each beginning's rows gathered and put in order first, so that
    // building costs n log n however many keys share a beginning.
    std::unordered_map<QString, std::vector<int>, FoldedKeyHash, FoldedKeyEqual> gathered;
    for (const auto& [key, rows] : holders) {
        // The same limit as in add and remove; the three must agree for the map to stay current.
        if (key.size() < length)
            continue;
        auto it = gathered.find(QStringView(key).first(length));
        if (it == gathered.end())
            it = gathered.try_emplace(key.left(length)).first;
        it->second.insert(it->second.end(), rows.begin(), rows.end());
    }
    Holders& starts = byPrefix.emplace_back(length, Holders()).second;
    starts.reserve(gathered.size());
    for (auto& [start, rows] : gathered) {
        std::sort(rows.begin(), rows.end());
        SlotList& held = starts[start];
        for (const int slot : rows)
            held.insert(slot);
    }
    return starts;
}

const FieldIndex::Slots* FieldIndex::find(int field, const QString& key) const
{
    // Null also means that the field is not indexed; covers tells the two apart.
    const auto entry = m_fields.find(field);
    if (entry == m_fields.end())
        return nullptr;
    const auto found = entry->second.holders.find(key);
    return found == entry->second.holders.end() ? nullptr : &found->second;
}

std::optional<int> FieldIndex::nearest(int field, const QString& key, bool prefix, int from, bool forward)
{
    const auto found = m_fields.find(field);
    if (found == m_fields.end())
        return std::nullopt;
    Entry& entry = found->second;
    if (!prefix) {
        const auto held = entry.holders.find(key);
        return held == entry.holders.end() ? std::nullopt : held->second.nearest(from, forward);
    }
    // The key's own length picks the map: "smi" looks among beginnings of three units and finds
    // "Smith" under "Smi".
    const Holders& starts = entry.prefixes(key.size());
    const auto held = starts.find(key);
    return held == starts.end() ? std::nullopt : held->second.nearest(from, forward);
}

void FieldIndex::erase(const RowValues& values, int slot)
{
    if (values.empty())
        return;
    for (auto& [field, entry] : m_fields)
        entry.remove(values[size_t(field)], slot);
}

void FieldIndex::update(const RowValues& before, const RowValues& after,
                        int slot)
{
    for (auto& [field, entry] : m_fields) {
        if (before.empty()) {
            entry.add(after[size_t(field)], slot);
            continue;
        }
        // The cheap comparison comes first, sparing unchanged fields the making of two keys.
        if (sameStored(before[size_t(field)], after[size_t(field)]))
            continue;
        const auto oldKey = keyOf(entry.type, before[size_t(field)]);
        const auto newKey = keyOf(entry.type, after[size_t(field)]);
        // A change from "Smith" to "SMITH" leaves the key as it was, so the index is not touched.
        if (oldKey == newKey)
            continue;
        entry.remove(before[size_t(field)], slot);
        entry.add(after[size_t(field)], slot);
    }
}

} // namespace adodb
