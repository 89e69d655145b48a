#pragma once
// The values of a committed row, in one block of memory. The phone's tables
// have many fields and most of a row's hold Null, an empty text, a flag or 0:
// those read as one value that every row shares. A field that holds its
// table's usual value for it (the same text in every row) reads the table's
// copy. A value that another field of the row holds too (a text copied into
// a second field, the same number) is held once, and both fields read it. A
// byte per field tells which. An edit works on a full copy (copyTo) and
// hands it back at its commit (keep).

#include "platform/adodb/variant.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace adodb {

using vb::Variant;

class RowValues {
public:
    RowValues() = default;
    RowValues(RowValues&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    RowValues& operator=(RowValues&& other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    RowValues(const RowValues&) = delete;
    RowValues& operator=(const RowValues&) = delete;
    ~RowValues() { clear(); }

    class Usual;
    // What an edit left as it began: field f, unless `written` has its bit
    // (kMaxFields bits), still holds the value its code codes[f] names: a
    // shared or usual value through `byCode`, or with kHeld, held[code &
    // ~kHeld].
    struct Unwritten {
        const uint8_t* codes;
        const Variant* byCode;
        const uint64_t* written;
        const Variant* held;
    };
    static constexpr size_t kMaxFields = 128;
    // The value field `field` began with.
    static const Variant& startValue(const Unwritten& start, size_t field)
    {
        const uint8_t code = start.codes[field];
        return code & kHeld ? start.held[code & ~kHeld] : start.byCode[code];
    }
    // The values of `full`, taken from it: it is left with as many values,
    // some of them moved from. The block this held serves again when it
    // fits. `usual`: the table's usual values, when it has them. With
    // `unwritten`, only the fields it names as written are read from `full`
    // (the others may hold anything); the others keep their codes, or are
    // coded anew from their start values, copied.
    void keep(std::vector<Variant>& full, Usual* usual = nullptr, const Unwritten* unwritten = nullptr);
    // keep with `unwritten` for a row of up to kMaxFields fields, a written
    // field's value read from (and moved on from) *taken[f] rather than from
    // a full copy of the row: `taken` has a place for each field, read only
    // for those `unwritten` names as written.
    void keepTaken(Variant* const* taken, size_t size, Usual* usual, const Unwritten& unwritten);
    // This row's codes and values as an edit of it starts from them; false
    // for a row of no values or of more than kMaxFields fields. They stay
    // while the row keeps its values.
    bool unwrittenOf(const uint64_t* written, Unwritten& out) const
    {
        if (empty() || m_block->size > kMaxFields)
            return false;
        out = Unwritten{m_block->codes(), m_block->byCode, written, m_block->values()};
        return true;
    }
    // The codes of `values` into `out`, which has room for kMaxFields: a
    // shared value's, else kHeld with the field's place, so that the values
    // themselves serve as the held ones of a new row made from them.
    static void startCodes(const std::vector<Variant>& values, uint8_t* out);
    // Those of a row of Nulls.
    static const uint8_t* nullCodes();
    static const Variant* sharedByCode() { return s_sharedValues.data(); }
    // The values of `other` (another table's row), held as keep would hold
    // them for a table of `usual`: its held values copied as they are, the
    // usual values of its table read from this table's or held.
    void copyFrom(const RowValues& other, Usual* usual = nullptr);
    // No values: a row that was never committed, or deleted.
    void clear() noexcept;
    // No values either, but the block stays for a keep or copyFrom to fill
    // again without allocating one.
    void dropValues() noexcept;
    bool holdsBlock() const { return m_block != nullptr; }

    bool empty() const { return !m_block || m_block->size == 0; }
    size_t size() const { return m_block ? m_block->size : 0; }
    // Inline wherever a value is read: it is the most frequent look-up.
    __attribute__((always_inline)) const Variant& operator[](size_t field) const
    {
        const Variant* held = m_block->values();
        if (m_block->size > kMaxFields)
            return held[field];
        return valueOf(m_block->codes()[field], held);
    }
    // The value of each of the `count` fields at `ordinals`, or null for
    // an ordinal not below `fields`, into `out`; the row has values.
    void peek(const int* ordinals, size_t count, size_t fields, const Variant** out) const
    {
        const Variant* held = m_block->values();
        if (m_block->size > kMaxFields) {
            for (size_t i = 0; i < count; ++i)
                out[i] = size_t(unsigned(ordinals[i])) < fields ? held + ordinals[i] : nullptr;
            return;
        }
        const uint8_t* codes = m_block->codes();
        const Variant* byCode = m_block->byCode;
        for (size_t i = 0; i < count; ++i) {
            const size_t ordinal = unsigned(ordinals[i]);
            if (ordinal >= fields) {
                out[i] = nullptr;
                continue;
            }
            const uint8_t code = codes[ordinal];
            out[i] = code & kHeld ? held + (code & ~kHeld) : byCode + code;
        }
    }
    // Every value, in field order, into `out` (its buffer kept).
    void copyTo(std::vector<Variant>& out) const;
    // f(field, value) for the first `count` values in field order.
    template <class F>
    void forEach(size_t count, F&& f) const
    {
        count = std::min(count, size());
        if (count == 0)
            return;
        const Variant* held = m_block->values();
        if (m_block->size > kMaxFields) {
            for (size_t field = 0; field < count; ++field)
                f(field, held[field]);
            return;
        }
        const uint8_t* codes = m_block->codes();
        for (size_t field = 0; field < count; ++field)
            f(field, valueOf(codes[field], held));
    }

private:
    // Rows of more than kMaxFields fields hold every value, in field order.
    // A field's code: this bit and the place of the held value it reads, or
    // else the place of the value in the row's values by code: the shared
    // values, then its table's usual ones.
    static constexpr uint8_t kHeld = 0x80;
    static constexpr size_t kCodes = kHeld;
    static constexpr size_t kSharedKinds = 12;
    // Null, Empty, the null text, the empty text, False, True, 0 as a Long
    // and a LongLong, 0 and 1 as a 16-bit Integer, 1 as a Long, date zero.
    static const std::array<Variant, kSharedKinds> s_sharedValues;

public:
    // A table's usual value of each field, which those of its rows that
    // hold it read rather than a copy of their own: the first value a field
    // holds becomes its usual one, while there is room. It must stay while
    // rows read it.
    class Usual {
    public:
        explicit Usual(size_t fields);
        size_t fields() const { return m_byField.size(); }

    private:
        friend class RowValues;
        // The code of `value` (its tag `tag`) as field `field`'s usual value:
        // taken as the field's usual value while there is room for one; 0
        // when it is not the field's usual value.
        uint8_t codeOf(size_t field, const Variant& value, uint64_t tag);
        // `value` as the usual value of field `field`, which has none yet:
        // its code, or 0 once there is no room.
        uint8_t claim(size_t field, const Variant& value, uint64_t tag);
        std::array<Variant, kCodes> m_values; // the shared values, then the usual ones
        std::array<uint64_t, kCodes> m_tags{};
        size_t m_count = kSharedKinds;
        std::vector<uint8_t> m_byField; // a field's code; 0 while it has none
    };

private:

    // The held values, then (for rows of up to kMaxFields fields) a code
    // per field.
    struct Block {
        uint32_t size;      // fields
        uint16_t held;      // values held
        uint16_t capacity;  // room for held values
        const Variant* byCode;
        Variant* values() { return reinterpret_cast<Variant*>(this + 1); }
        const Variant* values() const { return reinterpret_cast<const Variant*>(this + 1); }
        uint8_t* codes() { return reinterpret_cast<uint8_t*>(values() + capacity); }
        const uint8_t* codes() const { return reinterpret_cast<const uint8_t*>(values() + capacity); }
    };
    static_assert(sizeof(Block) % alignof(Variant) == 0);
    static Block* allocate(size_t size, size_t capacity);
    // keep for a row of 1 to kMaxFields fields, a written field f's value
    // writtenValue(f).
    template <class At>
    void keepCoded(size_t size, At writtenValue, Usual* usual, const Unwritten* unwritten);
    // A block of `size` fields with room for `held` values, none held: this
    // one's when it fits.
    void reserveBlock(size_t size, size_t held);
    const Variant& valueOf(uint8_t code, const Variant* held) const
    {
        return code & kHeld ? held[code & ~kHeld] : m_block->byCode[code];
    }

    Block* m_block = nullptr;
};

} // namespace adodb
