#pragma once
// The slots of the rows that hold one key of an index, in ascending order.
// Most keys are held by one row: that slot is kept in place, and only a key
// of several rows takes an array of its own, so an index costs a few bytes
// per key beyond the key itself.

#include <cstdint>
#include <optional>

namespace adodb {

class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;
    SlotList(SlotList&& other) noexcept;
    SlotList& operator=(SlotList&& other) noexcept;
    ~SlotList() { release(); }

    bool empty() const { return m_size == 0; }
    int size() const { return int(m_size); }
    // Adds `slot`; false when it is there already.
    bool insert(int slot);
    // Removes `slot`; false when it is not there.
    bool erase(int slot);
    // The slot nearest to `from`: at or after it going forward, at or
    // before it going back; none when there is none.
    std::optional<int> nearest(int from, bool forward) const;

    const int* begin() const { return data(); }
    const int* end() const { return data() + m_size; }

private:
    bool inPlace() const { return m_capacity == 0; }
    const int* data() const { return inPlace() ? &m_one : m_many; }
    int* data() { return inPlace() ? &m_one : m_many; }
    void release();

    uint32_t m_size = 0;
    uint32_t m_capacity = 0; // 0: the one slot is held in place
    union {
        int m_one = 0;
        int* m_many;
    };
};

} // namespace adodb
