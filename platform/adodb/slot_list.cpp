/*
 * Holds distinct ints in ascending order in one of two forms: with a capacity of 0 a single slot
 * lies inside the object, otherwise an array the object owns holds them. insert goes over to an
 * array when a second slot comes, and erase goes back only once the last slot has left. The
 * searches are binary, so each change must keep the order.
 */
#include "platform/adodb/slot_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace adodb {

SlotList::SlotList(SlotList&& other) noexcept : m_size(other.m_size), m_capacity(other.m_capacity)
{
    // Chosen only once m_capacity is taken over, since inPlace goes by it to tell which union
    // member is live.
    if (inPlace())
        m_one = other.m_one;
    else
        m_many = other.m_many;
    other.m_size = 0;
    other.m_capacity = 0;
}

SlotList& SlotList::operator=(SlotList&& other) noexcept
{
    if (this != &other) {
        release();
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        if (inPlace())
            m_one = other.m_one;
        else
            m_many = other.m_many;
    }
    return *this;
}

void SlotList::release()
{
    if (!inPlace())
        delete[] m_many;
    m_size = 0;
    m_capacity = 0;
}

bool SlotList::insert(int slot)
{
    if (m_size == 0 && inPlace()) {
        m_one = slot;
        m_size = 1;
        return true;
    }
    int* first = data();
    // Rows mostly come in the order of their slots: the new one goes last.
    int* at = first[m_size - 1] < slot ? first + m_size : std::lower_bound(first, first + m_size, slot);
    if (at != first + m_size && *at == slot)
        return false;
    const size_t before = size_t(at - first);
    if (m_size == (inPlace() ? 1u : m_capacity)) {
        const uint32_t capacity = m_size < 2 ? 4 : m_size * 2;
        int* grown = new int[capacity];
        std::memcpy(grown, first, before * sizeof(int));
        std::memcpy(grown + before + 1, first + before, (m_size - before) * sizeof(int));
        if (!inPlace())
            delete[] m_many;
        // Set after the copies: for a slot held in place `first` points at m_one, which shares its
        // storage with m_many and is overwritten here.
        m_many = grown;
        m_capacity = capacity;
        m_many[before] = slot;
    } else {
        std::memmove(first + before + 1, first + before, (m_size - before) * sizeof(int));
        first[before] = slot;
    }
    ++m_size;
    return true;
}

bool SlotList::erase(int slot)
{
    int* first = data();
    int* last = first + m_size;
    int* at = std::lower_bound(first, last, slot);
    if (at == last || *at != slot)
        return false;
    std::memmove(at, at + 1, size_t(last - at - 1) * sizeof(int));
    --m_size;
    if (m_size == 0)
        release();
    return true;
}

std::optional<int> SlotList::nearest(int from, bool forward) const
{
    const int* first = begin();
    const int* last = end();
    if (forward) {
        const int* at = std::lower_bound(first, last, from);
        return at == last ? std::nullopt : std::optional<int>(*at);
    }
    // With slots 3 and 7 and `from` 5, upper_bound lands on 7, so the answer is 3; from 7 it lands
    // on the end and gives 7 itself.
    const int* at = std::upper_bound(first, last, from);
    return at == first ? std::nullopt : std::optional<int>(*(at - 1));
}

} // namespace adodb
