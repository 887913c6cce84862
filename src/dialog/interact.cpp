// Rubber, drag and slider boxes: modal loops that follow the mouse until no
// button is held. The rubber and drag boxes show an XOR outline, which a
// second drawing removes; the slider redraws its track as it moves.
#include "dialog/interact.h"

#include <algorithm>

#include "dialog/draw.h"
#include "tree/tree.h"
#include "gfx/cursor.h"
#include "gfx/raster.h"
#include "device/device.h"
#include "input/input.h"

namespace {

struct Mouse {
    int16_t buttons = 0, x = 0, y = 0;
};

Mouse read_mouse() {
    Mouse m;
    mouse_state(0, &m.buttons, &m.x, &m.y);
    return m;
}

void outline(int x, int y, int w, int h) { xor_box(x, y, x + w - 1, y + h - 1); }

}   // namespace

int rubber_box(int16_t x, int16_t y, int16_t min_w, int16_t min_h, int16_t* out_w, int16_t* out_h) {
    Mouse m = read_mouse();
    int cx = m.x, cy = m.y;
    xor_box(x, y, cx, cy);
    for (;;) {
        m = read_mouse();
        if (m.buttons == 0) break;
        if (m.x == cx && m.y == cy) continue;
        // Left of or above the smallest box: the whole position is ignored.
        if (m.x < x + min_w || m.y < y + min_h) continue;
        xor_box(x, y, cx, cy);
        cx = m.x;
        cy = m.y;
        xor_box(x, y, cx, cy);
    }
    xor_box(x, y, cx, cy);
    *out_w = static_cast<int16_t>(std::max<int>(min_w, cx - x + 1));
    *out_h = static_cast<int16_t>(std::max<int>(min_h, cy - y + 1));
    return 1;
}

int drag_box(int16_t w, int16_t h, int16_t x, int16_t y, int16_t bx, int16_t by, int16_t bw,
             int16_t bh, int16_t* out_x, int16_t* out_y) {
    Mouse m = read_mouse();
    int mx = m.x, my = m.y;
    const int grip_x = mx - x, grip_y = my - y;
    int left = x, top = y;
    outline(left, top, w, h);
    for (;;) {
        m = read_mouse();
        if (m.buttons == 0) break;
        if (m.x == mx && m.y == my) continue;
        // Each axis moves only while the box stays inside the bounds; its
        // right and bottom edges stop one pixel short of the bounds' last ones.
        const int new_left = m.x - grip_x, new_top = m.y - grip_y;
        if (new_left >= bx && new_left + w < bx + bw) mx = m.x;
        if (new_top >= by && new_top + h < by + bh) my = m.y;
        if (mx - grip_x != left || my - grip_y != top) {
            outline(left, top, w, h);
            left = mx - grip_x;
            top = my - grip_y;
            outline(left, top, w, h);
        }
        // Keeps the pointer on the box along an axis where the move was refused.
        device::move_pointer(mx, my);
    }
    outline(left, top, w, h);
    *out_x = static_cast<int16_t>(left);
    *out_y = static_cast<int16_t>(top);
    return 1;
}

int16_t slide_box(ObjectNode* tree, int16_t track, int16_t slider, int vertical) {
    Mouse m = read_mouse();
    int16_t tx = 0, ty = 0;
    object_offset(tree, track, &tx, &ty);
    ObjectNode& s = tree[slider];
    int16_t& place = vertical ? s.y : s.x;
    const int size = vertical ? s.h : s.w;
    const int range = (vertical ? tree[track].h : tree[track].w) - size;
    int pos = place;
    while (m.buttons != 0) {
        const int last = vertical ? m.y : m.x;
        m = read_mouse();
        pos += (vertical ? m.y : m.x) - last;
        // Movement past either end is dropped, not stored up.
        if (pos != place && pos >= 0 && pos < range) {
            place = static_cast<int16_t>(pos);
            hide_pointer();
            draw_object(tree, track, 8, tx, ty);
            show_pointer();
        } else {
            pos = place;
        }
    }
    return static_cast<int16_t>(pos + size / 2);
}
