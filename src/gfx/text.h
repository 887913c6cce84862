// One line of text in the current font, text_colour on a solid fill_colour
// box, with the effects of text_effects, rendered in memory and copied to the
// target with copy_raster.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/font.h"

constexpr int EFFECT_BOLD = 1;
constexpr int EFFECT_LIGHT = 2;
constexpr int EFFECT_ITALIC = 4;
constexpr int EFFECT_UNDERLINE = 8;
constexpr int EFFECT_WIDE = 16;

// (x, y): left edge of the first cell and the baseline. Every byte is a
// character code from 0 to 255 (Latin-1 in the fonts this program makes);
// a code the current font lacks is left out.
void draw_text(int32_t handle, int32_t x, int32_t y, const char* text);

// The width in pixels draw_text gives text in font without effects: the sum
// of the cells of the characters the font has.
int text_line_width(const Font& font, const char* text);

// The pixels the glyphs of text in face put down with the given effects:
// ink(column, row) for each, the column counted from the pen's start and the
// row from the cell's row from_row. Rows at or past row_end are skipped
// (all but the cell's last, whose advance counts), and no glyph reaches
// column right. Returns the pen's advance, the slant's tail included.
template <class Ink>
int64_t trace_glyphs(const Font& face, const char* text, int effects, int from_row, int row_end,
                     int64_t right, Ink&& ink) {
    const bool bold = effects & EFFECT_BOLD;
    const bool light = effects & EFFECT_LIGHT;
    const bool italic = effects & EFFECT_ITALIC;
    const bool underline = effects & EFFECT_UNDERLINE;
    const bool wide = effects & EFFECT_WIDE;
    const int rows = face.strike_rows();
    const int first = face.first_char(), last = face.last_char();
    const size_t row_bytes = static_cast<size_t>(face.strike_row_bytes());
    int64_t px = 0;
    for (const char* p = text; *p != '\0' && px < right; ++p) {
        const int code = static_cast<unsigned char>(*p);
        // A character the font lacks is left out, as text_width leaves it
        // out of the width, and the rest of the line is still drawn.
        if (code < first || code > last) continue;
        const int k = code - first;
        const int start = face.offset(k);
        const int glyph_width = face.offset(k + 1) - start;
        // Columns the glyph's rows advanced; the last row's value is its drawn width.
        int64_t col = 0;
        for (int r = from_row; r < rows; ++r) {
            const int row = r - from_row;
            if (row >= row_end && r != rows - 1) continue;
            const uint8_t* strike_row = face.strike + static_cast<size_t>(r) * row_bytes;
            // Italic: a row starts half its distance from the cell's bottom
            // to the right, so the cell's top row lies rows / 2 over.
            col = italic ? (rows - r) >> 1 : 0;
            bool previous = false;
            for (int j = 0; j < glyph_width && px + col < right; ++j) {
                const int bit = start + j;
                const bool pixel = strike_row[bit >> 3] & (0x80 >> (bit & 7));
                if ((bold && previous) || (pixel && (j % 2 == 0 || !light))) ink(px + col, row);
                previous = pixel;
                if (wide) {
                    ++col;
                    if (pixel && px + col < right) ink(px + col, row);
                }
                ++col;
            }
        }
        // Glyph index 32 of the font, counted from its first character, is
        // never underlined: not the space, but '@' in a font starting at it.
        if (underline && k != 32)
            for (int64_t c = 0; c < col; ++c) ink(px + c, rows - from_row);
        px += col;
    }
    // The slant's tail is added once for the whole line, not per glyph: half
    // the cell height, shifted once more in bold and once less in wide.
    if (italic) px += rows >> (1 + (bold ? 1 : 0) - (wide ? 1 : 0));
    return px;
}
