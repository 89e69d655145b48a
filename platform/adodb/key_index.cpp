#include "platform/adodb/key_index.h"

#include <limits>

namespace adodb {

namespace {

// The same value of the same kind: Null and Null too, Empty and the empty
// text not.
bool sameValue(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return false;
    // Two texts, or two integers of one bits, are equal without the
    // general comparison.
    if (a.isText())
        return a.stringValue() == b.stringValue();
    switch (a.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::LongLong:
    case vb::VarType::Boolean:
        if (a.integerValue() == b.integerValue())
            return true;
        break;
    default: break;
    }
    return a.isNull() || a == b;
}

bool sameFields(const RowKeys& keys, const RowValues& a, const RowValues& b)
{
    for (const int field : keys.fields)
        if (!sameValue(a[size_t(field)], b[size_t(field)]))
            return false;
    return true;
}

bool sameRow(const RowValues& a, const RowValues& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Variant& x = a[i];
        const Variant& y = b[i];
        // Both read the value the rows share (a number that is not one
        // equals itself).
        if (&x == &y && x.type() != vb::VarType::Double && x.type() != vb::VarType::Date)
            continue;
        if (!sameValue(x, y))
            return false;
    }
    return true;
}

} // namespace

void KeyIndex::clear()
{
    for (Entry& entry : m_entries) {
        for (auto& [key, bucket] : entry.buckets)
            if (bucket.version)
                *bucket.version = std::numeric_limits<uint64_t>::max();
        *entry.left = std::numeric_limits<uint64_t>::max();
    }
    m_entries.clear();
}

KeyIndex::Entry* KeyIndex::entryOf(const RowKeys& keys)
{
    for (Entry& entry : m_entries)
        if (entry.keys == keys)
            return &entry;
    return nullptr;
}

const KeyIndex::Entry* KeyIndex::entryOf(const RowKeys& keys) const
{
    for (const Entry& entry : m_entries)
        if (entry.keys == keys)
            return &entry;
    return nullptr;
}

void KeyIndex::place(Entry& entry, const RowValues& values, int slot)
{
    m_values.clear();
    for (const int field : entry.keys.fields)
        m_values.push_back(&values[size_t(field)]);
    std::vector<QString>& made = m_made;
    made.clear();
    entry.keys.make(m_values, &made);
    if (entry.bySlot.size() <= size_t(slot))
        entry.bySlot.resize(size_t(slot) + 1);
    auto& in = entry.bySlot[size_t(slot)];
    for (QString& key : made) {
        // A key made in room of its own size is taken as it is, hashed once;
        // one with room to grow is let go of that room (which the index
        // never uses) only when the index keeps it.
        auto at = key.capacity() == key.size() ? entry.buckets.try_emplace(std::move(key)).first
                                               : entry.buckets.find(key);
        if (at == entry.buckets.end()) {
            key.squeeze();
            at = entry.buckets.try_emplace(std::move(key)).first;
        }
        Bucket& bucket = at->second;
        if (bucket.held.insert(slot)) {
            in.push_back(&bucket);
            touch(bucket);
        }
    }
    // The keys the index did not take go now.
    made.clear();
}

void KeyIndex::leave(Entry& entry, int slot)
{
    if (entry.bySlot.size() <= size_t(slot))
        return;
    for (Bucket* bucket : entry.bySlot[size_t(slot)]) {
        bucket->held.erase(slot);
        touch(*bucket);
        *entry.left = m_clock;
    }
    entry.bySlot[size_t(slot)].clear();
}

std::optional<int> KeyIndex::nearest(const RowKeys& keys, const QString& key, int from, bool forward) const
{
    const Entry* entry = entryOf(keys);
    if (!entry)
        return std::nullopt;
    const auto found = entry->buckets.find(key);
    if (found == entry->buckets.end())
        return std::nullopt;
    return found->second.held.nearest(from, forward);
}

int KeyIndex::count(const RowKeys& keys, const QString& key) const
{
    const Entry* entry = entryOf(keys);
    if (!entry)
        return 0;
    const auto found = entry->buckets.find(key);
    return found == entry->buckets.end() ? 0 : found->second.held.size();
}

KeyWatch KeyIndex::watch(const RowKeys& keys, const QString& key)
{
    Entry* entry = entryOf(keys);
    if (!entry)
        return KeyWatch();
    // A key without rows gets its bucket now, so that a row entering later
    // is seen.
    Bucket& bucket = entry->buckets[key];
    if (!bucket.version)
        bucket.version = std::make_shared<uint64_t>(m_clock);
    return KeyWatch(bucket.version);
}

KeyWatch KeyIndex::watchLeaving(const RowKeys& keys)
{
    const Entry* entry = entryOf(keys);
    return entry ? KeyWatch(entry->left) : KeyWatch();
}

void KeyIndex::update(const RowValues& before, const RowValues& after, int slot)
{
    if (m_entries.empty())
        return;
    if (before.empty()) {
        for (Entry& entry : m_entries)
            place(entry, after, slot);
        return;
    }
    if (sameRow(before, after))
        return;
    for (Entry& entry : m_entries) {
        if (sameFields(entry.keys, before, after)) {
            // Its keys stay; its rows changed.
            if (entry.bySlot.size() > size_t(slot))
                for (Bucket* bucket : entry.bySlot[size_t(slot)])
                    touch(*bucket);
            continue;
        }
        leave(entry, slot);
        place(entry, after, slot);
    }
}

void KeyIndex::erase(const RowValues& values, int slot)
{
    if (values.empty())
        return;
    for (Entry& entry : m_entries)
        leave(entry, slot);
}

} // namespace adodb
