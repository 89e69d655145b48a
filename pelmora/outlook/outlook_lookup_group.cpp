// The store entries of one look-up filter, kept between look-ups.

#include "pelmora/outlook/outlook_lookup_group.h"

#include "pelmora/foundation/program_state.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace MOSOutlook::detail {

namespace {

// A group's key: its filter and context, held as the look-up made them.
struct GroupKey {
    QString filter;
    QString context;
    bool operator==(const GroupKey&) const = default;
};

// A key hashed once: the table keeps the hash beside the key (a hasher that
// may throw is not taken for a cheap one), so that growing the table and
// letting groups go hash no key again.
struct KeyHash {
    size_t operator()(const GroupKey& key) const { return qHash(key.context, qHash(key.filter)); }
};

// The groups kept, by filter and context, for one table. Phone entries of
// several crowded groups come in turns (a start time, then another), so more
// than the last group is kept.
struct GroupCache {
    const adodb::Recordset* table = nullptr;
    // The store the groups were read from.
    std::weak_ptr<const void> store;
    // Held in place: a group stays where it is as others come and go.
    std::unordered_map<GroupKey, LookupGroup, KeyHash> groups;
};

// Beyond this many groups (look-ups of distinct filters that seldom come
// again) those of one entry at most are let go, and all of them when most
// hold more.
constexpr size_t kMostGroups = 512;

GroupCache& groupCache()
{
    // Never destroyed: its items would outlive the store at the process's end.
    static auto* cache = new GroupCache;
    static const ClearOnReset clear([] {
        cache->groups.clear();
        cache->store.reset();
    });
    return *cache;
}

} // namespace

bool LookupGroup::Entry::stands() const
{
    return settled && std::none_of(watches.begin(), watches.end(), [](const adodb::KeyWatch& w) { return w.changed(); });
}

LookupGroup& LookupGroup::take(const QString& filter, const QString& context, const adodb::Recordset& table,
                               const com::ComPtr<outlook::ItemList>& items)
{
    return take(filter, context, table, items, [&] { return items->Find(filter); });
}

LookupGroup& LookupGroup::take(std::vector<outlook::FilterTerm> terms, const QString& context,
                               const adodb::Recordset& table, const com::ComPtr<outlook::ItemList>& items)
{
    // The context alone keys the group: the terms are made only to be asked.
    return take(QString(), context, table, items, [&] { return items->Find(std::move(terms)); });
}

template <class Find>
LookupGroup& LookupGroup::take(const QString& filter, const QString& context, const adodb::Recordset& table,
                               const com::ComPtr<outlook::ItemList>& items, Find&& find)
{
    GroupCache& cache = groupCache();
    const int64_t stamp = items->ChangeStamp();
    const std::weak_ptr<const void> store = items->Store();
    const bool sameStore = !cache.store.owner_before(store) && !store.owner_before(cache.store);
    if (cache.table != &table || !sameStore) {
        cache.groups.clear();
        cache.table = &table;
        cache.store = store;
    } else if (cache.groups.size() >= kMostGroups) {
        // A group of many entries costs the most to read again.
        std::erase_if(cache.groups, [](const auto& kept) { return !kept.second.m_read || kept.second.size() <= 1; });
        if (cache.groups.size() >= kMostGroups / 2)
            cache.groups.clear();
    }
    // The key shares the texts of the look-up's filter and context.
    LookupGroup& group = cache.groups.try_emplace(GroupKey{filter, context}).first->second;
    // A group not read to its end goes on through its own item list; one
    // that was (or none yet) is taken as it stands or read anew.
    if (group.m_read && group.m_stamp == stamp)
        return group;
    com::ComPtr<outlook::ItemBase> first = find();
    // The store as the Find read it; read last, so that a group whose read
    // failed stays unread.
    const auto readInto = [&](LookupGroup& g) {
        g.m_stamp = items->ChangeStamp();
        g.m_items = items;
        if (first)
            g.add(std::move(first));
        else
            g.m_complete = true;
        g.m_read = true;
    };
    if (!group.m_read) {
        // A group new to the cache is read in place: there is nothing of an
        // earlier read to carry over.
        readInto(group);
        return group;
    }
    LookupGroup fresh;
    // The store changed since the group was read. When only this program's
    // own writes changed it, an entry they did not save is as it was, and
    // its last test stands as long as it did.
    if (items->ChangedOnlyByOwnWritesSince(group.m_stamp)) {
        for (size_t i = 0, n = group.size(); i < n; ++i) {
            Entry& entry = group.entry(i);
            const QString id = entry.item->EntryID();
            if (items->LastOwnSave(id) > group.m_stamp)
                continue;
            // Occurrences of one series share their EntryID: none of them is told apart.
            const auto [at, added] = fresh.m_carried.try_emplace(id, std::move(entry));
            if (!added)
                at->second.reset();
        }
    }
    readInto(fresh);
    group = std::move(fresh);
    return group;
}

void LookupGroup::add(com::ComPtr<outlook::ItemBase> item)
{
    if (!m_carried.empty()) {
        const auto it = m_carried.find(item->EntryID());
        if (it != m_carried.end() && it->second) {
            Entry entry = std::move(*it->second);
            m_carried.erase(it);
            entry.item = std::move(item);
            append(std::move(entry));
            return;
        }
    }
    append(Entry{std::move(item), false, {}, std::nullopt, std::nullopt});
}

void LookupGroup::append(Entry&& entry)
{
    if (!m_first)
        m_first.emplace(std::move(entry));
    else
        m_more.push_back(std::make_unique<Entry>(std::move(entry)));
}

void LookupGroup::drop()
{
    groupCache().groups.clear();
}

LookupGroup::Entry* LookupGroup::at(size_t index)
{
    while (index >= size() && !m_complete) {
        auto next = m_items->FindNext();
        if (!next) {
            m_complete = true;
            break;
        }
        add(std::move(next));
    }
    return index < size() ? &entry(index) : nullptr;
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
