// The general wait and the menu bar. The installed bar and the screen rows
// under it are the Dialogs' state; the open drop-down and the screen under it
// belong to one wait call and are closed before the call returns.
#include "dialog/events.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "device/files.h"
#include "dialog/dialog_state.h"
#include "dialog/draw.h"
#include "tree/tree.h"
#include "gfx/display.h"
#include "gfx/raster.h"
#include "input/input.h"

namespace {

constexpr int BAR_ROWS = 11;
// More steps than a tree can have objects: a longer walk has met a cycle.
constexpr int MAX_WALK = 32768;

// The menu state of one wait call.
struct MenuTracking {
    int16_t open_title = 0, open_box = 0, lit_item = 0;
    PixelBuffer save;   // screen-sized, allocated on the first title reached
    RasterForm save_form;
    CopyCorners saved_area;
    bool area_empty = true;
};

// Saving and restoring must reach the whole area whatever clipping the
// caller left set; the clip is put back afterwards.
struct WholeScreenClip {
    Corners saved{gfx->clip_x1, gfx->clip_y1, gfx->clip_x2, gfx->clip_y2};
    WholeScreenClip() { set_clip(gfx->current_handle, 0, nullptr); }
    ~WholeScreenClip() { set_clip(gfx->current_handle, 1, &saved); }
    WholeScreenClip(const WholeScreenClip&) = delete;
    WholeScreenClip& operator=(const WholeScreenClip&) = delete;
};

PixelBuffer allocate_pixels(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return PixelBuffer(static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height))));
}

CopyCorners same_area(const Corners& area) { return {area, area}; }

void screen_to_buffer(const CopyCorners& area, const RasterForm& buffer) {
    WholeScreenClip clip;
    copy_raster(gfx->current_handle, COPY_REPLACE, area, gfx->screen_form, buffer);
}

void buffer_to_screen(const CopyCorners& area, const RasterForm& buffer) {
    WholeScreenClip clip;
    copy_raster(gfx->current_handle, COPY_REPLACE, area, buffer, gfx->screen_form);
}

void remove_bar() {
    if (dialog_state->bar_save)
        buffer_to_screen(same_area({0, 0, int16_t(dialog_state->bar_form.width - 1),
                                    int16_t(dialog_state->bar_form.height - 1)}),
                         dialog_state->bar_form);
    dialog_state->bar_save.reset();
    dialog_state->bar_form = RasterForm{};
    dialog_state->menu_tree = nullptr;
    dialog_state->first_drop_down = 0;
}

// The drop-down that belongs to a title: titles and drop-downs are walked in
// step. 0 when the tree has none for it. A link past the tree's last object
// ends the walk.
int16_t drop_down_of(int16_t title) {
    const ObjectNode* tree = dialog_state->menu_tree;
    const int16_t size = tree_size(tree);
    int16_t holder = tree[0].last_child;
    int16_t t = tree[2].first_child, d = dialog_state->first_drop_down;
    for (int steps = 0; steps < MAX_WALK && t > 2 && t < size && d > 0 && d < size && d != holder;
         ++steps) {
        if (t == title) return d;
        t = tree[t].next;
        d = tree[d].next;
    }
    return 0;
}

void close_drop_down(MenuTracking& m) {
    if (m.open_box == 0) return;
    if (!m.area_empty) buffer_to_screen(m.saved_area, m.save_form);
    menu_highlight(dialog_state->menu_tree, m.open_title, 1);
    if (m.lit_item != 0) set_flag(dialog_state->menu_tree[m.lit_item], flag_selected, false);
    m.open_title = m.open_box = m.lit_item = 0;
}

void open_drop_down(MenuTracking& m, int16_t title) {
    int16_t box = drop_down_of(title);
    int16_t bx = 0, by = 0;
    if (box == 0 || !object_offset(dialog_state->menu_tree, box, &bx, &by)) return;
    const ObjectNode& o = dialog_state->menu_tree[box];
    // The box and the frame one pixel around it, cut to the screen (the
    // save buffer has the screen's size).
    int x1 = std::max(bx - 1, 0), y1 = std::max(by - 1, 0);
    int x2 = std::min(bx + o.w, m.save_form.width - 1);
    int y2 = std::min(by + o.h, m.save_form.height - 1);
    m.area_empty = x1 > x2 || y1 > y2;
    if (!m.area_empty) {
        m.saved_area = same_area({int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)});
        screen_to_buffer(m.saved_area, m.save_form);
    }
    m.open_box = box;
    m.open_title = title;
    menu_highlight(dialog_state->menu_tree, title, 0);
    redraw_object(dialog_state->menu_tree, box, 2, 0, 0, 0, 0);
}

// One pass of tracking after the pointer moved. events is the wait's working
// request, whose time-out is held back while a title is open; null when the
// caller has no time-out.
void track_menu(MenuTracking& m, int* events) {
    int16_t px = input_state->pointer_x, py = input_state->pointer_y;
    int16_t t = find_object(dialog_state->menu_tree, 2, 8, px, py);
    if (t > 2) {
        if (events) *events &= ~EV_TIMER;
        if (!m.save) {
            m.save = allocate_pixels(gfx->screen_width, gfx->screen_height);
            m.save_form = {m.save.get(), gfx->screen_width, gfx->screen_height};
        }
        if (t != m.open_title && m.save) {
            close_drop_down(m);
            open_drop_down(m, t);
        }
        return;
    }
    if (m.open_box == 0) return;
    int16_t u = find_object(dialog_state->menu_tree, m.open_box, 2, px, py);
    if (u < m.open_box) {
        close_drop_down(m);
    } else if (u > m.open_box && u != m.lit_item) {
        if (m.lit_item != 0) menu_highlight(dialog_state->menu_tree, m.lit_item, 1);
        m.lit_item = u;
        menu_highlight(dialog_state->menu_tree, u, 0);
    }
}

void choose_item(MenuTracking& m, MessageBuffer& message) {
    message[0] = MENU_CHOSEN;
    message[3] = m.open_title;
    message[4] = m.lit_item;
    close_drop_down(m);
}

void write_if(int16_t* out, int16_t value) {
    if (out) *out = value;
}

}   // namespace

int wait_events(int events, int clicks, int mask, int state, int leave1, int x1, int y1, int w1,
                int h1, int leave2, int x2, int y2, int w2, int h2, MessageBuffer& message,
                int timer_low, int timer_high, int16_t* x, int16_t* y, int16_t* buttons,
                int16_t* shift, int16_t* key, int16_t* count) {
    MenuTracking menu;
    const int16_t wanted_buttons = wanted_button_bits(mask, state);
    const bool wants_key = events & EV_KEYBOARD;
    int working = events;
    int32_t target = 0;
    if (events & EV_TIMER)
        target = static_cast<int32_t>(static_cast<uint32_t>(input_state->ticks) +
                                      static_cast<uint32_t>(timer_low) +
                                      (static_cast<uint32_t>(timer_high) << 16));
    PollDeadline deadline(target, events & EV_TIMER);
    int counted = 0;
    int result = 0;
    while (result == 0) {
        if (wants_key)
            poll_input();
        else
            poll_leaving_keys();
        const int16_t polled = input_state->events;
        write_if(x, input_state->pointer_x);
        write_if(y, input_state->pointer_y);
        write_if(buttons, input_state->buttons);
        write_if(shift, input_state->shift_state);
        write_if(key, input_state->key_code);

        if ((polled & POLL_MOVED) && dialog_state->menu_tree) track_menu(menu, &working);
        if ((working & EV_TIMER) && target <= input_state->ticks) result |= EV_TIMER;
        if ((working & EV_RECT1) && (leave1 != 0) != pointer_in_rect(x1, y1, w1, h1))
            result |= EV_RECT1;
        if ((working & EV_RECT2) && (leave2 != 0) != pointer_in_rect(x2, y2, w2, h2))
            result |= EV_RECT2;
        if ((polled & POLL_KEY) && wants_key) result |= EV_KEYBOARD;
        if ((working & EV_MESSAGE) && (polled & wanted_buttons & POLL_LEFT_DOWN) &&
            menu.lit_item != 0) {
            choose_item(menu, message);
            result |= EV_MESSAGE;
        }
        if ((working & EV_BUTTON) && (polled & wanted_buttons)) {
            ++counted;
            if (counted >= clicks) {
                result |= EV_BUTTON;
                write_if(count, static_cast<int16_t>(counted));
            }
        }
        if ((events & EV_TIMER) && menu.open_title == 0) working |= EV_TIMER;
        deadline.set_active(working & EV_TIMER);
    }
    // The drop-down belongs to this call: the next one starts with none open.
    close_drop_down(menu);
    return result;
}

int wait_menu(MessageBuffer& message) {
    MenuTracking menu;
    message[0] = 0;
    while (message[0] == 0) {
        poll_leaving_keys();
        if ((input_state->events & POLL_MOVED) && dialog_state->menu_tree)
            track_menu(menu, nullptr);
        if ((input_state->events & POLL_LEFT_DOWN) && menu.lit_item != 0)
            choose_item(menu, message);
    }
    return 1;
}

int menu_show(ObjectNode* tree, int show) {
    if (dialog_state->menu_tree && tree == dialog_state->menu_tree && show == 0) remove_bar();
    if (show == 0 || !tree) return 1;
    // A bar installed over another one takes the other's place cleanly: its
    // rows come back and its save buffer is freed first.
    if (dialog_state->menu_tree) remove_bar();

    int rows = std::min<int>(BAR_ROWS, gfx->screen_height);
    dialog_state->bar_save = allocate_pixels(gfx->screen_width, rows);
    if (!dialog_state->bar_save) return 1;
    dialog_state->bar_form = {dialog_state->bar_save.get(), gfx->screen_width, int16_t(rows)};
    screen_to_buffer(same_area({0, 0, int16_t(gfx->screen_width - 1), int16_t(rows - 1)}),
                     dialog_state->bar_form);

    dialog_state->menu_tree = tree;
    // Links past the tree's last object are not followed.
    const int16_t size = tree_size(tree);
    int16_t holder = tree[0].last_child;
    bool has_holder = holder > 0 && holder < size;
    dialog_state->first_drop_down = has_holder ? tree[holder].first_child : int16_t(-1);
    if (has_holder) tree[holder].w = gfx->screen_width;
    if (size > 1) tree[1].w = gfx->screen_width;
    tree[0].w = gfx->screen_width;
    redraw_object(tree, 0, 1, 0, 0, 0, 0);
    redraw_object(tree, 1, 8, 0, 0, 0, 0);
    return 1;
}

int menu_highlight(ObjectNode* tree, int16_t index, int normal) {
    if (!tree || index < 0) return 1;
    set_flag(tree[index], flag_selected, !normal);
    redraw_object(tree, index, 1, 0, 0, 0, 0);
    return 1;
}

int menu_check(ObjectNode* tree, int16_t index, int on) {
    if (!tree || index < 0) return 1;
    set_flag(tree[index], flag_check_mark, on);
    return 1;
}

int menu_enable(ObjectNode* tree, int16_t index, int on) {
    if (!tree || index < 0) return 1;
    set_flag(tree[index], flag_disabled, !on);
    return 1;
}
