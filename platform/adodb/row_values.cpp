#include "platform/adodb/row_values.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>

namespace adodb {

const std::array<Variant, RowValues::kSharedKinds> RowValues::s_sharedValues{
    Variant::null(),       Variant(),
    Variant(QString()),    Variant(QStringLiteral("")),
    Variant(false),        Variant(true),
    Variant(int32_t(0)),   Variant(int64_t(0)),
    Variant(int16_t(0)),   Variant(int16_t(1)),
    Variant(int32_t(1)),   Variant::fromDate(0)};

namespace {

// The kind of the shared value `v` reads as, or -1 (the places in
// RowValues::s_sharedValues).
inline int sharedKind(const Variant& v)
{
    // Most values are Nulls and texts: those are told before the others.
    const vb::VarType type = v.type();
    if (type == vb::VarType::Null)
        return 0;
    if (type == vb::VarType::String) {
        const QString& text = v.stringValue();
        return !text.isEmpty() ? -1 : text.isNull() ? 2 : 3;
    }
    switch (type) {
    case vb::VarType::Empty: return 1;
    case vb::VarType::Boolean: return v.integerValue() == 0 ? 4 : v.integerValue() == -1 ? 5 : -1;
    case vb::VarType::Long: return v.integerValue() == 0 ? 6 : v.integerValue() == 1 ? 10 : -1;
    case vb::VarType::LongLong: return v.integerValue() == 0 ? 7 : -1;
    case vb::VarType::Integer: return v.integerValue() == 0 ? 8 : v.integerValue() == 1 ? 9 : -1;
    case vb::VarType::Date: return v.bits() == 0 ? 11 : -1;
    default: return -1;
    }
}

// A word that two values that are the same share: their kind with their
// bits, or a text's length and last letter (texts of one length, such as
// phone numbers, mostly differ at the end). Values of different words differ.
inline uint64_t tagOf(const Variant& v)
{
    const uint64_t kind = uint64_t(v.type());
    uint64_t content = v.bits();
    if (v.isText()) {
        const QString& text = v.stringValue();
        content = uint64_t(text.size()) | (text.isEmpty() ? 0 : uint64_t(text.back().unicode()) << 40);
    }
    return (content * 0x9E3779B97F4A7C15ull) ^ kind;
}

// Two values of the same word are the same when their texts are. Inline
// where a row is coded: it runs for most of its texts.
inline __attribute__((always_inline)) bool sameText(const Variant& a, const Variant& b)
{
    if (!a.isText())
        return a.type() == b.type() && a.bits() == b.bits();
    const QString& x = a.stringValue();
    const QString& y = b.stringValue();
    if (!b.isText() || x.size() != y.size())
        return false;
    // Texts of one length mostly differ at an end already (held texts are
    // never empty).
    return x.constData() == y.constData() || (x.back() == y.back() && x.front() == y.front() && x == y);
}

} // namespace

RowValues::Block* RowValues::allocate(size_t size, size_t capacity)
{
    const size_t codes = size > kMaxFields ? 0 : size;
    void* memory = ::operator new(sizeof(Block) + capacity * sizeof(Variant) + codes);
    return new (memory) Block{uint32_t(size), 0, uint16_t(capacity), s_sharedValues.data()};
}

RowValues::Usual::Usual(size_t fields) : m_byField(fields, 0)
{
    std::copy(s_sharedValues.begin(), s_sharedValues.end(), m_values.begin());
}

uint8_t RowValues::Usual::claim(size_t field, const Variant& value, uint64_t tag)
{
    if (m_count == kCodes)
        return 0;
    const uint8_t code = uint8_t(m_count++);
    m_byField[field] = code;
    m_values[code] = value;
    m_tags[code] = tag;
    return code;
}

// Inline: it runs for most fields of every row kept; only a field's first
// value goes out to claim.
inline __attribute__((always_inline)) uint8_t RowValues::Usual::codeOf(size_t field, const Variant& value, uint64_t tag)
{
    const uint8_t code = m_byField[field];
    if (code == 0)
        return claim(field, value, tag);
    return m_tags[code] == tag && sameText(m_values[code], value) ? code : 0;
}

namespace {

// The values a row holds of its own, each once, with their words. The
// values of one part of the words (six bits) are chained, the last held
// first, so that a value new to the row (the most) is mostly known as such
// without a search, and a value held before is found among the few of its
// part.
template <class V, size_t N>
struct HeldValues {
    static_assert(N < 255, "places and the end of a chain fit a byte");
    std::array<V*, N> values;
    std::array<uint64_t, N> tags;
    std::array<uint8_t, N> before; // the place held before of the same part, plus one
    std::array<uint8_t, 64> last{}; // the place held last of each part, plus one
    size_t count = 0;

    // The place of the value the same as `value` (its word `tag`); `value`
    // is held next when none is.
    size_t place(V& value, uint64_t tag)
    {
        uint8_t& lastOfPart = last[tag >> 58];
        for (size_t at = lastOfPart; at != 0; at = before[at - 1])
            if (tags[at - 1] == tag && sameText(*values[at - 1], value))
                return at - 1;
        before[count] = lastOfPart;
        tags[count] = tag;
        values[count] = &value;
        lastOfPart = uint8_t(++count);
        return count - 1;
    }
};

// A bit for each of the eight codes at `codes` that an edit's commit must
// look at again, the first code's lowest: a held value's (top bit), and
// when the row read other usual values, a usual value's (12 or above).
inline unsigned standsNot(const uint8_t* codes, bool sameUsual)
{
    uint64_t bytes;
    std::memcpy(&bytes, codes, sizeof bytes);
    constexpr uint64_t kTop = 0x8080808080808080ull;
    if (!sameUsual)
        bytes |= (bytes & ~kTop) + 0x7474747474747474ull; // 12 + 0x74 = 0x80
    return unsigned((((bytes & kTop) >> 7) * 0x0102040810204080ull) >> 56);
}

// A bit for each of the eight codes at `codes` that reads one of its table's
// usual values (neither held nor shared), the first code's lowest.
inline unsigned usualCodes(const uint8_t* codes)
{
    uint64_t bytes;
    std::memcpy(&bytes, codes, sizeof bytes);
    constexpr uint64_t kTop = 0x8080808080808080ull;
    const uint64_t usual = ((bytes & ~kTop) + 0x7474747474747474ull) & ~bytes & kTop; // 12 + 0x74 = 0x80
    return unsigned(((usual >> 7) * 0x0102040810204080ull) >> 56);
}

} // namespace

void RowValues::startCodes(const std::vector<Variant>& values, uint8_t* out)
{
    const size_t count = std::min(values.size(), kMaxFields);
    for (size_t f = 0; f < count; ++f) {
        const int kind = sharedKind(values[f]);
        out[f] = kind >= 0 ? uint8_t(kind) : uint8_t(kHeld | f);
    }
}

const uint8_t* RowValues::nullCodes()
{
    static const std::array<uint8_t, kMaxFields> nulls{}; // code 0: Null
    return nulls.data();
}

void RowValues::keep(std::vector<Variant>& full, Usual* usual, const Unwritten* unwritten)
{
    const size_t size = full.size();
    if (size == 0) {
        clear();
        return;
    }
    if (size > kMaxFields) {
        clear();
        m_block = allocate(size, size);
        Variant* values = m_block->values();
        for (size_t f = 0; f < size; ++f)
            new (values + f) Variant(std::move(full[f]));
        m_block->held = uint16_t(size);
        return;
    }
    // Read through a pointer of its own: the codes written between reads
    // would otherwise make the vector's be read again for every field.
    Variant* const fullValues = full.data();
    keepCoded(size, [fullValues](size_t f) __attribute__((always_inline)) -> Variant& { return fullValues[f]; },
              usual, unwritten);
}

void RowValues::keepTaken(Variant* const* taken, size_t size, Usual* usual, const Unwritten& unwritten)
{
    keepCoded(size, [taken](size_t f) __attribute__((always_inline)) -> Variant& { return *taken[f]; }, usual,
              &unwritten);
}

template <class At>
void RowValues::keepCoded(size_t size, At writtenValue, Usual* usual, const Unwritten* unwritten)
{
    // One pass gives each field its code; the held values are moved (the
    // edit's own) or copied (those it began with) after it, once their
    // block has its size.
    std::array<uint8_t, kMaxFields> codes;
    HeldValues<const Variant, kMaxFields> held;
    // The held values that are the edit's own, moved rather than copied.
    std::array<uint64_t, 2> own{};
    const Variant* byCode = usual ? usual->m_values.data() : s_sharedValues.data();
    // A field the edit did not write keeps a shared code, and a usual one
    // of the same usual values (a field's usual value never changes).
    // Inline in both loops below: it runs for most fields of every row kept.
    const auto code = [&](size_t f, const Variant& value, bool mine) __attribute__((always_inline)) {
        if (const int kind = sharedKind(value); kind >= 0) {
            codes[f] = uint8_t(kind);
            return;
        }
        const uint64_t tag = tagOf(value);
        if (usual) {
            if (const uint8_t usualCode = usual->codeOf(f, value, tag)) {
                codes[f] = usualCode;
                return;
            }
        }
        const size_t count = held.count;
        const size_t place = held.place(value, tag);
        if (mine && held.count != count)
            own[place >> 6] |= uint64_t(1) << (place & 63);
        codes[f] = uint8_t(kHeld | place);
    };
    if (!unwritten) {
        for (size_t f = 0; f < size; ++f)
            code(f, writtenValue(f), true);
    } else {
        static_assert(kSharedKinds == 12 && kHeld == 0x80, "standsNot tells these codes");
        // The codes the edit began with, then only the fields written or
        // of a code that does not stand are coded again.
        std::copy_n(unwritten->codes, size, codes.begin());
        const size_t padded = (size + 7) & ~size_t(7);
        std::fill(codes.begin() + ptrdiff_t(size), codes.begin() + ptrdiff_t(padded), uint8_t(0));
        const bool sameUsual = unwritten->byCode == byCode;
        for (size_t word = 0; word * 64 < size; ++word) {
            uint64_t redo = unwritten->written[word];
            const size_t end = std::min(padded, word * 64 + 64);
            for (size_t at = word * 64; at < end; at += 8)
                redo |= uint64_t(standsNot(codes.data() + at, sameUsual)) << (at & 63);
            if (size < word * 64 + 64)
                redo &= (uint64_t(1) << (size & 63)) - 1;
            // The fields written first, then those read from the start.
            const uint64_t written = unwritten->written[word];
            for (uint64_t bits = redo & written; bits != 0; bits &= bits - 1) {
                const size_t f = word * 64 + size_t(std::countr_zero(bits));
                code(f, writtenValue(f), true);
            }
            for (uint64_t bits = redo & ~written; bits != 0; bits &= bits - 1) {
                const size_t f = word * 64 + size_t(std::countr_zero(bits));
                code(f, startValue(*unwritten, f), false);
            }
        }
    }
    reserveBlock(size, held.count);
    Variant* values = m_block->values();
    for (size_t i = 0; i < held.count; ++i) {
        if (own[i >> 6] >> (i & 63) & 1)
            new (values + i) Variant(std::move(*const_cast<Variant*>(held.values[i])));
        else
            new (values + i) Variant(*held.values[i]);
    }
    m_block->held = uint16_t(held.count);
    m_block->byCode = byCode;
    std::copy_n(codes.begin(), size, m_block->codes());
}

void RowValues::reserveBlock(size_t size, size_t held)
{
    // A block much larger than the values goes: it would stay with its row
    // for the run.
    if (m_block && (m_block->size != size || m_block->capacity < held || m_block->capacity > held + 2))
        clear();
    if (m_block) {
        Variant* values = m_block->values();
        for (size_t i = 0; i < m_block->held; ++i)
            values[i].~Variant();
        m_block->held = 0;
    } else {
        m_block = allocate(size, held);
    }
}

void RowValues::copyFrom(const RowValues& other, Usual* usual)
{
    const size_t size = other.size();
    if (size == 0) {
        clear();
        return;
    }
    const Block* from = other.m_block;
    if (size > kMaxFields) {
        clear();
        m_block = allocate(size, size);
        Variant* values = m_block->values();
        for (size_t f = 0; f < size; ++f)
            new (values + f) Variant(from->values()[f]);
        m_block->held = uint16_t(size);
        return;
    }
    // Shared and held values keep their codes; a value the other table
    // reads from its usual ones is this table's usual value or held after
    // the other's held values (at most one field each: they fit the codes).
    const uint8_t* fromCodes = from->codes();
    const size_t fromHeld = from->held;
    std::array<uint8_t, kMaxFields> codes;
    HeldValues<const Variant, kMaxFields> extra;
    const auto recode = [&](size_t f) {
        const Variant& value = from->byCode[fromCodes[f]];
        const uint64_t tag = tagOf(value);
        if (usual) {
            if (const uint8_t code = usual->codeOf(f, value, tag)) {
                codes[f] = code;
                return;
            }
        }
        codes[f] = uint8_t(kHeld | (fromHeld + extra.place(value, tag)));
    };
    static_assert(kSharedKinds == 12 && kHeld == 0x80, "usualCodes tells these codes");
    // Eight codes at a time: most rows read few usual values, and the other
    // codes are taken as they are.
    size_t f = 0;
    for (; f + 8 <= size; f += 8) {
        std::memcpy(codes.data() + f, fromCodes + f, 8);
        for (unsigned bits = usualCodes(fromCodes + f); bits != 0; bits &= bits - 1)
            recode(f + size_t(std::countr_zero(bits)));
    }
    for (; f < size; ++f) {
        const uint8_t fromCode = fromCodes[f];
        if ((fromCode & kHeld) || fromCode < kSharedKinds)
            codes[f] = fromCode;
        else
            recode(f);
    }
    const size_t held = fromHeld + extra.count;
    reserveBlock(size, held);
    Variant* values = m_block->values();
    const Variant* fromValues = from->values();
    for (size_t i = 0; i < fromHeld; ++i)
        new (values + i) Variant(fromValues[i]);
    for (size_t i = 0; i < extra.count; ++i)
        new (values + fromHeld + i) Variant(*extra.values[i]);
    m_block->held = uint16_t(held);
    m_block->byCode = usual ? usual->m_values.data() : s_sharedValues.data();
    std::copy_n(codes.begin(), size, m_block->codes());
}

void RowValues::clear() noexcept
{
    if (!m_block)
        return;
    dropValues();
    ::operator delete(m_block);
    m_block = nullptr;
}

void RowValues::dropValues() noexcept
{
    if (!m_block)
        return;
    Variant* values = m_block->values();
    for (size_t i = 0; i < m_block->held; ++i)
        values[i].~Variant();
    m_block->held = 0;
}

void RowValues::copyTo(std::vector<Variant>& out) const
{
    const size_t count = size();
    if (count == 0) {
        out.clear();
        return;
    }
    const Variant* held = m_block->values();
    if (count > kMaxFields) {
        out.assign(held, held + count);
        return;
    }
    // The values in field order, each made once in its place.
    struct Values {
        using iterator_category = std::forward_iterator_tag;
        using value_type = Variant;
        using difference_type = std::ptrdiff_t;
        using pointer = const Variant*;
        using reference = const Variant&;
        const uint8_t* code;
        const Variant* held;
        const Variant* byCode;
        reference operator*() const { return *code & kHeld ? held[*code & ~kHeld] : byCode[*code]; }
        pointer operator->() const { return &**this; }
        Values& operator++()
        {
            ++code;
            return *this;
        }
        Values operator++(int)
        {
            Values before = *this;
            ++code;
            return before;
        }
        bool operator==(const Values& other) const { return code == other.code; }
    };
    const uint8_t* codes = m_block->codes();
    if (out.size() == count) {
        // Over the values of an edit before, in place.
        const Variant* byCode = m_block->byCode;
        for (size_t f = 0; f < count; ++f)
            out[f] = codes[f] & kHeld ? held[codes[f] & ~kHeld] : byCode[codes[f]];
        return;
    }
    out.clear();
    out.assign(Values{codes, held, m_block->byCode}, Values{codes + count, held, m_block->byCode});
}

} // namespace adodb
