// One line of text in the current font, text_colour on a solid fill_colour
// box, with the effects of text_effects, rendered in memory and copied to the
// target with copy_raster.
#pragma once
#include <cstdint>

constexpr int EFFECT_BOLD = 1;
constexpr int EFFECT_LIGHT = 2;
constexpr int EFFECT_ITALIC = 4;
constexpr int EFFECT_UNDERLINE = 8;
constexpr int EFFECT_WIDE = 16;

// (x, y): left edge of the first cell and the baseline. Every byte is a
// character code from 0 to 255 (Latin-1 in the fonts this program makes);
// a code the current font lacks is left out.
void draw_text(int32_t handle, int32_t x, int32_t y, const char* text);

struct Font;
// The width in pixels draw_text gives text in font without effects: the sum
// of the cells of the characters the font has.
int text_line_width(const Font& font, const char* text);
