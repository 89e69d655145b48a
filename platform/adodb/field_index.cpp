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
    auto key = keyOf(type, value);
    if (!key)
        return;
    const auto [it, added] = holders.try_emplace(std::move(*key));
    if (added && ordered)
        keys.insert(&it->first);
    it->second.insert(slot);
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
    if (it->second.empty()) {
        if (ordered)
            keys.erase(&it->first);
        holders.erase(it);
    }
}

const FieldIndex::Slots* FieldIndex::find(int field, const QString& key) const
{
    const auto entry = m_fields.find(field);
    if (entry == m_fields.end())
        return nullptr;
    const auto found = entry->second.holders.find(key);
    return found == entry->second.holders.end() ? nullptr : &found->second;
}

std::optional<int> FieldIndex::nearest(int field, const QString& key, bool prefix, int from, bool forward)
{
    const auto found = m_fields.find(field);
    if (found == m_fields.end())
        return std::nullopt;
    Entry& entry = found->second;
    if (!prefix) {
        const auto held = entry.holders.find(key);
        return held == entry.holders.end() ? std::nullopt : held->second.nearest(from, forward);
    }
    if (!entry.ordered) {
        for (const auto& holder : entry.holders)
            entry.keys.insert(&holder.first);
        entry.ordered = true;
    }
    // The keys that begin with `key` follow each other in order.
    std::optional<int> best;
    for (auto it = entry.keys.lower_bound(key); it != entry.keys.end() && (*it)->startsWith(key); ++it) {
        const auto slot = entry.holders.at(**it).nearest(from, forward);
        if (slot && (!best || (forward ? *slot < *best : *slot > *best)))
            best = slot;
    }
    return best;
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
