// The flat index of a folder's items by name hash gives, after any mix of
// puts and removes, exactly the items put in with a hash and not taken out:
// many items of one name, and (in a table kept small) names whose slots
// collide and runs that wrap around the end of the table, as the table
// grows and as removes close the gaps in its runs.

#include "platform/outlook/folderrows_p.h"
#include "platform/outlook/nameindex_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using outlook::detail::FolderRow;
using outlook::detail::NameIndex;

std::vector<const FolderRow*> visited(const NameIndex& index, size_t hash)
{
    std::vector<const FolderRow*> out;
    index.visit(hash, [&](const FolderRow& row) { out.push_back(&row); });
    std::sort(out.begin(), out.end());
    return out;
}

TEST(NameIndex, GivesWhatIsInAfterPutsAndRemoves)
{
    struct Case {
        const char* name;
        size_t names;    // distinct hashes drawn from
        size_t reserved; // the room made at the start
        size_t steps;
    };
    const Case cases[] = {
        {"a few names, many items each", 3, 0, 4000},
        {"mostly distinct names, grown from small", 5000, 0, 20000},
        {"distinct names in a table made for them", 600, 600, 20000},
    };
    std::vector<FolderRow> rows(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(20261218);
        std::vector<size_t> hashes(c.names);
        for (size_t& hash : hashes)
            hash = size_t(random());
        NameIndex index(c.reserved);
        std::map<const FolderRow*, size_t> in; // item -> its hash
        for (size_t step = 0; step < c.steps; ++step) {
            const FolderRow* row = &rows[random() % rows.size()];
            const auto held = in.find(row);
            if (held == in.end()) {
                const size_t hash = hashes[random() % hashes.size()];
                index.insert(hash, row);
                in.emplace(row, hash);
            } else {
                index.erase(held->second, row);
                in.erase(held);
            }
            // Taking out what is not in changes nothing.
            if (const FolderRow* other = &rows[random() % rows.size()]; step % 7 == 0 && !in.contains(other))
                index.erase(hashes[random() % hashes.size()], other);
            if (step % 97 != 0 && step + 1 != c.steps)
                continue;
            std::map<size_t, std::vector<const FolderRow*>> expected;
            for (const auto& [item, hash] : in)
                expected[hash].push_back(item);
            for (const size_t hash : hashes) {
                auto& want = expected[hash];
                std::sort(want.begin(), want.end());
                ASSERT_EQ(visited(index, hash), want) << "step " << step;
            }
        }
    }
}

} // namespace
