// The graphics layer's state, all in one place: what the design gives a
// workstation (display mode and screen, drawing handle, colours, clip and
// text effects, palette and system colours, pointer, font list) under the
// design's names, and what the modules keep beside it (the shadow buffer,
// the window and its frame, the scaled pointer). Every member starts at its
// start value here, so a fresh GfxState is the start state.
//
// A Workstation (gfx/workstation.h) holds the one GfxState and points gfx
// at it while it lives; the design's operations reach it through gfx.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/raster.h"

struct BITMAP;

// At a scale above 1 or on a full screen: the screen-sized bitmap the
// program draws on, the frame as the window last showed it, the window-sized
// image that the changed parts are blown up into on their way to Allegro's
// screen (as the window shows it), and whether the bitmap was handed out for
// drawing since the last time the window was brought up to date: a poll
// that follows none looks at nothing.
struct DisplayFrame {
    BITMAP* bitmap = nullptr;
    std::vector<uint8_t> shown;
    BITMAP* window_image = nullptr;
    bool touched = false;
    bool operator==(const DisplayFrame&) const = default;
};

constexpr const char* PROGRAM_NAME = "caption";
constexpr const char* TITLE_SEPARATOR = " - ";
// Any file name the system takes fits whole; a window manager shortens what
// its title bar cannot show.
constexpr size_t WINDOW_TITLE_SIZE = std::char_traits<char>::length(PROGRAM_NAME) +
                                     std::char_traits<char>::length(TITLE_SEPARATOR) + NAME_MAX + 1;

struct GfxState {
    // The display (display.cpp).
    int16_t display_mode = 0;
    int16_t screen_width = 0, screen_height = 0;
    int32_t current_handle = 0, saved_handle = 0;
    RasterForm screen_form;   // null pixels: the drawing target, screen-sized
    int16_t line_colour = 0, fill_colour = 0, text_colour = 0, text_effects = 0;
    int16_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;
    BITMAP* shadow_buffer = nullptr;
    bool display_open = false;
    // The window asked for, and the scale it was opened at; where the
    // screen lies in Allegro's (centred on a full screen).
    int chosen_scale = 0;
    bool chosen_fullscreen = false;
    int window_scale = 1;
    int origin_x = 0, origin_y = 0;
    DisplayFrame frame;
    // Empty until a picture names the window.
    std::array<char, WINDOW_TITLE_SIZE> window_title{};

    // The raster copy (raster.cpp): told when a copy cannot get its scratch
    // bitmap; none while null.
    ScratchFailureHandler scratch_failure_handler = nullptr;

    // The palette (palette.cpp), 6-bit components as Allegro keeps them.
    std::array<Rgb6, PALETTE_SIZE> palette = initial_palette();
    // Each entry's colour at the 8 bits it was given with, which a display
    // that can show them shows, and those last sent.
    std::array<Rgb8, PALETTE_SIZE> exact = initial_colours();
    std::array<Rgb8, PALETTE_SIZE> exact_sent{};
    std::array<Rgb8, SYSTEM_COLOUR_COUNT> system_colours = INITIAL_SYSTEM_COLOURS;
    int palette_hold_depth = 0;
    bool palette_held_back = false;   // an apply_palette came during a hold
    int32_t used_count = 0;
    int32_t used_reset_value = 0;

    // The pointer (cursor.cpp). cursor_sprite is made by start-up and
    // destroyed by shut-down; scaled_sprite is it at the display's scale,
    // when that is above 1.
    int16_t cursor_shown = 0;
    int16_t cursor_hide_count = 0;
    int16_t current_cursor_shape = 0;
    BITMAP* cursor_sprite = nullptr;
    int16_t cursor_hot_x = 0, cursor_hot_y = 0;
    BITMAP* scaled_sprite = nullptr;

    // The font list (font.cpp): slots at and above the count stay empty;
    // the selected font is font_list[current_font_index].
    std::array<Font, FONT_LIST_SIZE> font_list{};
    int16_t listed_count = 0;
    int16_t current_font_index = 0;
    // The built-in fonts' images, which fonts 0 to 2 point into once listed.
    BuiltinFontImages builtin_fonts = builtin_fonts_as_compiled();

    bool operator==(const GfxState&) const = default;
};

// The state of the living Workstation; null while none lives.
extern GfxState* gfx;
