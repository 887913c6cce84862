// The font panel (samples of every listed font, choosing the caption font,
// loading GEM font files) and the palette panel (swatches of colours 16 to
// 255, picking the first and last colour of the run with "B" and "E" marks);
// also the width of text in the caption font.
#pragma once
#include <array>
#include <cstdint>

#include "filesel/file_selector.h"

#include "gfx/font.h"

extern int16_t font_count;
extern std::array<int16_t, FONT_LIST_SIZE> sample_y;
extern std::array<uint8_t*, FONT_LIST_SIZE - BUILTIN_FONT_COUNT> loaded_fonts;
extern int16_t current_font;
extern int16_t first_colour, last_colour;
extern PathBuffer font_dir;
extern PathBuffer font_name;

// What a refused font file is told with.
constexpr const char* NOT_A_FONT = "not a font";
constexpr const char* FONT_TOO_LARGE = "too large for a font";
constexpr const char* FONT_TOO_TALL = "too tall for the room left in the font list";
constexpr const char* FONT_LIST_FULL_ALERT = "[1][Eight fonts is the most|caption can list.][OK]";

// Asks for a font file and adds it; a full list, or a file that is refused,
// is reported with an alert and changes nothing.
void load_font();
// The part of load_font after the selector: reads the named font file (in
// the working directory), adds it to the list and draws its sample. Returns
// the new font's number, or -1 with nothing changed when the list is full or
// the file cannot be read, is not a regular file, is too large or is
// malformed; *reason (when given) then says which.
int16_t add_font_file(const char* name, const char** reason = nullptr);
int16_t text_width(const char* text);
void choose_font(int16_t n);
// "Selected Font" after the caption line, in the caption font and the run's
// first colour.
void draw_font_label();
int16_t font_at(int16_t y);
void draw_swatch(int16_t colour);
void pick_colour(int16_t colour, bool left);

// Tests: three fonts, samples at 12, 32, 40, font 0, run 16..16, no
// directories; frees the loaded font images, so reset the font list first.
void reset_panels();
