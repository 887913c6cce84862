/*
 * Tests the object-tree functions on one seven-node tree: tree_size, object_offset, hit_test and
 * find_object. Each test changes flags, borders or links on the fixture's copy and then checks
 * which object a point finds and what offsets are reported, including when links point outside the
 * array or loop.
 */
#include "tree/tree.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Every node is a plain box; only links, flags and the rectangle vary.
ObjectNode node(int16_t next, int16_t first, int16_t last, uint8_t flags, int16_t x, int16_t y,
                int16_t w, int16_t h) {
    ObjectNode o;
    o.next = next;
    o.first_child = first;
    o.last_child = last;
    o.type = type_box;
    o.flags = flags;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
}

// Root at (100, 50) with three children: 1 (holding 4), 2 and 3 on the same
// spot with 2 first in the chain (holding 5), and 6, in the array but linked
// nowhere.
class TreeTest : public ::testing::Test {
protected:
    // Children link through next back to their parent: 1 to 2 to 3 to 0, 4 back to 1 and 5 back to
    // 2.
    std::array<ObjectNode, 7> tree{{
        node(-1, 1, 3, 0, 100, 50, 200, 100),      // 0
        node(2, 4, 4, 0, 10, 10, 50, 30),          // 1
        node(3, 5, 5, 0, 100, 10, 40, 40),         // 2
        node(0, -1, -1, 0, 100, 10, 40, 40),       // 3
        node(1, -1, -1, 0, 5, 5, 20, 10),          // 4
        node(2, -1, -1, 0, 0, 0, 10, 10),          // 5
        node(-1, -1, -1, flag_last, 0, 0, 5, 5),   // 6
    }};

    // hit_test writes its result over start, so the helper returns start.
    int16_t hit(int16_t start, int16_t x, int16_t y) {
        hit_test(tree.data(), &start, x, y);
        return start;
    }
};

// The count stops at the first flag_last object, which is included: object 6 gives 7, object 3
// gives 4.
TEST_F(TreeTest, SizeCountsUpToTheLastFlag) {
    EXPECT_EQ(tree_size(tree.data()), 7);
    tree[3].flags |= flag_last;
    EXPECT_EQ(tree_size(tree.data()), 4);
}

// Offsets sum the positions along the path: object 4 is at 100 + 10 + 5, 50 + 10 + 5 = (115, 65),
// and 5 at (200, 60), whatever the flags.
TEST_F(TreeTest, OffsetSumsThePathIncludingHiddenAndDisabled) {
    tree[2].flags |= flag_disabled;
    tree[5].flags |= flag_hidden;
    struct Case {
        int16_t index, x, y;
    };
    for (Case c : {Case{0, 100, 50}, Case{1, 110, 60}, Case{4, 115, 65}, Case{5, 200, 60},
                   Case{3, 200, 60}}) {
        int16_t x = -1, y = -1;
        EXPECT_EQ(object_offset(tree.data(), c.index, &x, &y), 1) << c.index;
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
}

// Unlinked 6, 7 past the last flag, -1 and 300 all return 0 and leave both outputs untouched.
TEST_F(TreeTest, OffsetOfUnreachableObjectLeavesOutputs) {
    for (int16_t index : {int16_t{6}, int16_t{7}, int16_t{-1}, int16_t{300}}) {
        int16_t x = 1234, y = 4321;
        EXPECT_EQ(object_offset(tree.data(), index, &x, &y), 0) << index;
        EXPECT_EQ(x, 1234);
        EXPECT_EQ(y, 4321);
    }
}

// After the relinking, 6 follows 3 among the root's children and holds 5; 6 is found, but 5 is
// not, because the search stops at the flag_last object.
TEST_F(TreeTest, OffsetDoesNotSearchBelowTheLastObject) {
    // Object 6 carries flag_last; give it a child it would otherwise find.
    tree[6].first_child = tree[6].last_child = 5;
    tree[2].first_child = tree[2].last_child = -1;
    tree[5].next = 6;
    tree[3].next = 6;
    tree[6].next = 0;
    int16_t x = 0, y = 0;
    EXPECT_EQ(object_offset(tree.data(), 6, &x, &y), 1);
    EXPECT_EQ(object_offset(tree.data(), 5, &x, &y), 0);
}

// Coordinates are relative to the start object's origin and right and bottom edges are excluded: 4
// spans 15..34 in x, so (35, 24) falls to 1; 2 is first in the chain, so (105, 15) finds its child
// 5.
TEST_F(TreeTest, HitTestFindsTheDeepestObject) {
    struct Case {
        int16_t x, y, expected;
    };
    const Case cases[] = {
        {0, 0, 0},    {10, 10, 1},   {15, 15, 4},   {34, 24, 4},  {35, 24, 1},
        {59, 39, 1},  {60, 20, 0},   {9, 20, 0},    {105, 15, 5}, {115, 15, 2},
        {199, 99, 0}, {200, 50, -1}, {50, 100, -1}, {-1, 0, -1},  {0, -1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(hit(0, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Each box grows by a pixel on every side: 1 spans 9..60 and 4 spans 14..35, and the root spans
// -1..200.
TEST_F(TreeTest, RootBorderFFWidensEveryLevelByOnePixel) {
    tree[0].border = 0xFF;
    struct Case {
        int16_t x, y, expected;
    };
    const Case cases[] = {
        {60, 20, 1}, {9, 20, 1},  {9, 9, 1},     {14, 14, 4}, {35, 25, 4},
        {36, 25, 1}, {-1, -1, 0}, {200, 100, 0}, {-2, 0, -1}, {201, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(hit(0, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// A flagged 2 sends (105, 15) to its sibling 3; a flagged 5 leaves 2; a disabled root hides even
// points inside it.
TEST_F(TreeTest, DisabledOrHiddenSubtreeGivesWayToTheNextSibling) {
    for (uint8_t flag : {flag_disabled, flag_hidden}) {
        tree[2].flags = flag;
        EXPECT_EQ(hit(0, 105, 15), 3);   // neither 2 nor its child 5
        tree[2].flags = 0;
        tree[5].flags = flag;
        EXPECT_EQ(hit(0, 105, 15), 2);
        tree[5].flags = 0;
    }
    tree[0].flags = flag_disabled;
    EXPECT_EQ(hit(0, 15, 15), -1);
}

// From object 1, 4 lies at 5..24; x = 50 is past 1's width, and start 9 is outside the array.
TEST_F(TreeTest, HitTestFromAChildTakesChildCoordinates) {
    EXPECT_EQ(hit(1, 5, 5), 4);
    EXPECT_EQ(hit(1, 0, 0), 1);
    EXPECT_EQ(hit(1, 50, 0), -1);
    EXPECT_EQ(hit(9, 0, 0), -1);
}

// Screen coordinates: (115, 65) is 4's corner and (111, 61) lies in 1 but left of 4; the depth
// argument has no effect on the result.
TEST_F(TreeTest, FindObjectWorksInScreenCoordinatesWithinStart) {
    EXPECT_EQ(find_object(tree.data(), 0, 8, 115, 65), 4);
    EXPECT_EQ(find_object(tree.data(), 1, 0, 115, 65), 4);   // depth is ignored
    EXPECT_EQ(find_object(tree.data(), 1, 8, 111, 61), 1);
    // Inside the tree, but outside the subtree of start.
    EXPECT_EQ(find_object(tree.data(), 1, 8, 205, 65), -1);
    EXPECT_EQ(find_object(tree.data(), 6, 8, 100, 50), -1);   // unreachable start
}

// Children out of the array are skipped, and looping chains end: 1 pointing to itself keeps 3 out
// of reach, and 4 as its own sibling still leaves (12, 12) in 1.
TEST_F(TreeTest, DamagedLinksStayInsideTheArray) {
    tree[4].first_child = 40;   // past the array
    tree[3].first_child = -7;
    tree[1].next = 1;   // a chain that never returns to its parent
    EXPECT_EQ(hit(0, 15, 15), 4);
    EXPECT_EQ(hit(0, 150, 90), 0);
    int16_t x = 0, y = 0;
    EXPECT_EQ(object_offset(tree.data(), 3, &x, &y), 0);
    tree[1].next = 2;
    tree[4].next = 4;   // a child that is its own sibling
    EXPECT_EQ(hit(0, 12, 12), 1);
    EXPECT_EQ(object_offset(tree.data(), 1, &x, &y), 1);
}

}   // namespace
