/*
 * Open addressing with linear probing: a key's top bits give its home slot and a search walks on,
 * wrapping at the end, until it meets the key or an empty slot. insert(), find() and erase() rest
 * on two rules: at least one slot stays empty, so that a probe ends, and no gap lies between a
 * key's home and its slot. Further rows of a key go to a list in m_more, whose number is reused
 * once the list is empty.
 */
#include "platform/outlook/nameindex_p.h"

#include <algorithm>
#include <bit>

namespace outlook::detail {

namespace {

// At most three slots in four are used: runs stay short.
size_t capacityFor(size_t used)
{
    // 12 keys fit in 16 slots (48 > 48 fails), 13 need 32. At least 16 slots also keep m_shift at
    // 28 or less; a shift of a 32-bit key by 32 would be undefined.
    size_t capacity = 16;
    while (used * 4 > capacity * 3)
        capacity *= 2;
    return capacity;
}

} // namespace

NameIndex::NameIndex(size_t items)
{
    grow(capacityFor(items));
}

const NameIndex::Slot* NameIndex::find(uint32_t key) const
{
    for (size_t i = home(key);; i = (i + 1) & mask()) {
        const Slot& slot = m_slots[i];
        if (!slot.row)
            return nullptr;
        if (slot.key == key)
            return &slot;
    }
}

void NameIndex::grow(size_t capacity)
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(capacity, Slot{});
    m_shift = 32 - unsigned(std::countr_zero(capacity));
    // Slots are copied whole, so their list numbers stay valid and m_used does not change.
    for (const Slot& slot : old)
        if (slot.row)
            place(slot);
}

void NameIndex::place(const Slot& slot)
{
    size_t i = home(slot.key);
    while (m_slots[i].row)
        i = (i + 1) & mask();
    m_slots[i] = slot;
}

void NameIndex::insert(size_t hash, const FolderRow* row)
{
    const uint32_t key = keyOf(hash);
    size_t i = home(key);
    for (; m_slots[i].row; i = (i + 1) & mask()) {
        if (m_slots[i].key == key) {
            moreOf(m_slots[i]).push_back(row);
            return;
        }
    }
    // Tested only for a new key. Growing moves the slots, which makes `i` stale, so place() probes
    // again.
    if ((m_used + 1) * 4 > m_slots.size() * 3) {
        grow(m_slots.size() * 2);
        place(Slot{key, 0, row});
    } else {
        m_slots[i] = Slot{key, 0, row};
    }
    ++m_used;
}

std::vector<const FolderRow*>& NameIndex::moreOf(Slot& slot)
{
    if (!slot.more) {
        if (m_freeMore.empty()) {
            m_more.emplace_back();
            slot.more = uint32_t(m_more.size());
        } else {
            slot.more = m_freeMore.back();
            m_freeMore.pop_back();
        }
    }
    return m_more[slot.more - 1];
}

void NameIndex::dropMore(Slot& slot)
{
    // A slot keeps a list number only while that list holds a row; erase() relies on this when it
    // calls back() unchecked.
    if (!slot.more || !m_more[slot.more - 1].empty())
        return;
    m_freeMore.push_back(slot.more);
    slot.more = 0;
}

void NameIndex::erase(size_t hash, const FolderRow* row)
{
    const Slot* found = find(keyOf(hash));
    if (!found)
        return;
    const size_t index = size_t(found - m_slots.data());
    Slot& slot = m_slots[index];
    if (slot.row == row) {
        if (!slot.more) {
            removeSlot(index);
            return;
        }
        // The last of the others takes the slot.
        std::vector<const FolderRow*>& more = m_more[slot.more - 1];
        slot.row = more.back();
        more.pop_back();
        dropMore(slot);
        return;
    }
    if (!slot.more)
        return;
    std::vector<const FolderRow*>& more = m_more[slot.more - 1];
    const auto it = std::find(more.begin(), more.end(), row);
    if (it == more.end())
        return;
    *it = more.back();
    more.pop_back();
    dropMore(slot);
}

void NameIndex::removeSlot(size_t index)
{
    // The slots after it in its run move back where their probe passes the
    // gap, so that no run breaks before an item it holds.
    size_t gap = index;
    for (size_t j = (gap + 1) & mask(); m_slots[j].row; j = (j + 1) & mask()) {
        // A slot moves when its home is at or before the gap, counted round the array: with the
        // gap at 3, the slot at 4 moves if its home is 3 and stays if it is 4.
        if (((j - home(m_slots[j].key)) & mask()) >= ((j - gap) & mask())) {
            m_slots[gap] = m_slots[j];
            gap = j;
        }
    }
    m_slots[gap] = Slot{};
    --m_used;
}

} // namespace outlook::detail
