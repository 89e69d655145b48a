#include "platform/adodb/row_values.h"

namespace adodb {

const std::array<Variant, 8> RowValues::s_sharedValues{
    Variant::null(), Variant(),     Variant(QString()),  Variant(QStringLiteral("")),
    Variant(false),  Variant(true), Variant(int32_t(0)), Variant(int64_t(0))};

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
    case vb::VarType::Long: return v.integerValue() == 0 ? 6 : -1;
    case vb::VarType::LongLong: return v.integerValue() == 0 ? 7 : -1;
    default: return -1;
    }
}

void RowValues::keep(std::vector<Variant>& full)
{
    m_shared = {};
    m_kind = {};
    m_size = uint32_t(full.size());
    m_held.clear();
    if (full.size() > kMaxFields) {
        m_held.assign(std::make_move_iterator(full.begin()), std::make_move_iterator(full.end()));
        return;
    }
    // One pass sorts the fields; the held ones are moved after it, once
    // their buffer has its size.
    std::array<uint8_t, kMaxFields> heldFields;
    size_t held = 0;
    for (size_t f = 0; f < full.size(); ++f) {
        const int kind = sharedKind(full[f]);
        if (kind < 0) {
            heldFields[held++] = uint8_t(f);
            continue;
        }
        const size_t word = f / 64;
        const uint64_t bit = uint64_t(1) << (f % 64);
        m_shared[word] |= bit;
        for (int b = 0; b < kKindBits; ++b)
            m_kind[size_t(b)][word] |= (kind >> b & 1) ? bit : 0;
    }
    // A buffer much larger than the values goes: it would stay with its row
    // for the run.
    if (m_held.capacity() < held || m_held.capacity() > held + 2)
        std::vector<Variant>().swap(m_held);
    m_held.reserve(held);
    for (size_t i = 0; i < held; ++i)
        m_held.push_back(std::move(full[heldFields[i]]));
}

void RowValues::clear() noexcept
{
    m_shared = {};
    m_kind = {};
    m_size = 0;
    std::vector<Variant>().swap(m_held);
}

void RowValues::copyTo(std::vector<Variant>& out) const
{
    out.clear();
    out.reserve(m_size);
    forEach(m_size, [&](size_t, const Variant& value) { out.push_back(value); });
}

} // namespace adodb
