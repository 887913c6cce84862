// The mouse pointer: the sprite built from a cursor form, the built-in shape
// in use, and whether the pointer is on the screen. Allegro draws the sprite
// from its own mouse handler; this module only switches it on and off and
// replaces it while it is off. In a scaled window Allegro draws on the
// window-sized screen, so it is given the sprite blown up to the scale.
#include "gfx/cursor.h"

#include <allegro.h>

#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/gfx_state.h"
#include "gfx/workstation_parts.h"

namespace {

constexpr int CURSOR_SIZE = 16;

bool bit_at(uint16_t row, int column) { return (row >> (15 - column)) & 1; }

void release_scaled_sprite() {
    if (!gfx->scaled_sprite) return;
    if (mouse_sprite == gfx->scaled_sprite) set_mouse_sprite(nullptr);
    destroy_bitmap(gfx->scaled_sprite);
    gfx->scaled_sprite = nullptr;
}

// The blown-up copy of cursor_sprite at the display's scale; stays null
// (and the pointer its own size) when the scale is 1 or memory is short.
void scale_sprite() {
    const int scale = display_scale();
    const int size = CURSOR_SIZE * scale;
    if (scale == 1) {
        release_scaled_sprite();
        return;
    }
    if (!gfx->scaled_sprite || gfx->scaled_sprite->w != size) {
        release_scaled_sprite();
        gfx->scaled_sprite = create_bitmap(size, size);
        if (!gfx->scaled_sprite) return;
    }
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            gfx->scaled_sprite->line[r][c] = gfx->cursor_sprite->line[r / scale][c / scale];
}

}   // namespace

int set_cursor(int code, const CursorShape* shape) {
    if (code >= CURSOR_ARROW && code <= CURSOR_OUTLINE_CROSS) {
        hide_pointer();
        gfx->current_cursor_shape = static_cast<int16_t>(code);
        apply_cursor_shape(builtin_cursor_shapes[code]);
        show_pointer();
        return 1;
    }
    switch (code) {
    case CURSOR_USER:
        if (!shape) return 0;
        hide_pointer();
        apply_cursor_shape(*shape);
        show_pointer();
        return 1;
    case CURSOR_HIDE:
        if (++gfx->cursor_hide_count == 1) hide_pointer();
        return 1;
    case CURSOR_SHOW:
        // The pointer comes back at the next input poll once the count is 0.
        if (gfx->cursor_hide_count > 0) --gfx->cursor_hide_count;
        return 1;
    default: return 0;
    }
}

void show_pointer() {
    // Never in the middle of buffered drawing: the screen is not up to date.
    if (gfx->cursor_shown != 0 || gfx->current_handle > 3) return;
    show_mouse(screen);
    gfx->cursor_shown = 1;
}

void hide_pointer() {
    if (gfx->cursor_shown != 1) return;
    show_mouse(nullptr);
    gfx->cursor_shown = 0;
}

void apply_cursor_shape(const CursorShape& shape) {
    hide_pointer();
    gfx->cursor_hot_x = shape.hot_x;
    gfx->cursor_hot_y = shape.hot_y;
    int32_t mask_colour = shape.mask_colour;
    if (mask_colour == 0) {
        mask_colour = set_colour(256, gfx->system_colours[0].data());
        apply_palette();
    }
    const auto mask_pixel = static_cast<uint8_t>(mask_colour);
    const auto image_pixel = static_cast<uint8_t>(shape.image_colour);
    if (!gfx->cursor_sprite || gfx->cursor_sprite->w < CURSOR_SIZE ||
        gfx->cursor_sprite->h < CURSOR_SIZE)
        return;

    clear_to_color(gfx->cursor_sprite, 0);
    for (int r = 0; r < CURSOR_SIZE; ++r)
        for (int c = 0; c < CURSOR_SIZE; ++c)
            if (bit_at(shape.mask[r], c)) gfx->cursor_sprite->line[r][c] = mask_pixel;
    // Image pixels win over mask pixels.
    for (int r = 0; r < CURSOR_SIZE; ++r)
        for (int c = 0; c < CURSOR_SIZE; ++c)
            if (bit_at(shape.image[r], c)) gfx->cursor_sprite->line[r][c] = image_pixel;
    scale_sprite();
    const int scale = gfx->scaled_sprite ? display_scale() : 1;
    set_mouse_sprite(pointer_sprite());
    set_mouse_sprite_focus(gfx->cursor_hot_x * scale, gfx->cursor_hot_y * scale);
}

BITMAP* pointer_sprite() { return gfx->scaled_sprite ? gfx->scaled_sprite : gfx->cursor_sprite; }

void cursor_hide_nested() {
    if (gfx->cursor_hide_count == 0) hide_pointer();
    ++gfx->cursor_hide_count;
}

void cursor_show_nested(int32_t, int one_level) {
    if (gfx->cursor_hide_count == 0) return;
    gfx->cursor_hide_count =
        one_level ? static_cast<int16_t>(gfx->cursor_hide_count - 1) : int16_t{0};
    if (gfx->cursor_hide_count == 0) show_pointer();
}

void release_cursor() { release_scaled_sprite(); }
