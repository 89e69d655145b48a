#pragma once
// The values of a committed row. The phone's tables have many fields and
// most of a row's hold Null, an empty text, a flag or 0: those are kept as a
// few bits each and read as one value that every row shares, the others in
// field order. An edit works on a full copy (copyTo) and hands it back at
// its commit (keep).

#include "platform/adodb/variant.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace adodb {

using vb::Variant;

class RowValues {
public:
    // The values of `full`, taken from it: it is left with as many values,
    // some of them moved from. The buffer this held serves again when it
    // fits.
    void keep(std::vector<Variant>& full);
    // No values: a row that was never committed, or deleted.
    void clear() noexcept;

    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    const Variant& operator[](size_t field) const
    {
        if (m_size > kMaxFields)
            return m_held[field];
        const size_t word = field / 64;
        const uint64_t bit = uint64_t(1) << (field % 64);
        if (m_shared[word] & bit)
            return sharedValue(kindOf(word, bit));
        size_t before = size_t(std::popcount(m_shared[word] & (bit - 1)));
        if (word == 1)
            before += size_t(std::popcount(m_shared[0]));
        return m_held[field - before];
    }
    // Every value, in field order, into `out` (its buffer kept).
    void copyTo(std::vector<Variant>& out) const;
    // f(field, value) for the first `count` values in field order, read in
    // one walk rather than each by its field.
    template <class F>
    void forEach(size_t count, F&& f) const
    {
        count = std::min(count, size_t(m_size));
        if (m_size > kMaxFields) {
            for (size_t field = 0; field < count; ++field)
                f(field, m_held[field]);
            return;
        }
        auto held = m_held.begin();
        for (size_t field = 0; field < count; ++field) {
            const size_t word = field / 64;
            const uint64_t bit = uint64_t(1) << (field % 64);
            if (m_shared[word] & bit)
                f(field, sharedValue(kindOf(word, bit)));
            else
                f(field, *held++);
        }
    }

private:
    // Rows of more fields hold every value.
    static constexpr size_t kMaxFields = 128;
    static constexpr int kKindBits = 3;
    // The shared values by kind: Null, Empty, the null text, the empty
    // text, False, True and 0 as a Long and a LongLong; -1 for a value of
    // none of them.
    static const Variant& sharedValue(int kind) { return s_sharedValues[size_t(kind)]; }
    static const std::array<Variant, 8> s_sharedValues;
    static int sharedKind(const Variant& v);
    int kindOf(size_t word, uint64_t bit) const
    {
        int kind = 0;
        for (int b = 0; b < kKindBits; ++b)
            if (m_kind[size_t(b)][word] & bit)
                kind |= 1 << b;
        return kind;
    }

    // Bit f % 64 of word f / 64: field f holds the shared value of its kind,
    // whose number's bits are in m_kind.
    std::array<uint64_t, 2> m_shared{};
    std::array<std::array<uint64_t, 2>, kKindBits> m_kind{};
    uint32_t m_size = 0;
    std::vector<Variant> m_held;
};

} // namespace adodb
