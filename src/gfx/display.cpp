// The display: mode and screen size, the drawing handle with the shadow
// buffer behind buffered drawing, the drawing state (colours, text effects,
// clipping rectangle) that every drawing call reads, and the window: its
// scale, the frame a scaled window is drawn from, and its title.
#include "gfx/display.h"

#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/cursor.h"
#include "gfx/palette.h"
#include "device/device.h"
#include "input/input.h"
#include "gfx/gfx_state.h"
#include "gfx/workstation_parts.h"

namespace {

constexpr int32_t BUFFERED_HANDLE = 4;

// Changed rows closer than this are shown in one blit.
constexpr int RUN_GAP_ROWS = 8;

bool is_buffered(int32_t handle) { return handle > 3; }

int16_t low_byte(int32_t value) { return static_cast<int16_t>(value & 0xFF); }

void whole_screen_clip() {
    gfx->clip_x1 = 0;
    gfx->clip_y1 = 0;
    gfx->clip_x2 = static_cast<int16_t>(gfx->screen_width - 1);
    gfx->clip_y2 = static_cast<int16_t>(gfx->screen_height - 1);
}

void release_shadow_buffer() {
    if (gfx->shadow_buffer) destroy_bitmap(gfx->shadow_buffer);
    gfx->shadow_buffer = nullptr;
}

void release_frame() {
    if (gfx->frame.bitmap) destroy_bitmap(gfx->frame.bitmap);
    if (gfx->frame.window_image) destroy_bitmap(gfx->frame.window_image);
    gfx->frame = DisplayFrame{};
}

// A full screen takes the largest whole scale that fits the desktop; a
// window the asked one, but no larger than fits; else the fitting one.
int scale_to_ask(int width, int height) {
    int desktop_w = 0, desktop_h = 0;
    const bool known = device::desktop_size(desktop_w, desktop_h);
    if (gfx->chosen_fullscreen)
        return known ? full_screen_scale(desktop_w, desktop_h, width, height) : 1;
    if (!known) return gfx->chosen_scale > 0 ? gfx->chosen_scale : 1;
    const int fits = fitting_scale(desktop_w, desktop_h, width, height);
    return gfx->chosen_scale > 0 ? std::min(gfx->chosen_scale, fits) : fits;
}

const char* shown_title() { return gfx->window_title[0] ? gfx->window_title.data() : PROGRAM_NAME; }

bool set_window_mode() {
    device::set_title(shown_title());
    const int wanted = scale_to_ask(gfx->screen_width, gfx->screen_height);
    if (device::set_mode(gfx->screen_width, gfx->screen_height, wanted, gfx->chosen_fullscreen)) {
        gfx->window_scale = wanted;
    } else {
        gfx->window_scale = 1;
        if (wanted == 1 || !device::set_mode(gfx->screen_width, gfx->screen_height, 1, false))
            return false;
    }
    device::screen_origin(gfx->origin_x, gfx->origin_y);
    return true;
}

// The mode's black (set_mode_colours), around a screen centred on a larger one.
int16_t margin_colour() { return gfx->display_mode != 0 ? 1 : 0; }

// Allegro's screen starts cleared, and so do the frame and what it showed;
// the margins of a centred screen are black.
bool make_frame() {
    if (gfx->window_scale == 1 && gfx->origin_x == 0 && gfx->origin_y == 0) return true;
    if (gfx->origin_x != 0 || gfx->origin_y != 0) {
        clear_to_color(screen, margin_colour());
        rectfill(screen, gfx->origin_x, gfx->origin_y,
                 gfx->origin_x + gfx->screen_width * gfx->window_scale - 1,
                 gfx->origin_y + gfx->screen_height * gfx->window_scale - 1, 0);
    }
    gfx->frame.bitmap = create_bitmap(gfx->screen_width, gfx->screen_height);
    gfx->frame.window_image = create_bitmap(gfx->screen_width * gfx->window_scale,
                                            gfx->screen_height * gfx->window_scale);
    if (!gfx->frame.bitmap || !gfx->frame.window_image) {
        release_frame();
        return false;
    }
    clear_to_color(gfx->frame.bitmap, 0);
    clear_to_color(gfx->frame.window_image, 0);
    gfx->frame.shown.assign(
        static_cast<size_t>(gfx->screen_width) * static_cast<size_t>(gfx->screen_height), 0);
    return true;
}

// A box of screen pixels, empty while right < left.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

// The columns of frame row y that differ from what was shown; false when
// none does.
bool changed_columns(int y, int& left, int& right) {
    const int w = gfx->frame.bitmap->w;
    const uint8_t* now = gfx->frame.bitmap->line[y];
    const uint8_t* was = &gfx->frame.shown[static_cast<size_t>(y) * static_cast<size_t>(w)];
    if (std::memcmp(now, was, static_cast<size_t>(w)) == 0) return false;
    left = 0;
    right = w - 1;
    while (now[left] == was[left]) ++left;
    while (now[right] == was[right]) --right;
    return true;
}

void blow_up_row(int y, int left, int right) {
    const uint8_t* from = gfx->frame.bitmap->line[y] + left;
    const int run = right - left + 1;
    std::memcpy(
        &gfx->frame.shown[static_cast<size_t>(y) * static_cast<size_t>(gfx->frame.bitmap->w) +
                          static_cast<size_t>(left)],
        from, static_cast<size_t>(run));
    BITMAP* image = gfx->frame.window_image;
    uint8_t* first = image->line[y * gfx->window_scale] + left * gfx->window_scale;
    for (int x = 0; x < run; ++x)
        std::memset(first + x * gfx->window_scale, from[x], static_cast<size_t>(gfx->window_scale));
    for (int k = 1; k < gfx->window_scale; ++k)
        std::memcpy(image->line[y * gfx->window_scale + k] + left * gfx->window_scale, first,
                    static_cast<size_t>(run * gfx->window_scale));
}

void show_box(const Box& b) {
    const int x = b.left * gfx->window_scale, y = b.top * gfx->window_scale;
    const int w = (b.right - b.left + 1) * gfx->window_scale,
              h = (b.bottom - b.top + 1) * gfx->window_scale;
    // Allegro draws the pointer on its screen from another thread.
    scare_mouse_area(gfx->origin_x + x, gfx->origin_y + y, w, h);
    blit(gfx->frame.window_image, screen, x, y, gfx->origin_x + x, gfx->origin_y + y, w, h);
    unscare_mouse();
}

// Every later drawing call assumes a screen and a shadow buffer; when either
// cannot be had the display stays closed (display_is_open() is false) and the
// caller gives up.
void open_in_mode(int32_t mode) {
    gfx->display_mode = static_cast<int16_t>(mode);
    // Any other mode gets 320x200, though only mode 0 gets its colours.
    gfx->screen_width = gfx->display_mode == 1 ? 640 : gfx->display_mode == 2 ? 800 : 320;
    gfx->screen_height = gfx->display_mode == 1 ? 480 : gfx->display_mode == 2 ? 600 : 200;
    gfx->display_open = false;
    release_shadow_buffer();
    release_frame();
    if (!set_window_mode()) return;
    gfx->shadow_buffer = create_bitmap(gfx->screen_width, gfx->screen_height);
    if (!gfx->shadow_buffer || !make_frame()) return;
    gfx->display_open = true;

    gfx->screen_form.width = gfx->screen_width;
    gfx->screen_form.height = gfx->screen_height;
    whole_screen_clip();

    // The first poll after opening then sees no movement.
    int pointer_x = gfx->screen_width >> 1, pointer_y = gfx->screen_height >> 1;
    device::start_pointer(pointer_x, pointer_y);
    input_state->pointer_x = static_cast<int16_t>(pointer_x);
    input_state->pointer_y = static_cast<int16_t>(pointer_y);

    set_mode_colours(gfx->display_mode);
    set_text_colour(gfx->current_handle, 1);
    set_line_colour(gfx->current_handle, 1);
    set_fill_colour(gfx->current_handle, 0);
    apply_palette();

    // The pointer is not on the new screen yet; the next show puts it there.
    gfx->cursor_shown = 0;
}

}   // namespace

void open_display(int32_t op, int32_t mode) {
    switch (op) {
    case 1: begin_buffered(); break;
    case 0: end_buffered(); break;
    default: open_in_mode(mode); break;
    }
}

void begin_buffered() {
    if (is_buffered(gfx->current_handle)) return;
    gfx->saved_handle = gfx->current_handle;
    gfx->current_handle = BUFFERED_HANDLE;
    if (gfx->display_open)
        blit(screen_bitmap(), gfx->shadow_buffer, 0, 0, 0, 0, gfx->screen_width,
             gfx->screen_height);
}

void end_buffered() {
    if (!is_buffered(gfx->current_handle)) return;
    if (gfx->display_open)
        blit(gfx->shadow_buffer, screen_bitmap(), 0, 0, 0, 0, gfx->screen_width,
             gfx->screen_height);
    gfx->current_handle = gfx->saved_handle;
}

bool display_is_open() { return gfx->display_open; }

int32_t get_display_mode() { return gfx->display_mode; }

uint8_t* shadow_pixels() { return gfx->shadow_buffer ? gfx->shadow_buffer->line[0] : nullptr; }

BITMAP* target_bitmap(int32_t handle) {
    if (!gfx->display_open) return nullptr;
    return is_buffered(handle) ? gfx->shadow_buffer : screen_bitmap();
}

BITMAP* screen_bitmap() {
    if (!gfx->display_open) return nullptr;
    if (!gfx->frame.bitmap) return screen;
    // Whoever asks for the frame may draw on it.
    gfx->frame.touched = true;
    return gfx->frame.bitmap;
}

void present_display() {
    if (!gfx->display_open || !gfx->frame.bitmap || !std::exchange(gfx->frame.touched, false))
        return;
    // Each run of changed rows goes to the window on its own: a preview and
    // the status line far below it are two small blits, not one tall one.
    Box run;
    int unchanged = 0;
    for (int y = 0; y < gfx->frame.bitmap->h; ++y) {
        int left = 0, right = -1;
        if (!changed_columns(y, left, right)) {
            if (!run.empty() && ++unchanged >= RUN_GAP_ROWS) {
                show_box(run);
                run = Box{};
            }
            continue;
        }
        blow_up_row(y, left, right);
        unchanged = 0;
        if (run.empty()) run = Box{left, y, right, y};
        run = {std::min(run.left, left), run.top, std::max(run.right, right), y};
    }
    if (!run.empty()) show_box(run);
}

void choose_window(int wanted_scale, bool fullscreen) {
    gfx->chosen_scale = std::clamp(wanted_scale, 0, MAX_DISPLAY_SCALE);
    gfx->chosen_fullscreen = fullscreen;
}

int fitting_scale(int desktop_w, int desktop_h, int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const int across = desktop_w / width;
    const int down = (desktop_h - TITLE_BAR_ROOM) / height;
    return std::clamp(std::min(across, down), 1, MAX_DISPLAY_SCALE);
}

int full_screen_scale(int desktop_w, int desktop_h, int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    return std::clamp(std::min(desktop_w / width, desktop_h / height), 1, MAX_DISPLAY_SCALE);
}

int display_scale() { return gfx->window_scale; }

void set_display_title(const char* picture_name) {
    if (picture_name && picture_name[0])
        std::snprintf(gfx->window_title.data(), gfx->window_title.size(), "%s%s%s", PROGRAM_NAME,
                      TITLE_SEPARATOR, picture_name);
    else
        gfx->window_title[0] = '\0';
    device::set_title(shown_title());
}

int16_t set_line_colour(int32_t, int32_t colour) { return gfx->line_colour = low_byte(colour); }
int16_t set_fill_colour(int32_t, int32_t colour) { return gfx->fill_colour = low_byte(colour); }
int16_t set_text_colour(int32_t, int32_t colour) { return gfx->text_colour = low_byte(colour); }
int16_t set_text_effects(int32_t, int32_t effects) { return gfx->text_effects = low_byte(effects); }

void set_clip(int32_t, int32_t on, const Corners* corners) {
    if (on && corners) {
        gfx->clip_x1 = corners->x1;
        gfx->clip_y1 = corners->y1;
        gfx->clip_x2 = corners->x2;
        gfx->clip_y2 = corners->y2;
    } else {
        whole_screen_clip();
    }
}

bool clip_inside_screen() {
    return gfx->display_open && 0 <= gfx->clip_x1 && gfx->clip_x1 <= gfx->clip_x2 &&
           gfx->clip_x2 < gfx->screen_width && 0 <= gfx->clip_y1 && gfx->clip_y1 <= gfx->clip_y2 &&
           gfx->clip_y2 < gfx->screen_height;
}

void release_display() {
    release_shadow_buffer();
    release_frame();
}
