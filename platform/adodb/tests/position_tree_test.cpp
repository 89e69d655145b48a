/*
 * Checks PositionTree, which maps between slots and the positions of the live ones, against fixed
 * numbers and against a plain list that counts by walking. Slots are numbered from 0 and positions
 * from 1, and a dead slot keeps its number. Tests that use the list must make each change to both
 * sides before expectSame compares them.
 */
#include "platform/adodb/position_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using adodb::PositionTree;

namespace {

// Live slots of a plain list, for comparison.
struct Plain {
    std::vector<bool> alive;

    int total() const
    {
        int n = 0;
        for (bool a : alive)
            n += a ? 1 : 0;
        return n;
    }
    // Counts the live slots up to and including the given one.
    int prefix(int slot) const
    {
        int n = 0;
        for (int i = 0; i <= slot; ++i)
            n += alive[size_t(i)] ? 1 : 0;
        return n;
    }
    int kth(int k) const
    {
        // k goes down at live slots only, through the short circuit. With slots dead, live, live,
        // kth(2) passes slot 1 and returns 2; too large a k gives -1.
        for (int i = 0; i < int(alive.size()); ++i)
            if (alive[size_t(i)] && --k == 0)
                return i;
        return -1;
    }
};

void expectSame(const PositionTree& tree, const Plain& plain)
{
    // Equal sizes come first because the loop below indexes the plain list by the tree's slots.
    ASSERT_EQ(tree.size(), int(plain.alive.size()));
    ASSERT_EQ(tree.total(), plain.total());
    for (int slot = 0; slot < tree.size(); ++slot) {
        ASSERT_EQ(tree.alive(slot), plain.alive[size_t(slot)]) << "slot " << slot;
        ASSERT_EQ(tree.prefix(slot), plain.prefix(slot)) << "slot " << slot;
    }
    for (int k = 1; k <= tree.total(); ++k)
        ASSERT_EQ(tree.kth(k), plain.kth(k)) << "k " << k;
}

} // namespace

TEST(PositionTree, EmptyAndCleared)
{
    PositionTree tree;
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(tree.total(), 0);
    for (int i = 0; i < 40; ++i)
        tree.pushBack(i % 3 != 0);
    // Of 40 slots the 14 multiples of 3 from 0 to 39 are dead, which leaves 26.
    EXPECT_EQ(tree.total(), 26);
    tree.clear();
    EXPECT_EQ(tree.size(), 0);
    EXPECT_EQ(tree.total(), 0);
    tree.pushBack(true);
    EXPECT_EQ(tree.kth(1), 0);
    EXPECT_EQ(tree.prefix(0), 1);
}

TEST(PositionTree, PositionsSkipDeadSlotsAcrossGrowth)
{
    // 17 slots cross the first growth; slots 0, 5 and 16 die.
    PositionTree tree;
    Plain plain;
    for (int i = 0; i < 17; ++i) {
        tree.pushBack(true);
        plain.alive.push_back(true);
    }
    for (int slot : {0, 5, 16}) {
        tree.set(slot, false);
        plain.alive[size_t(slot)] = false;
    }
    tree.set(5, false); // setting what is already so changes nothing
    expectSame(tree, plain);
    EXPECT_EQ(tree.total(), 14);
    EXPECT_EQ(tree.kth(1), 1);
    // The live slots begin 1, 2, 3, 4, 6, so the fifth is slot 6.
    EXPECT_EQ(tree.kth(5), 6);
    EXPECT_EQ(tree.kth(14), 15);
    EXPECT_EQ(tree.prefix(16), 14);
    tree.set(16, true);
    EXPECT_EQ(tree.kth(15), 16);
}

TEST(PositionTree, AgreesWithAPlainListUnderRandomOperations)
{
    // The fixed seed repeats the same operations on each run.
    std::mt19937 random(11);
    PositionTree tree;
    Plain plain;
    for (int step = 0; step < 3000; ++step) {
        const int op = int(random() % 3);
        // 0 appends, 1 revives and 2 kills a slot; an empty list must append, or the modulo below
        // would divide by zero.
        if (op == 0 || plain.alive.empty()) {
            const bool alive = random() % 4 != 0;
            tree.pushBack(alive);
            plain.alive.push_back(alive);
        } else {
            const int slot = int(random() % plain.alive.size());
            const bool alive = op == 1;
            tree.set(slot, alive);
            plain.alive[size_t(slot)] = alive;
        }
        if (step % 97 == 0)
            expectSame(tree, plain);
    }
    // Covers the operations since the last periodic comparison, at step 2910.
    expectSame(tree, plain);
}
