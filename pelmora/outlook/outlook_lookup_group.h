#pragma once
// The store entries that one look-up filter finds, kept from one phone
// entry's look-up to the next while the store stays as it was (or changed
// only by this program's own writes), with the outcome of each one's last
// test while that outcome must stand.
//
// The phone entries of a large group (many at one start, many of one name)
// are looked up one after the other, and each look-up walks the same store
// entries in the same order, testing each against the table read so far. An
// entry whose test linked nothing and changed nothing (neither the table nor
// the store) is not tested again while the rows its test drew on are as they
// were (adodb::KeyWatch): the same test would find the same and again change
// nothing. Where its test left the table goes with it, for the entries
// tested after it.

#include "platform/adodb/recordset.h"
#include "platform/outlook/filter.h"
#include "platform/outlook/outlook.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace MOSOutlook::detail {

class LookupGroup {
public:
    struct Entry {
        com::ComPtr<outlook::ItemBase> item;
        // The last test linked nothing and changed nothing, and drew on the
        // rows of `watches` (an entry that is no candidate at all has none
        // and stands for good).
        bool settled = false;
        std::vector<adodb::KeyWatch> watches;
        // Where the test left the table: on the row it found, or (none)
        // where it was.
        std::optional<adodb::BookmarkValue> leftOn;
        // Whether the look-up tests it at all, once asked.
        std::optional<bool> candidate;

        bool stands() const;
    };

    // The group of the look-up that `filter` makes in `table` (`context`:
    // whatever else its tests depend on) through `items`: the group kept from
    // an earlier look-up with the same filter and context in the same table
    // while the store has not changed since, else a new one that finds the
    // filter's entries through `items` (taking over the tests of the kept
    // group's entries that stand when only this program's own writes changed
    // the store, and did not save them). A kept group asks the store nothing.
    static LookupGroup& take(const QString& filter, const QString& context, const adodb::Recordset& table,
                             const com::ComPtr<outlook::ItemList>& items);
    // The same for a filter given by its terms, which `context` must tell
    // apart from those of every other look-up in the table.
    static LookupGroup& take(std::vector<outlook::FilterTerm> terms, const QString& context,
                             const adodb::Recordset& table, const com::ComPtr<outlook::ItemList>& items);
    // Forgets the kept group (the store changed under it, or a test run
    // ends).
    static void drop();

    // The entry at `index` in the filter's order, read on when needed; null
    // past the last.
    Entry* at(size_t index);
    // Whether an entry with this EntryID is among the candidates (all
    // entries read).
    bool hasCandidate(const QString& entryId);
    // The store's change stamp the group was read at.
    int64_t stamp() const { return m_stamp; }

private:
    // take, with `find` asking the store for the first entry.
    template <class Find>
    static LookupGroup& take(const QString& filter, const QString& context, const adodb::Recordset& table,
                             const com::ComPtr<outlook::ItemList>& items, Find&& find);
    // Appends the entry of `item`, with the state carried over for it.
    void add(com::ComPtr<outlook::ItemBase> item);
    // Appends `entry` after those read.
    void append(Entry&& entry);

    // The number of entries read so far, and the one at `index` of them.
    size_t size() const { return m_first ? 1 + m_more.size() : 0; }
    Entry& entry(size_t index) { return index == 0 ? *m_first : *m_more[index - 1]; }

    // Whether take has read the group (a group just made in the cache is
    // not, until its Find has answered).
    bool m_read = false;
    int64_t m_stamp = 0;
    com::ComPtr<outlook::ItemList> m_items; // goes on past the entries read
    bool m_complete = false;
    // Each entry stays where it is as more are read; most groups hold one
    // entry, which is held in the group itself, so that a group costs
    // little more than its entry.
    std::optional<Entry> m_first;
    std::vector<std::unique_ptr<Entry>> m_more;
    std::optional<QSet<QString>> m_candidateIds;
    // The entries of the group as read before the store changed by this
    // program's own writes, by EntryID, that stand as they were (none where
    // the EntryID was there twice), until read again.
    std::unordered_map<QString, std::optional<Entry>> m_carried;
};

} // namespace MOSOutlook::detail
