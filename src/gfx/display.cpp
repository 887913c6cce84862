// The display: mode and screen size, the drawing handle with the shadow
// buffer behind buffered drawing, and the drawing state (colours, text
// effects, clipping rectangle) that every drawing call reads.
#include "gfx/display.h"

#include <allegro.h>

#include "gfx/cursor.h"
#include "gfx/palette.h"
#include "device/device.h"
#include "input/input.h"

int16_t display_mode = 0;
int16_t screen_width = 0, screen_height = 0;
int32_t current_handle = 0, saved_handle = 0;
RasterForm screen_form;

int16_t line_colour = 0, fill_colour = 0, text_colour = 0, text_effects = 0;
int16_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;

namespace {

constexpr int32_t BUFFERED_HANDLE = 4;

BITMAP* shadow_buffer = nullptr;
bool display_open = false;

bool is_buffered(int32_t handle) { return handle > 3; }

int16_t low_byte(int32_t value) { return static_cast<int16_t>(value & 0xFF); }

void whole_screen_clip() {
    clip_x1 = 0;
    clip_y1 = 0;
    clip_x2 = static_cast<int16_t>(screen_width - 1);
    clip_y2 = static_cast<int16_t>(screen_height - 1);
}

void release_shadow_buffer() {
    if (shadow_buffer) destroy_bitmap(shadow_buffer);
    shadow_buffer = nullptr;
}

// Every later drawing call assumes a screen and a shadow buffer; when either
// cannot be had the display stays closed (display_is_open() is false) and the
// caller gives up.
void open_in_mode(int32_t mode) {
    display_mode = static_cast<int16_t>(mode);
    // Any other mode gets 320x200, though only mode 0 gets its colours.
    screen_width = display_mode == 1 ? 640 : display_mode == 2 ? 800 : 320;
    screen_height = display_mode == 1 ? 480 : display_mode == 2 ? 600 : 200;
    display_open = false;
    release_shadow_buffer();
    if (!device::set_mode(screen_width, screen_height)) return;
    shadow_buffer = create_bitmap(screen_width, screen_height);
    if (!shadow_buffer) return;
    display_open = true;

    screen_form.width = screen_width;
    screen_form.height = screen_height;
    whole_screen_clip();

    // The first poll after opening then sees no movement.
    input_state.pointer_x = static_cast<int16_t>(screen_width >> 1);
    input_state.pointer_y = static_cast<int16_t>(screen_height >> 1);
    device::move_pointer(input_state.pointer_x, input_state.pointer_y);

    set_mode_colours(display_mode);
    set_text_colour(current_handle, 1);
    set_line_colour(current_handle, 1);
    set_fill_colour(current_handle, 0);
    apply_palette();

    // The pointer is not on the new screen yet; the next show puts it there.
    cursor_shown = 0;
}

}  // namespace

void open_display(int32_t op, int32_t mode) {
    switch (op) {
        case 1: begin_buffered(); break;
        case 0: end_buffered(); break;
        default: open_in_mode(mode); break;
    }
}

void begin_buffered() {
    if (is_buffered(current_handle)) return;
    saved_handle = current_handle;
    current_handle = BUFFERED_HANDLE;
    if (display_open) blit(screen, shadow_buffer, 0, 0, 0, 0, screen_width, screen_height);
}

void end_buffered() {
    if (!is_buffered(current_handle)) return;
    if (display_open) blit(shadow_buffer, screen, 0, 0, 0, 0, screen_width, screen_height);
    current_handle = saved_handle;
}

bool display_is_open() { return display_open; }

int32_t get_display_mode() { return display_mode; }

uint8_t* shadow_pixels() { return shadow_buffer ? shadow_buffer->line[0] : nullptr; }

BITMAP* target_bitmap(int32_t handle) {
    if (!display_open) return nullptr;
    return is_buffered(handle) ? shadow_buffer : screen;
}

int16_t set_line_colour(int32_t, int32_t colour) { return line_colour = low_byte(colour); }
int16_t set_fill_colour(int32_t, int32_t colour) { return fill_colour = low_byte(colour); }
int16_t set_text_colour(int32_t, int32_t colour) { return text_colour = low_byte(colour); }
int16_t set_text_effects(int32_t, int32_t effects) { return text_effects = low_byte(effects); }

void set_clip(int32_t, int32_t on, const Corners* corners) {
    if (on && corners) {
        clip_x1 = corners->x1;
        clip_y1 = corners->y1;
        clip_x2 = corners->x2;
        clip_y2 = corners->y2;
    } else {
        whole_screen_clip();
    }
}

void reset_display() {
    release_shadow_buffer();
    display_open = false;
    display_mode = 0;
    screen_width = screen_height = 0;
    current_handle = saved_handle = 0;
    screen_form = RasterForm{};
    line_colour = fill_colour = text_colour = text_effects = 0;
    clip_x1 = clip_y1 = clip_x2 = clip_y2 = 0;
}
