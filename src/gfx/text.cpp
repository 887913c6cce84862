// One line of text: the glyphs of the current font, with the effects of
// text_effects, are rendered in text_colour into a scratch raster filled with
// fill_colour, which one opaque raster copy then puts on the drawing target.
#include "gfx/text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"

namespace {

// The scratch raster holds the part of the line that can reach the screen:
// columns from max(x, 0) up to the right clip edge and rows from the top of
// the cell down to the bottom of the screen, so the largest screen (800 x
// 600) bounds it whatever the font's height and the text's position. Each
// call makes its own, of the size the line needs.
constexpr int SCRATCH_WIDTH = 800;
constexpr int SCRATCH_ROWS = 600;

}   // namespace

void draw_text(int32_t handle, int32_t x, int32_t y, const char* text) {
    const Font& font = selected_font();
    if (font.image == nullptr || text == nullptr) return;
    // Text never draws the clip edge column itself.
    const int64_t right = gfx->clip_x2;
    if (x >= right) return;

    const bool underline = gfx->text_effects & EFFECT_UNDERLINE;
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
    const int64_t window_right =
        std::min<int64_t>({right, gfx->screen_width, left + SCRATCH_WIDTH});
    const int64_t window_rows =
        std::min<int64_t>({height - skip, gfx->screen_height - top, SCRATCH_ROWS});
    if (window_right <= left || window_rows <= 0) return;
    const auto window_width = static_cast<size_t>(window_right - left);
    std::vector<uint8_t> scratch(window_width * static_cast<size_t>(window_rows),
                                 static_cast<uint8_t>(gfx->fill_colour));
    const auto ink_colour = static_cast<uint8_t>(gfx->text_colour);
    auto ink = [&](int64_t column, int row) {
        if (column >= left && column < window_right && row < window_rows)
            scratch[static_cast<size_t>(row) * window_width + static_cast<size_t>(column - left)] =
                ink_colour;
    };

    const int64_t px =
        x + trace_glyphs(font, text, gfx->text_effects, skip, static_cast<int>(window_rows),
                         right - x, [&](int64_t column, int row) { ink(x + column, row); });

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
    copy_raster(handle, COPY_REPLACE, corners, form, gfx->screen_form);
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
