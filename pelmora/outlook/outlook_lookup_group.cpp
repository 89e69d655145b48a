// The store entries of one look-up filter, kept between look-ups.

#include "pelmora/outlook/outlook_lookup_group.h"

#include "pelmora/foundation/program_state.h"

#include <algorithm>
#include <memory>

namespace MOSOutlook::detail {

namespace {

std::unique_ptr<LookupGroup>& keptGroup()
{
    // Never destroyed: its items would outlive the store at the process's end.
    static auto* kept = new std::unique_ptr<LookupGroup>;
    static const ClearOnReset clear([] { kept->reset(); });
    return *kept;
}

} // namespace

bool LookupGroup::Entry::stands() const
{
    return settled && std::none_of(watches.begin(), watches.end(), [](const adodb::KeyWatch& w) { return w.changed(); });
}

LookupGroup& LookupGroup::take(const QString& filter, const QString& context, const adodb::Recordset& table,
                               const com::ComPtr<outlook::ItemList>& items, com::ComPtr<outlook::ItemBase> first)
{
    std::unique_ptr<LookupGroup>& kept = keptGroup();
    const int64_t stamp = items->ChangeStamp();
    if (kept && kept->m_filter == filter && kept->m_context == context && kept->m_table == &table
        && kept->m_stamp == stamp)
        return *kept;
    kept = std::make_unique<LookupGroup>();
    kept->m_filter = filter;
    kept->m_context = context;
    kept->m_table = &table;
    kept->m_stamp = stamp;
    kept->m_items = items;
    if (first)
        kept->m_entries.push_back(Entry{std::move(first), false, {}, std::nullopt, std::nullopt});
    else
        kept->m_complete = true;
    return *kept;
}

void LookupGroup::drop()
{
    keptGroup().reset();
}

LookupGroup::Entry* LookupGroup::at(size_t index)
{
    while (index >= m_entries.size() && !m_complete) {
        auto next = m_items->FindNext();
        if (!next) {
            m_complete = true;
            break;
        }
        m_entries.push_back(Entry{std::move(next), false, {}, std::nullopt, std::nullopt});
    }
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

bool LookupGroup::hasCandidate(const QString& entryId)
{
    if (!m_candidateIds) {
        QSet<QString> ids;
        for (size_t i = 0; Entry* entry = at(i); ++i)
            if (entry->candidate.value_or(false))
                ids.insert(entry->item->EntryID());
        m_candidateIds = std::move(ids);
    }
    return m_candidateIds->contains(entryId);
}

} // namespace MOSOutlook::detail
