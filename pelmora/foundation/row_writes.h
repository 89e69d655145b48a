#pragma once
// Writes to a table's current row gathered and made in one run, in the order
// they were put (adodb::Recordset::takeValues): the row hears of them once.
// Each value is made in its place in the run and moved on into the row.
//
// A field the table lacks (ordinal -1) raises where it is put, after what
// came before it is written, as a single write does; a caller that fails
// midway flushes what it put so far, so that the row holds what
// field-by-field writes would have left in it. What is not flushed is
// dropped with the run.

#include "pelmora/foundation/rowaccess.h"
#include "platform/adodb/recordset.h"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace rowaccess {

template <std::size_t N> class RowWrites {
public:
    explicit RowWrites(adodb::Recordset& table) : m_table(table) {}
    RowWrites(const RowWrites&) = delete;
    RowWrites& operator=(const RowWrites&) = delete;
    ~RowWrites() { std::destroy_n(values(), m_count); }

    // `value` is anything a vb::Variant is made from, a Variant too.
    // Inline where it is called: a row's values are put one by one.
    template <class T> __attribute__((always_inline)) void put(int ordinal, T&& value)
    {
        if (ordinal < 0 || m_count == N) [[unlikely]] {
            putAlone(ordinal, vb::Variant(std::forward<T>(value)));
            return;
        }
        m_ordinals[m_count] = ordinal;
        std::construct_at(values() + m_count, std::forward<T>(value));
        ++m_count;
    }

    void flush()
    {
        if (m_count == 0)
            return;
        // Empty again whether the write succeeds or raises.
        const Drop drop{values(), std::exchange(m_count, 0)};
        m_table.takeValues(m_ordinals.data(), drop.values, drop.count);
    }

    // flush, then the row committed (adodb::Recordset::Update) in the same
    // step.
    void flushAndUpdate()
    {
        if (m_count == 0) {
            m_table.Update();
            return;
        }
        const Drop drop{values(), std::exchange(m_count, 0)};
        m_table.takeValuesAndUpdate(m_ordinals.data(), drop.values, drop.count);
    }

private:
    // A write of its own, after the run so far.
    __attribute__((noinline)) void putAlone(int ordinal, const vb::Variant& value)
    {
        flush();
        set(m_table, ordinal, value);
    }

    struct Drop {
        vb::Variant* values;
        std::size_t count;
        ~Drop() { std::destroy_n(values, count); }
    };

    vb::Variant* values() { return std::launder(reinterpret_cast<vb::Variant*>(m_storage)); }

    adodb::Recordset& m_table;
    std::array<int, N> m_ordinals;
    alignas(vb::Variant) std::byte m_storage[N * sizeof(vb::Variant)];
    std::size_t m_count = 0;
};

} // namespace rowaccess
