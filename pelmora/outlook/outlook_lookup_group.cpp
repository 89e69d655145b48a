// The store entries of one look-up filter, kept between look-ups.

#include "pelmora/outlook/outlook_lookup_group.h"

#include "pelmora/foundation/program_state.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace MOSOutlook::detail {

namespace {

// The groups kept, by filter and context, all read at one store stamp for one
// table. Phone entries of several crowded groups come in turns (a start
// time, then another), so more than the last group is kept.
struct KeptGroups {
    const adodb::Recordset* table = nullptr;
    int64_t stamp = 0;
    std::unordered_map<QString, std::unique_ptr<LookupGroup>> groups;
};

// Beyond this many groups (look-ups of distinct filters that seldom come
// again) the kept ones are let go and keeping starts afresh.
constexpr size_t kKeptGroups = 4096;

KeptGroups& keptGroups()
{
    // Never destroyed: its items would outlive the store at the process's end.
    static auto* kept = new KeptGroups;
    static const ClearOnReset clear([] { kept->groups.clear(); });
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
    KeptGroups& kept = keptGroups();
    const int64_t stamp = items->ChangeStamp();
    if (kept.table != &table || kept.stamp != stamp || kept.groups.size() >= kKeptGroups) {
        kept.groups.clear();
        kept.table = &table;
        kept.stamp = stamp;
    }
    std::unique_ptr<LookupGroup>& group = kept.groups[filter + u'\x1e' + context];
    // A group not read to its end goes on through its own item list; one
    // that was (or none yet) is taken as it stands or read anew.
    if (group)
        return *group;
    group = std::make_unique<LookupGroup>();
    group->m_stamp = stamp;
    group->m_items = items;
    if (first)
        group->m_entries.push_back(Entry{std::move(first), false, {}, std::nullopt, std::nullopt});
    else
        group->m_complete = true;
    return *group;
}

void LookupGroup::drop()
{
    keptGroups().groups.clear();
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
