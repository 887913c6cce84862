// Where everything lies on the editor's 640x480 screen: the picture, the
// status line, the palette's swatch grid, the font samples, the buttons and
// the caption line, and the zones a press is dispatched by.
#pragma once
#include <array>
#include <cstdint>

#include "fontmaker/font_sizes.h"
#include "gfx/font.h"
#include "gfx/palette.h"

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;

// The picture's colours follow the system's: file colour k is screen colour
// FIRST_PICTURE_COLOUR + k.
constexpr int16_t FIRST_PICTURE_COLOUR = SYSTEM_COLOUR_COUNT;
constexpr int16_t PICTURE_COLOUR_COUNT = PALETTE_SIZE - SYSTEM_COLOUR_COUNT;

// The interface's own text, on colour 0: the labels, the swatch marks, the
// samples and the status line.
constexpr int16_t INTERFACE_TEXT_COLOUR = 1;

// The status line under the picture: its text's origin, and the area cleared
// before each write (up to the palette's first row).
constexpr int16_t STATUS_X = 30, STATUS_BASELINE = 208;
constexpr int16_t STATUS_TOP = 200, STATUS_BOTTOM = 211;

// The palette panel: 16 swatches a row, colour c at column c % 16, row c / 16
// (row 0, colours 0 to 15, is never shown); marks "B" and "E" inside them.
namespace swatch {
constexpr int16_t columns = 16, width = 20, height = 12, top = 212;
constexpr int16_t mark_dx = 4, mark_baseline = 9;
// The outline colour's "O" stands right of a "B" or "E" in the same swatch.
constexpr int16_t edge_mark_dx = 12;
}   // namespace swatch

// The caption line along the bottom: the caption from x 0, never wider than
// the picture, then the "Selected Font" label. Its rows lie below the palette
// and the buttons; the baseline is CAPTION_BASELINE unless the caption font's
// cells would then leave those rows.
constexpr int16_t CAPTION_BASELINE = 468;
constexpr int16_t CAPTION_LINE_BOTTOM = 479,
                  CAPTION_LINE_TOP = CAPTION_LINE_BOTTOM - TALLEST_FONT_ROWS + 1;
constexpr int CAPTION_LINE_ROWS = TALLEST_FONT_ROWS;
constexpr int16_t CAPTION_LINE_WIDTH = PICTURE_WIDTH;
constexpr int16_t LABEL_X = PICTURE_WIDTH;

// The font panel right of the picture: a sample line in every listed font.
constexpr int16_t SAMPLE_X = PICTURE_WIDTH;
constexpr const char* SAMPLE_TEXT = "Fernhollow Expeditions";
// The built-in fonts' sample baselines; each loaded font's cells begin on the
// row after the last row of the cells above, descenders included.
constexpr std::array<int16_t, BUILTIN_FONT_COUNT> BUILTIN_SAMPLE_BASELINES{12, 32, 40};

// Built-in fonts the screen's fixed texts use: the status line and the
// swatch marks in the 8x8 font, the button labels in the 8x16 one.
constexpr int16_t SMALL_FONT = 0, LABEL_FONT = 1;

// The button labels, in the built-in 8x16 font.
struct ButtonLabel {
    int16_t x, baseline;
    const char* text;
};
// clang-format off
//                                         x  baseline  text
constexpr ButtonLabel LOAD_PICTURE_LABEL{344, 368, "Load Picture"};
constexpr ButtonLabel SAVE_PICTURE_LABEL{520, 368, "Save Picture"};
constexpr ButtonLabel UNDO_TEXT_LABEL{   344, 388, "Undo Text"};
constexpr ButtonLabel MODE_LABEL{        452, 388, nullptr};   // "Striped" or "Spotted"
constexpr ButtonLabel LOAD_FONT_LABEL{   544, 388, "Load Font"};
constexpr ButtonLabel QUIT_LABEL{        464, 408, "Quit"};
constexpr ButtonLabel EDGE_LABEL{        560, 408, nullptr};   // "No edge", "Outline" or "Shadow"
// clang-format on

enum class Zone {
    none,
    picture,
    font_panel,
    palette,
    load_picture,
    save_picture,
    undo_text,
    mode_button,
    load_font,
    quit,
    edge_button
};

// Both corners inclusive.
struct ZoneBox {
    Zone zone;
    int16_t x1, y1, x2, y2;
};

// The font panel's samples must end inside it to be picked.
constexpr ZoneBox FONT_PANEL_ZONE{Zone::font_panel, 320, 0, 639, 348};

// Tested in this order; the first box holding the press wins.
// clang-format off
constexpr std::array<ZoneBox, 10> PRESS_ZONES{{
    // zone               x1   y1   x2   y2
    {Zone::picture,        0,   0, 319, 199},
    FONT_PANEL_ZONE,
    {Zone::palette,        0, 224, 319, 403},
    {Zone::load_picture, 320, 349, 479, 368},
    {Zone::save_picture, 480, 349, 639, 368},
    {Zone::undo_text,    320, 369, 447, 388},
    {Zone::mode_button,  448, 369, 539, 388},
    {Zone::load_font,    540, 369, 639, 388},
    {Zone::quit,         320, 389, 543, 408},
    {Zone::edge_button,  544, 389, 639, 408},
}};
// clang-format on
static_assert(PRESS_ZONES[0].x2 == PICTURE_WIDTH - 1 && PRESS_ZONES[0].y2 == PICTURE_HEIGHT - 1);
// The palette zone is swatch rows 1 to 15, colours 16 to 255.
static_assert(PRESS_ZONES[2].y1 == swatch::top + swatch::height &&
              PRESS_ZONES[2].y2 == swatch::top + 16 * swatch::height - 1 &&
              PRESS_ZONES[2].x2 == swatch::columns * swatch::width - 1);

constexpr bool inside(const ZoneBox& box, int x, int y) {
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

constexpr Zone zone_at(int x, int y) {
    for (const ZoneBox& box : PRESS_ZONES)
        if (inside(box, x, y)) return box.zone;
    return Zone::none;
}

constexpr bool over_picture(int x, int y) { return inside(PRESS_ZONES[0], x, y); }

// The colour whose swatch holds (x, y) in the palette zone.
constexpr int16_t swatch_colour(int x, int y) {
    return static_cast<int16_t>(x / swatch::width +
                                ((y - swatch::top) / swatch::height) * swatch::columns);
}
