#include "platform/adodb/position_tree.h"

#include <algorithm>

namespace adodb {

void PositionTree::clear()
{
    m_alive.clear();
    m_tree.assign(1, 0);
    m_counted = false;
    m_total = 0;
}

void PositionTree::count()
{
    int capacity = 16;
    while (capacity < size())
        capacity *= 2;
    rebuild(capacity);
    m_counted = true;
}

void PositionTree::pushBack(bool alive)
{
    m_alive.push_back(alive ? 1 : 0);
    if (alive)
        ++m_total;
    // Every slot lives: counted without the tree until one does not.
    if (!m_counted && alive)
        return;
    if (!m_counted) {
        count();
        return;
    }
    // The tree grows by nodes past the last slot: none needs counting yet.
    if (size() > capacity())
        m_tree.resize(size_t(std::max(16, capacity() * 2)) + 1);
    // The new last node: its slot and the nodes before it that it covers
    // (mostly none or one), rather than a walk to the top of the tree.
    const int node = size();
    int sum = alive ? 1 : 0;
    for (int i = node - 1; i > node - (node & -node); i -= i & -i)
        sum += m_tree[size_t(i)];
    m_tree[size_t(node)] = sum;
}

void PositionTree::set(int slot, bool alive)
{
    if ((m_alive[size_t(slot)] != 0) == alive)
        return;
    if (!m_counted)
        count();
    m_alive[size_t(slot)] = alive ? 1 : 0;
    const int delta = alive ? 1 : -1;
    m_total += delta;
    // Nodes past the last slot are made when their slot is pushed.
    for (int i = slot + 1; i <= size(); i += i & -i)
        m_tree[size_t(i)] += delta;
}

int PositionTree::treePrefix(int slot) const
{
    int sum = 0;
    for (int i = std::min(slot + 1, size()); i > 0; i -= i & -i)
        sum += m_tree[size_t(i)];
    return sum;
}

int PositionTree::treeKth(int k) const
{
    int pos = 0;
    for (int step = capacity(); step > 0; step >>= 1) {
        if (pos + step <= size() && m_tree[size_t(pos + step)] < k) {
            pos += step;
            k -= m_tree[size_t(pos)];
        }
    }
    return pos;
}

void PositionTree::rebuild(int capacity)
{
    m_tree.assign(size_t(capacity) + 1, 0);
    for (int i = 1; i <= capacity; ++i) {
        if (i - 1 < size())
            m_tree[size_t(i)] += m_alive[size_t(i - 1)];
        const int parent = i + (i & -i);
        if (parent <= capacity)
            m_tree[size_t(parent)] += m_tree[size_t(i)];
    }
}

} // namespace adodb
