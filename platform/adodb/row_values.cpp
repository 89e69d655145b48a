#include "platform/adodb/row_values.h"

namespace adodb {

const Variant& RowValues::sharedValue(int kind)
{
    static const std::array<Variant, 8> values{
        Variant::null(), Variant(),         Variant(QString()),  Variant(QStringLiteral("")),
        Variant(false),  Variant(true),       Variant(int32_t(0)), Variant(int64_t(0))};
    return values[size_t(kind)];
}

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
    size_t held = 0;
    for (size_t f = 0; f < full.size(); ++f) {
        const int kind = sharedKind(full[f]);
        if (kind < 0) {
            ++held;
            continue;
        }
        const uint64_t bit = uint64_t(1) << (f % 64);
        m_shared[f / 64] |= bit;
        for (int b = 0; b < kKindBits; ++b)
            if (kind & (1 << b))
                m_kind[size_t(b)][f / 64] |= bit;
    }
    // A buffer much larger than the values goes: it would stay with its row
    // for the run.
    if (m_held.capacity() < held || m_held.capacity() > held + 2)
        std::vector<Variant>().swap(m_held);
    m_held.reserve(held);
    for (size_t f = 0; f < full.size(); ++f)
        if (!(m_shared[f / 64] & (uint64_t(1) << (f % 64))))
            m_held.push_back(std::move(full[f]));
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
    if (m_size > kMaxFields) {
        out.assign(m_held.begin(), m_held.end());
        return;
    }
    out.reserve(m_size);
    auto held = m_held.begin();
    for (size_t f = 0; f < m_size; ++f) {
        const size_t word = f / 64;
        const uint64_t bit = uint64_t(1) << (f % 64);
        if (m_shared[word] & bit)
            out.push_back(sharedValue(kindOf(word, bit)));
        else
            out.push_back(*held++);
    }
}

} // namespace adodb
