#pragma once
// The items of a folder by the hash of one of their folded names, held flat.
// A look-up by name probes a short run of slots in one array (most names are
// held by one item, in the slot itself) instead of a bucket and its chain of
// nodes; the caller tests each item it is given, so items whose names only
// share part of the hash may come along.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace outlook::detail {

struct FolderRow;

class NameIndex {
public:
    // Room for `items` items of distinct names without growing.
    explicit NameIndex(size_t items = 0);

    void insert(size_t hash, const FolderRow* row);
    // Takes out the item `row` put in with `hash`; nothing when it is not in.
    void erase(size_t hash, const FolderRow* row);

    // Calls `visit` with every item put in with `hash` (and any that share
    // its slot), in no particular order.
    template <class Visit>
    void visit(size_t hash, Visit&& visit) const
    {
        const Slot* slot = find(keyOf(hash));
        if (!slot)
            return;
        visit(*slot->row);
        if (slot->more)
            for (const FolderRow* row : m_more[slot->more - 1])
                visit(*row);
    }

private:
    // One hash's items: the first in the slot, any others in a list of
    // m_more (`more` is its index + 1, 0 for none). An empty slot has no row.
    struct Slot {
        uint32_t key = 0;
        uint32_t more = 0;
        const FolderRow* row = nullptr;
    };

    // The hash mixed, so that its top bits place it whatever the hash's
    // own spread.
    static uint32_t keyOf(size_t hash) { return uint32_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> 32); }
    size_t home(uint32_t key) const { return key >> m_shift; }
    size_t mask() const { return m_slots.size() - 1; }

    const Slot* find(uint32_t key) const;
    void grow(size_t capacity);
    void place(const Slot& slot);
    void removeSlot(size_t index);
    std::vector<const FolderRow*>& moreOf(Slot& slot);
    void dropMore(Slot& slot);

    std::vector<Slot> m_slots; // a power of two of them
    unsigned m_shift = 32;
    size_t m_used = 0;
    std::vector<std::vector<const FolderRow*>> m_more;
    std::vector<uint32_t> m_freeMore;
};

} // namespace outlook::detail
