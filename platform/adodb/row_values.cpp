#include "platform/adodb/row_values.h"

#include <bit>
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

// The same value of the same kind, to the bit: either reads as the other.
bool sameHeld(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case vb::VarType::String: {
        const QString& x = a.stringValue();
        const QString& y = b.stringValue();
        return x.size() == y.size() && (x.constData() == y.constData() || x == y);
    }
    case vb::VarType::Double:
    case vb::VarType::Date: return std::bit_cast<uint64_t>(a.numberValue()) == std::bit_cast<uint64_t>(b.numberValue());
    default: return a.integerValue() == b.integerValue();
    }
}

} // namespace

int RowValues::sharedKind(const Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Null: return 0;
    case vb::VarType::Empty: return 1;
    case vb::VarType::String: {
        const QString& text = v.stringValue();
        return !text.isEmpty() ? -1 : text.isNull() ? 2 : 3;
    }
    case vb::VarType::Boolean: return v.integerValue() == 0 ? 4 : v.integerValue() == -1 ? 5 : -1;
    case vb::VarType::Long: return v.integerValue() == 0 ? 6 : v.integerValue() == 1 ? 10 : -1;
    case vb::VarType::LongLong: return v.integerValue() == 0 ? 7 : -1;
    case vb::VarType::Integer: return v.integerValue() == 0 ? 8 : v.integerValue() == 1 ? 9 : -1;
    case vb::VarType::Date: return std::bit_cast<uint64_t>(v.numberValue()) == 0 ? 11 : -1;
    default: return -1;
    }
}

RowValues::Block* RowValues::allocate(size_t size, size_t capacity)
{
    const size_t codes = size > kMaxFields ? 0 : size;
    void* memory = ::operator new(sizeof(Block) + capacity * sizeof(Variant) + codes);
    return new (memory) Block{uint32_t(size), 0, uint16_t(capacity)};
}

void RowValues::keep(std::vector<Variant>& full)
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
    // One pass gives each field its code; the held values are moved after
    // it, once their block has its size.
    std::array<uint8_t, kMaxFields> codes;
    std::array<uint8_t, kMaxFields> heldFields;
    size_t held = 0;
    for (size_t f = 0; f < size; ++f) {
        const Variant& value = full[f];
        if (const int kind = sharedKind(value); kind >= 0) {
            codes[f] = uint8_t(kind);
            continue;
        }
        size_t same = 0;
        while (same < held && !sameHeld(full[heldFields[same]], value))
            ++same;
        if (same == held)
            heldFields[held++] = uint8_t(f);
        codes[f] = uint8_t(kHeld | same);
    }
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
    Variant* values = m_block->values();
    for (size_t i = 0; i < held; ++i)
        new (values + i) Variant(std::move(full[heldFields[i]]));
    m_block->held = uint16_t(held);
    std::copy_n(codes.begin(), size, m_block->codes());
}

void RowValues::clear() noexcept
{
    if (!m_block)
        return;
    Variant* values = m_block->values();
    for (size_t i = 0; i < m_block->held; ++i)
        values[i].~Variant();
    ::operator delete(m_block);
    m_block = nullptr;
}

void RowValues::copyTo(std::vector<Variant>& out) const
{
    out.clear();
    out.reserve(size());
    forEach(size(), [&](size_t, const Variant& value) { out.push_back(value); });
}

} // namespace adodb
