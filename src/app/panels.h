// The font panel (samples of every listed font, choosing the caption font,
// loading GEM font files) and the palette panel (swatches of colours 16 to
// 255, picking the first and last colour of the run with "B" and "E" marks);
// also the width of text in the caption font.
#pragma once
#include <array>
#include <cstdint>

#include "filesel/file_selector.h"

constexpr int EDITOR_FONT_LIMIT = 8;

extern int16_t font_count;
extern std::array<int16_t, EDITOR_FONT_LIMIT> sample_y;
extern std::array<uint8_t*, EDITOR_FONT_LIMIT - 3> loaded_fonts;
extern int16_t current_font;
extern int16_t first_colour, last_colour;
extern PathBuffer font_dir;
extern PathBuffer font_name;

void load_font();
// The part of load_font after the selector: reads the named font file (in
// the working directory), adds it to the list and draws its sample. Returns
// the new font's number, or -1 with nothing changed when the list is full or
// the file cannot be read, is too large or is malformed.
int16_t add_font_file(const char* name);
int16_t text_width(const char* text);
void choose_font(int16_t n);
int16_t font_at(int16_t y);
void draw_swatch(int16_t colour);
void pick_colour(int16_t colour, bool left);

// Tests: three fonts, samples at 12, 32, 40, font 0, run 16..16, no
// directories; frees the loaded font images, so reset the font list first.
void reset_panels();
