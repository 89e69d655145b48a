#pragma once
// The count a walk keeps of the rows it handles against its limit: the
// number of the current counted row from 1, a 16-bit count that a row which
// does not count lowers again. The walk goes on while the count is within
// the limit; once the row at the limit is done the walk has passed it. The
// count never goes beyond the limit, so a walk up to the most a 16-bit
// count holds (32,767) ends as any other instead of overflowing.

#include "platform/errors/numbers.h"

#include <cstdint>

namespace AutoSync {

class WalkCounter {
public:
    explicit WalkCounter(int16_t limit) : m_limit(limit) {}

    // Whether the current row is within the limit.
    bool within() const { return !m_passed && m_count <= m_limit; }
    bool passed() const { return !within(); }
    // On to the next row.
    void next()
    {
        if (m_count >= m_limit)
            m_passed = true;
        else
            m_count = vb::add16(m_count, 1);
    }
    // The count itself, for the steps that lower it.
    int16_t& count() { return m_count; }

private:
    int16_t m_limit;
    int16_t m_count = 1;
    bool m_passed = false;
};

} // namespace AutoSync
