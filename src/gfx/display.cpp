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
#include "gfx/workstation_parts.h"

int16_t display_mode = 0;
int16_t screen_width = 0, screen_height = 0;
int32_t current_handle = 0, saved_handle = 0;
RasterForm screen_form;

int16_t line_colour = 0, fill_colour = 0, text_colour = 0, text_effects = 0;
int16_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;

namespace {

constexpr int32_t BUFFERED_HANDLE = 4;

constexpr const char* PROGRAM_NAME = "caption";
constexpr const char* TITLE_SEPARATOR = " - ";
// Any file name the system takes fits whole; a window manager shortens what
// its title bar cannot show.
constexpr size_t TITLE_SIZE = std::char_traits<char>::length(PROGRAM_NAME) +
                              std::char_traits<char>::length(TITLE_SEPARATOR) + NAME_MAX + 1;

BITMAP* shadow_buffer = nullptr;
bool display_open = false;

// The window asked for, and the scale it was opened at; where the screen
// lies in Allegro's (centred on a full screen).
int chosen_scale = 0;
bool chosen_fullscreen = false;
int scale = 1;
int origin_x = 0, origin_y = 0;

// At a scale above 1 or on a full screen: the screen-sized bitmap the
// program draws on, the frame as the window last showed it, the window-sized
// image that the changed parts are blown up into on their way to Allegro's
// screen (as the window shows it), and whether the bitmap was handed out for
// drawing since the last time the window was brought up to date: a poll
// that follows none looks at nothing.
struct Frame {
    BITMAP* bitmap = nullptr;
    std::vector<uint8_t> shown;
    BITMAP* window_image = nullptr;
    bool touched = false;
};
Frame frame;

// Changed rows closer than this are shown in one blit.
constexpr int RUN_GAP_ROWS = 8;

// Empty until a picture names the window.
char title[TITLE_SIZE] = {};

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

void release_frame() {
    if (frame.bitmap) destroy_bitmap(frame.bitmap);
    if (frame.window_image) destroy_bitmap(frame.window_image);
    frame = Frame{};
}

// A full screen takes the largest whole scale that fits the desktop; a
// window the asked one, but no larger than fits; else the fitting one.
int scale_to_ask(int width, int height) {
    int desktop_w = 0, desktop_h = 0;
    const bool known = device::desktop_size(desktop_w, desktop_h);
    if (chosen_fullscreen)
        return known ? full_screen_scale(desktop_w, desktop_h, width, height) : 1;
    if (!known) return chosen_scale > 0 ? chosen_scale : 1;
    const int fits = fitting_scale(desktop_w, desktop_h, width, height);
    return chosen_scale > 0 ? std::min(chosen_scale, fits) : fits;
}

const char* window_title() { return title[0] ? title : PROGRAM_NAME; }

bool set_window_mode() {
    device::set_title(window_title());
    const int wanted = scale_to_ask(screen_width, screen_height);
    if (device::set_mode(screen_width, screen_height, wanted, chosen_fullscreen)) {
        scale = wanted;
    } else {
        scale = 1;
        if (wanted == 1 || !device::set_mode(screen_width, screen_height, 1, false)) return false;
    }
    device::screen_origin(origin_x, origin_y);
    return true;
}

// The mode's black (set_mode_colours), around a screen centred on a larger one.
int16_t margin_colour() { return display_mode != 0 ? 1 : 0; }

// Allegro's screen starts cleared, and so do the frame and what it showed;
// the margins of a centred screen are black.
bool make_frame() {
    if (scale == 1 && origin_x == 0 && origin_y == 0) return true;
    if (origin_x != 0 || origin_y != 0) {
        clear_to_color(screen, margin_colour());
        rectfill(screen, origin_x, origin_y, origin_x + screen_width * scale - 1,
                 origin_y + screen_height * scale - 1, 0);
    }
    frame.bitmap = create_bitmap(screen_width, screen_height);
    frame.window_image = create_bitmap(screen_width * scale, screen_height * scale);
    if (!frame.bitmap || !frame.window_image) {
        release_frame();
        return false;
    }
    clear_to_color(frame.bitmap, 0);
    clear_to_color(frame.window_image, 0);
    frame.shown.assign(static_cast<size_t>(screen_width) * static_cast<size_t>(screen_height), 0);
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
    const int w = frame.bitmap->w;
    const uint8_t* now = frame.bitmap->line[y];
    const uint8_t* was = &frame.shown[static_cast<size_t>(y) * static_cast<size_t>(w)];
    if (std::memcmp(now, was, static_cast<size_t>(w)) == 0) return false;
    left = 0;
    right = w - 1;
    while (now[left] == was[left]) ++left;
    while (now[right] == was[right]) --right;
    return true;
}

void blow_up_row(int y, int left, int right) {
    const uint8_t* from = frame.bitmap->line[y] + left;
    const int run = right - left + 1;
    std::memcpy(&frame.shown[static_cast<size_t>(y) * static_cast<size_t>(frame.bitmap->w) +
                             static_cast<size_t>(left)],
                from, static_cast<size_t>(run));
    BITMAP* image = frame.window_image;
    uint8_t* first = image->line[y * scale] + left * scale;
    for (int x = 0; x < run; ++x)
        std::memset(first + x * scale, from[x], static_cast<size_t>(scale));
    for (int k = 1; k < scale; ++k)
        std::memcpy(image->line[y * scale + k] + left * scale, first,
                    static_cast<size_t>(run * scale));
}

void show_box(const Box& b) {
    const int x = b.left * scale, y = b.top * scale;
    const int w = (b.right - b.left + 1) * scale, h = (b.bottom - b.top + 1) * scale;
    // Allegro draws the pointer on its screen from another thread.
    scare_mouse_area(origin_x + x, origin_y + y, w, h);
    blit(frame.window_image, screen, x, y, origin_x + x, origin_y + y, w, h);
    unscare_mouse();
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
    release_frame();
    if (!set_window_mode()) return;
    shadow_buffer = create_bitmap(screen_width, screen_height);
    if (!shadow_buffer || !make_frame()) return;
    display_open = true;

    screen_form.width = screen_width;
    screen_form.height = screen_height;
    whole_screen_clip();

    // The first poll after opening then sees no movement.
    int pointer_x = screen_width >> 1, pointer_y = screen_height >> 1;
    device::start_pointer(pointer_x, pointer_y);
    input_state.pointer_x = static_cast<int16_t>(pointer_x);
    input_state.pointer_y = static_cast<int16_t>(pointer_y);

    set_mode_colours(display_mode);
    set_text_colour(current_handle, 1);
    set_line_colour(current_handle, 1);
    set_fill_colour(current_handle, 0);
    apply_palette();

    // The pointer is not on the new screen yet; the next show puts it there.
    cursor_shown = 0;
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
    if (is_buffered(current_handle)) return;
    saved_handle = current_handle;
    current_handle = BUFFERED_HANDLE;
    if (display_open) blit(screen_bitmap(), shadow_buffer, 0, 0, 0, 0, screen_width, screen_height);
}

void end_buffered() {
    if (!is_buffered(current_handle)) return;
    if (display_open) blit(shadow_buffer, screen_bitmap(), 0, 0, 0, 0, screen_width, screen_height);
    current_handle = saved_handle;
}

bool display_is_open() { return display_open; }

int32_t get_display_mode() { return display_mode; }

uint8_t* shadow_pixels() { return shadow_buffer ? shadow_buffer->line[0] : nullptr; }

BITMAP* target_bitmap(int32_t handle) {
    if (!display_open) return nullptr;
    return is_buffered(handle) ? shadow_buffer : screen_bitmap();
}

BITMAP* screen_bitmap() {
    if (!display_open) return nullptr;
    if (!frame.bitmap) return screen;
    // Whoever asks for the frame may draw on it.
    frame.touched = true;
    return frame.bitmap;
}

void present_display() {
    if (!display_open || !frame.bitmap || !std::exchange(frame.touched, false)) return;
    // Each run of changed rows goes to the window on its own: a preview and
    // the status line far below it are two small blits, not one tall one.
    Box run;
    int unchanged = 0;
    for (int y = 0; y < frame.bitmap->h; ++y) {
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
    chosen_scale = std::clamp(wanted_scale, 0, MAX_DISPLAY_SCALE);
    chosen_fullscreen = fullscreen;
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

int display_scale() { return scale; }

void set_display_title(const char* picture_name) {
    if (picture_name && picture_name[0])
        std::snprintf(title, sizeof title, "%s%s%s", PROGRAM_NAME, TITLE_SEPARATOR, picture_name);
    else
        title[0] = '\0';
    device::set_title(window_title());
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

void display_to_start() {
    release_shadow_buffer();
    release_frame();
    origin_x = origin_y = 0;
    chosen_scale = 0;
    chosen_fullscreen = false;
    scale = 1;
    title[0] = '\0';
    display_open = false;
    display_mode = 0;
    screen_width = screen_height = 0;
    current_handle = saved_handle = 0;
    screen_form = RasterForm{};
    line_colour = fill_colour = text_colour = text_effects = 0;
    clip_x1 = clip_y1 = clip_x2 = clip_y2 = 0;
}
