#pragma once
// Per searched field, the slots of the rows holding each value: built on a
// field's first search and kept current on every commit, so a Find costs the
// same on a large table as on a small one.

#include "platform/adodb/row_values.h"
#include "platform/adodb/slot_list.h"
#include "platform/adodb/variant.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace adodb {

// The key under which a stored value is indexed and searched; none for Null.
// Texts match without regard to case, other kinds by value.
std::optional<QString> keyOf(int type, const vb::Variant& stored);
// The key an index holds for a value, and finds it by: a text of ASCII as it
// is (the index compares its letters folded), any other as keyOf makes it.
std::optional<QString> heldKey(int type, const vb::Variant& stored);

// Keys compared as their ASCII letters fold: an index holds a key of ASCII
// text as the row's own text (sharing its characters), any other key folded,
// and finds either by its folded form.
// The hash is not noexcept on purpose: libstdc++'s unordered containers then
// keep each node's hash beside it (in the same allocation size), so a probe
// compares hashes instead of folding every other key of its bucket again.
struct FoldedKeyHash {
    using is_transparent = void;
    size_t operator()(QStringView key) const;
};
struct FoldedKeyEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept;
};

class FieldIndex {
public:
    using Slots = SlotList;
    // The rows of each key.
    using Holders = std::unordered_map<QString, Slots, FoldedKeyHash, FoldedKeyEqual>;

    void clear() { m_fields.clear(); }
    bool covers(int field) const { return m_fields.count(field) != 0; }
    // No field is indexed.
    bool empty() const { return m_fields.empty(); }

    // Indexes `field` of `type` when it is not yet: `forEachRow` calls its
    // argument with (slot, value) for every live row.
    template <class ForEachRow>
    void cover(int field, int type, ForEachRow&& forEachRow)
    {
        if (covers(field))
            return;
        Entry& entry = m_fields[field];
        entry.type = type;
        forEachRow([&](int slot, const vb::Variant& value) { entry.add(value, slot); });
    }

    // Slots holding `key` in an indexed field; null when none.
    const Slots* find(int field, const QString& key) const;
    // The slot nearest to `from` (at or after it going forward, at or before
    // it going back) whose key in an indexed field is `key`, or with
    // `prefix` begins with `key`; none when there is none. A prefix search
    // of a length not asked for before indexes the field's keys by their
    // beginnings of that length.
    std::optional<int> nearest(int field, const QString& key, bool prefix, int from, bool forward);

    // A row's values leaving or changing in the indexed fields. No values
    // (an empty list) are those of a row never committed: none is indexed.
    void erase(const RowValues& values, int slot);
    void update(const RowValues& before, const RowValues& after, int slot);

private:
    struct Entry {
        int type = 0;
        Holders holders;
        // Per prefix length searched, the rows by the beginnings of that
        // length of their keys (a shorter key is in none).
        std::vector<std::pair<qsizetype, Holders>> byPrefix;
        void add(const vb::Variant& value, int slot);
        void remove(const vb::Variant& value, int slot);
        const Holders& prefixes(qsizetype length);
    };
    std::unordered_map<int, Entry> m_fields;
};

} // namespace adodb
