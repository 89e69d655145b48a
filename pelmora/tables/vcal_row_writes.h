#pragma once
// Writes to a calendar table's current row gathered and made in one run, in
// the order they were put (adodb::Recordset::setValues): the row hears of
// them once. A field the table lacks raises where it is put, after what came
// before it, as a single write does; a caller that fails midway flushes what
// it put so far, so that the row holds what field-by-field writes would
// have left in it.

#include "pelmora/foundation/rowaccess.h"
#include "platform/adodb/recordset.h"

#include <array>
#include <cstddef>
#include <utility>

namespace vCal {

template <std::size_t N> class RowWrites {
public:
    explicit RowWrites(adodb::Recordset& table) : m_table(table) {}

    void put(int ordinal, vb::Variant value)
    {
        if (ordinal < 0 || m_count == N) {
            flush();
            rowaccess::set(m_table, ordinal, value);
            return;
        }
        m_ordinals[m_count] = ordinal;
        m_values[m_count] = std::move(value);
        ++m_count;
    }

    void flush()
    {
        const std::size_t n = std::exchange(m_count, 0);
        if (n > 0)
            m_table.setValues(m_ordinals.data(), m_values.data(), n);
    }

private:
    adodb::Recordset& m_table;
    std::array<int, N> m_ordinals{};
    std::array<vb::Variant, N> m_values;
    std::size_t m_count = 0;
};

} // namespace vCal
