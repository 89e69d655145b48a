#pragma once
// The live rows of a table's order: one slot per row in the order, alive or
// not (deleted rows keep their slot until the order is rebuilt). Counts live
// slots up to a slot and finds the k-th live slot in O(log n), which is how
// positions and moves stay cheap on large tables.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace adodb {

class PositionTree {
public:
    int size() const { return int(m_alive.size()); } // slots, live or not
    int total() const { return m_total; }            // live slots
    bool alive(int slot) const { return m_alive[std::size_t(slot)] != 0; }

    void clear();
    // A new last slot.
    void pushBack(bool alive);
    void set(int slot, bool alive);
    // Live slots in [0, slot]; the usual table, with no row deleted since
    // its order was made, counts them without the tree.
    int prefix(int slot) const { return m_total == size() ? std::min(slot + 1, size()) : treePrefix(slot); }
    // The slot of the k-th live row (1-based k, 1 <= k <= total()).
    int kth(int k) const { return m_total == size() ? k - 1 : treeKth(k); }

private:
    int treePrefix(int slot) const;
    int treeKth(int k) const;
    int capacity() const { return int(m_tree.size()) - 1; }
    void rebuild(int capacity);
    // Makes the tree, which slots all live do without.
    void count();

    std::vector<char> m_alive;
    // Fenwick tree over m_alive, 1-based, once counted; its nodes past the
    // last slot are not kept current.
    std::vector<int> m_tree{0};
    bool m_counted = false;
    int m_total = 0;
};

} // namespace adodb
