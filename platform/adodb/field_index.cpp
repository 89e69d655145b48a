#include "platform/adodb/field_index.h"

#include "platform/adodb/field_names.h"
#include "platform/adodb/field_types.h"

namespace adodb {

std::optional<QString> keyOf(int type, const vb::Variant& stored)
{
    if (stored.isNull() || stored.isEmpty())
        return std::nullopt;
    if (isTextType(type))
        return foldCase(stored.stringValue());
    return QString::number(stored.numberValue(), 'g', 17);
}

void FieldIndex::Entry::add(const vb::Variant& value, int slot)
{
    if (auto key = keyOf(type, value))
        holders[*key].insert(slot);
}

void FieldIndex::Entry::remove(const vb::Variant& value, int slot)
{
    const auto key = keyOf(type, value);
    if (!key)
        return;
    auto it = holders.find(*key);
    if (it == holders.end())
        return;
    it->second.erase(slot);
    if (it->second.empty())
        holders.erase(it);
}

const FieldIndex::Slots* FieldIndex::find(int field, const QString& key) const
{
    const auto entry = m_fields.find(field);
    if (entry == m_fields.end())
        return nullptr;
    const auto found = entry->second.holders.find(key);
    return found == entry->second.holders.end() ? nullptr : &found->second;
}

void FieldIndex::erase(const std::vector<vb::Variant>& values, int slot)
{
    if (values.empty())
        return;
    for (auto& [field, entry] : m_fields)
        entry.remove(values[size_t(field)], slot);
}

void FieldIndex::update(const std::vector<vb::Variant>& before, const std::vector<vb::Variant>& after,
                        int slot)
{
    for (auto& [field, entry] : m_fields) {
        if (before.empty()) {
            entry.add(after[size_t(field)], slot);
            continue;
        }
        const auto oldKey = keyOf(entry.type, before[size_t(field)]);
        const auto newKey = keyOf(entry.type, after[size_t(field)]);
        if (oldKey == newKey)
            continue;
        entry.remove(before[size_t(field)], slot);
        entry.add(after[size_t(field)], slot);
    }
}

} // namespace adodb
