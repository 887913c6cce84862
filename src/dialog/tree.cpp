/*
 * Walks object trees stored as arrays, where each object links to its first_child and each child
 * to its next sibling, and a child chain ends when next leads back to the parent or out of range.
 * object_offset sums positions down to an object, and hit_test finds the deepest enabled, visible
 * object under a point. find_object joins the two by turning a screen point into coordinates
 * relative to its start object. Each call first measures the array with tree_size, which counts up
 * to the object flagged last.
 */
#include "dialog/tree.h"

#include <limits>

namespace {

// Trees can come from resource files, so every link is checked against the
// array size, and every chain walk and descent is bounded by it: a damaged
// tree cannot send a walk outside the array or round a cycle forever.
bool in_tree(int index, int size) { return index >= 0 && index < size; }

// Searches depth first, adding each object's x and y to its parent's: a root at (10,20) with a
// child at (5,5) puts the child at (15,25).
bool find_offset(const ObjectNode* tree, int size, int16_t i, int bx, int by, int16_t wanted,
                 int budget, int16_t* out_x, int16_t* out_y) {
    const ObjectNode& o = tree[i];
    int ax = static_cast<int16_t>(bx + o.x);
    int ay = static_cast<int16_t>(by + o.y);
    if (i == wanted) {
        *out_x = static_cast<int16_t>(ax);
        *out_y = static_cast<int16_t>(ay);
        return true;
    }
    // An object flagged last is not descended into, and budget limits the depth of the search.
    if ((o.flags & flag_last) || budget <= 0) return false;
    int steps = 0;
    for (int16_t c = o.first_child; c != i && in_tree(c, size) && steps < size;
         c = tree[c].next, ++steps) {
        if (find_offset(tree, size, c, ax, ay, wanted, budget - 1, out_x, out_y)) return true;
    }
    return false;
}

int16_t hit(const ObjectNode* tree, int size, int margin, int16_t i, int x, int y, int budget) {
    const ObjectNode& o = tree[i];
    // The margin widens each box by one pixel on every side. A disabled or hidden object hides all
    // its children from the test.
    if (x < -margin || y < -margin || x >= o.w + margin || y >= o.h + margin ||
        (o.flags & (flag_disabled | flag_hidden)))
        return -1;
    if (budget <= 0) return i;
    int steps = 0;
    for (int16_t c = o.first_child; c != i && in_tree(c, size) && steps < size;
         c = tree[c].next, ++steps) {
        int16_t found = hit(tree, size, margin, c, static_cast<int16_t>(x - tree[c].x),
                            static_cast<int16_t>(y - tree[c].y), budget - 1);
        // The first child in chain order that is hit wins, so earlier siblings take precedence
        // over later ones.
        if (found >= 0) return found;
    }
    return i;
}

}  // namespace

// Counts up to and including the first object flagged last, with the count capped near the int16_t
// maximum.
int16_t tree_size(const ObjectNode* tree) {
    int n = 0;
    while (n < std::numeric_limits<int16_t>::max() && !(tree[n].flags & flag_last)) ++n;
    return static_cast<int16_t>(n + 1);
}

int object_offset(const ObjectNode* tree, int16_t index, int16_t* out_x, int16_t* out_y) {
    int size = tree_size(tree);
    if (!in_tree(index, size)) return 0;
    return find_offset(tree, size, 0, 0, 0, index, size, out_x, out_y) ? 1 : 0;
}

void hit_test(const ObjectNode* tree, int16_t* index, int16_t x, int16_t y) {
    int size = tree_size(tree);
    if (!in_tree(*index, size)) {
        *index = -1;
        return;
    }
    int margin = tree[0].border == 0xFF ? 1 : 0;
    *index = hit(tree, size, margin, *index, x, y, size);
}

int16_t find_object(const ObjectNode* tree, int16_t start, int16_t /*depth*/, int16_t x,
                    int16_t y) {
    int16_t ox = 0, oy = 0;
    // An unreachable start has no position to measure from.
    if (!object_offset(tree, start, &ox, &oy)) return -1;
    int16_t found = start;
    // A start object at (100,50) and a point at (130,60) test (30,10) inside the start object.
    hit_test(tree, &found, static_cast<int16_t>(x - ox), static_cast<int16_t>(y - oy));
    return found;
}
