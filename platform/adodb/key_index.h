#pragma once
// Rows found by keys that their caller makes from several of their values,
// where one field's value does not tell rows apart: one index per key maker,
// kept current on every commit as the field indexes are. Each key has a
// version that grows whenever a row enters or leaves the key's rows or one of
// them changes, so that a caller can tell that what it drew from them holds.

#include "platform/adodb/row_values.h"
#include "platform/adodb/slot_list.h"
#include "platform/adodb/variant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace adodb {

using vb::Variant;

// A key maker: `make` gets the values of `fields` (ordinals, in that order)
// of one row and adds its keys (none, one or several). The same maker and
// fields always name the same index.
struct RowKeys {
    using Make = void (*)(const std::vector<const Variant*>& values, std::vector<QString>* keys);
    Make make = nullptr;
    std::vector<int> fields;
    bool operator==(const RowKeys&) const = default;
};

// Whether the rows of one key are as they were when the watch was taken: none
// entered or left them and none of them changed. A default watch, and every
// watch once its index is dropped (a new order, a closed table), has seen a
// change.
class KeyWatch {
public:
    KeyWatch() = default;
    bool changed() const { return !m_version || *m_version != m_seen; }

private:
    friend class KeyIndex;
    explicit KeyWatch(std::shared_ptr<const uint64_t> version) : m_version(std::move(version)), m_seen(*m_version) {}
    std::shared_ptr<const uint64_t> m_version;
    uint64_t m_seen = 0;
};

class KeyIndex {
public:
    KeyIndex() = default;
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;
    ~KeyIndex() { clear(); }

    // Drops every index; their watches see a change.
    void clear();
    bool covers(const RowKeys& keys) const { return entryOf(keys) != nullptr; }
    // No index is built.
    bool empty() const { return m_entries.empty(); }
    // Builds the index of `keys` unless it is there: `forEachRow` calls its
    // argument with (slot, values) for every live row.
    template <class ForEachRow>
    void cover(const RowKeys& keys, ForEachRow&& forEachRow)
    {
        if (covers(keys))
            return;
        Entry& entry = m_entries.emplace_back();
        entry.keys = keys;
        forEachRow([&](int slot, const RowValues& values) { place(entry, values, slot); });
    }

    // The slot nearest to `from` (at or after it going forward, at or before
    // it going back) holding `key`; none when none does.
    std::optional<int> nearest(const RowKeys& keys, const QString& key, int from, bool forward) const;
    int count(const RowKeys& keys, const QString& key) const;
    KeyWatch watch(const RowKeys& keys, const QString& key);
    // A watch that sees a change once any row leaves any key of the index
    // (deleted, or its values changed away from the key); rows entering a
    // key are not seen.
    KeyWatch watchLeaving(const RowKeys& keys);

    // A row's values changing, or leaving; no values before are those of a
    // row never committed.
    void update(const RowValues& before, const RowValues& after, int slot);
    void erase(const RowValues& values, int slot);

private:
    struct Bucket {
        SlotList held;
        // Made when the key is first watched: a key no one watches needs none.
        std::shared_ptr<uint64_t> version;
    };
    // Qt's hash of a text, not noexcept on purpose: libstdc++ then keeps each
    // node's hash beside it (in the same allocation size), so a probe
    // compares hashes instead of hashing every other key of its bucket again.
    struct KeyHash {
        size_t operator()(const QString& key) const { return std::hash<QString>()(key); }
    };
    struct Entry {
        RowKeys keys;
        std::unordered_map<QString, Bucket, KeyHash> buckets;
        std::vector<std::vector<Bucket*>> bySlot; // the buckets each slot's row is in
        std::shared_ptr<uint64_t> left = std::make_shared<uint64_t>(0); // a row left a key
    };

    Entry* entryOf(const RowKeys& keys);
    const Entry* entryOf(const RowKeys& keys) const;
    void place(Entry& entry, const RowValues& values, int slot);
    void leave(Entry& entry, int slot);
    void touch(Bucket& bucket)
    {
        ++m_clock;
        if (bucket.version)
            *bucket.version = m_clock;
    }

    std::vector<Entry> m_entries;
    // A row's values and keys while it is placed: their buffers serve every
    // row placed.
    std::vector<const Variant*> m_values;
    std::vector<QString> m_made;
    uint64_t m_clock = 0; // never goes back, so a watch never sees an old version again
};

} // namespace adodb
