/*
 * Walks flat object trees through a TreeWalk, which checks every link and caps the number of
 * visits. Each public call builds its own walk, and the two recursive helpers share its visit
 * budget. object_offset adds up x and y from the root down to the wanted object. hit_test descends
 * from a given object and returns the deepest one holding the point. find_object combines the two
 * by turning screen coordinates into ones relative to start.
 */
#include "tree/tree.h"

#include <limits>

namespace {

// Positions add up along the path: a root at x 10 with a child at x 5 gives the child x 15. Once
// the wanted object is found, the recursion unwinds through the true returns.
bool find_offset(TreeWalk& walk, int16_t i, int bx, int by, int16_t wanted, int16_t* out_x,
                 int16_t* out_y) {
    if (!walk.visit()) return false;
    const ObjectNode& o = walk.tree[i];
    int16_t ax = static_cast<int16_t>(bx + o.x);
    int16_t ay = static_cast<int16_t>(by + o.y);
    if (i == wanted) {
        *out_x = ax;
        *out_y = ay;
        return true;
    }
    if (o.flags & flag_last) return false;
    // A child list ends when next leads back to the parent i or points outside the array.
    for (int16_t c = o.first_child; c != i && walk.holds(c); c = walk.tree[c].next) {
        if (find_offset(walk, c, ax, ay, wanted, out_x, out_y)) return true;
        // Once the shared budget is spent, no further sibling is tried.
        if (walk.visits_left <= 0) break;
    }
    return false;
}

int16_t hit(TreeWalk& walk, int margin, int16_t i, int16_t x, int16_t y) {
    if (!walk.visit()) return -1;
    const ObjectNode& o = walk.tree[i];
    // A hidden or disabled object excludes its whole subtree. A margin of 1 widens the box by one
    // pixel on every side.
    if (x < -margin || y < -margin || x >= o.w + margin || y >= o.h + margin ||
        (o.flags & (flag_disabled | flag_hidden)))
        return -1;
    // The first child in link order that holds the point wins, so earlier siblings take precedence
    // over later ones.
    for (int16_t c = o.first_child; c != i && walk.holds(c); c = walk.tree[c].next) {
        const ObjectNode& child = walk.tree[c];
        int16_t found = hit(walk, margin, c, static_cast<int16_t>(x - child.x),
                            static_cast<int16_t>(y - child.y));
        if (found >= 0) return found;
        if (walk.visits_left <= 0) break;
    }
    return i;
}

}   // namespace

int16_t tree_size(const ObjectNode* tree) {
    int n = 0;
    while (n < std::numeric_limits<int16_t>::max() - 1 && !(tree[n].flags & flag_last)) ++n;
    return static_cast<int16_t>(n + 1);
}

int object_offset(const ObjectNode* tree, int16_t index, int16_t* out_x, int16_t* out_y) {
    TreeWalk walk(tree);
    if (!walk.holds(index)) return 0;
    return find_offset(walk, 0, 0, 0, index, out_x, out_y) ? 1 : 0;
}

void hit_test(const ObjectNode* tree, int16_t* index, int16_t x, int16_t y) {
    TreeWalk walk(tree);
    if (!walk.holds(*index)) {
        *index = -1;
        return;
    }
    int margin = tree[0].border == 0xFF ? 1 : 0;
    *index = hit(walk, margin, *index, x, y);
}

int16_t find_object(const ObjectNode* tree, int16_t start, int16_t /*depth*/, int16_t x,
                    int16_t y) {
    int16_t ox = 0, oy = 0;
    // An unreachable start has no position to measure from.
    if (!object_offset(tree, start, &ox, &oy)) return -1;
    // found goes in as the object that hit_test starts from and comes back as the deepest object
    // hit, or -1.
    int16_t found = start;
    hit_test(tree, &found, static_cast<int16_t>(x - ox), static_cast<int16_t>(y - oy));
    return found;
}
