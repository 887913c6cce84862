// One line of text: the glyphs of the current font, with the effects of
// text_effects, are rendered in text_colour into a scratch raster filled with
// fill_colour, which one opaque raster copy then puts on the drawing target.
#include "gfx/text.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"

namespace {

// The scratch raster holds the part of the line that can reach the screen:
// columns from max(x, 0) up to the right clip edge and rows from the top of
// the cell down to the bottom of the screen, so the largest screen (800 x
// 600) bounds it whatever the font's height and the text's position.
constexpr int SCRATCH_WIDTH = 800;
constexpr int SCRATCH_ROWS = 600;
std::array<uint8_t, SCRATCH_WIDTH * SCRATCH_ROWS> scratch;

}   // namespace

void draw_text(int32_t handle, int32_t x, int32_t y, const char* text) {
    const Font& font = selected_font();
    if (font.image == nullptr || text == nullptr) return;
    // Text never draws the clip edge column itself.
    const int64_t right = clip_x2;
    if (x >= right) return;

    const bool bold = text_effects & EFFECT_BOLD;
    const bool light = text_effects & EFFECT_LIGHT;
    const bool italic = text_effects & EFFECT_ITALIC;
    const bool underline = text_effects & EFFECT_UNDERLINE;
    const bool wide = text_effects & EFFECT_WIDE;
    const int rows = font.strike_rows();
    const int height = rows + (underline ? 1 : 0);

    // Rows of the cell above the screen are skipped.
    int64_t top = static_cast<int64_t>(y) - font.top_distance();
    int skip = 0;
    if (top < 0) {
        if (-top >= rows) return;
        skip = static_cast<int>(-top);
        top = 0;
    }

    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t window_right = std::min<int64_t>({right, screen_width, left + SCRATCH_WIDTH});
    const int64_t window_rows =
        std::min<int64_t>({height - skip, screen_height - top, SCRATCH_ROWS});
    if (window_right <= left || window_rows <= 0) return;
    const auto window_width = static_cast<size_t>(window_right - left);
    std::fill_n(scratch.begin(), window_width * static_cast<size_t>(window_rows),
                static_cast<uint8_t>(fill_colour));
    const auto ink_colour = static_cast<uint8_t>(text_colour);
    auto ink = [&](int64_t column, int row) {
        if (column >= left && column < window_right && row < window_rows)
            scratch[static_cast<size_t>(row) * window_width + static_cast<size_t>(column - left)] =
                ink_colour;
    };

    const int first = font.first_char(), last = font.last_char();
    const size_t row_bytes = static_cast<size_t>(font.strike_row_bytes());
    int64_t px = x;
    for (const char* p = text; *p != '\0' && px < right; ++p) {
        const int code = static_cast<unsigned char>(*p);
        // A character the font lacks is left out, as text_width leaves it
        // out of the width, and the rest of the line is still drawn.
        if (code < first || code > last) continue;
        const int k = code - first;
        const int start = font.offset(k);
        const int glyph_width = font.offset(k + 1) - start;
        // Columns the glyph's rows advanced; the last row's value is its drawn width.
        int64_t col = 0;
        for (int r = skip; r < rows; ++r) {
            const int row = r - skip;
            if (row >= window_rows && r != rows - 1) continue;
            const uint8_t* strike_row = font.strike + static_cast<size_t>(r) * row_bytes;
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
            for (int64_t c = 0; c < col; ++c) ink(px + c, rows - skip);
        px += col;
    }
    // The slant's tail is added once for the whole line, not per glyph: half
    // the cell height, shifted once more in bold and once less in wide.
    if (italic) px += rows >> (1 + (bold ? 1 : 0) - (wide ? 1 : 0));

    const int64_t box_right = std::min(px, window_right);
    if (box_right <= left) return;
    const RasterForm form{scratch.data(), static_cast<int16_t>(window_width),
                          static_cast<int16_t>(window_rows)};
    CopyCorners corners;
    corners.source = {0, 0, static_cast<int16_t>(box_right - left - 1),
                      static_cast<int16_t>(window_rows - 1)};
    corners.dest = {static_cast<int16_t>(left), static_cast<int16_t>(top),
                    static_cast<int16_t>(box_right - 1),
                    static_cast<int16_t>(top + window_rows - 1)};
    copy_raster(handle, COPY_REPLACE, corners, form, screen_form);
}

int text_line_width(const Font& font, const char* text) {
    if (font.image == nullptr || text == nullptr) return 0;
    const int first = font.first_char(), last = font.last_char();
    int width = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const int code = static_cast<unsigned char>(*p);
        if (code < first || code > last) continue;
        width += font.offset(code - first + 1) - font.offset(code - first);
    }
    return width;
}
