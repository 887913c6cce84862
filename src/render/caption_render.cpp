/*
 * Draws a line of text into a small palette image, each letter pixel coloured from a run of
 * colours in stripes or random spots, with an optional outline or drop shadow, then copies it onto
 * a canvas. render_caption traces the glyphs into a letter mask, colours it, and paints edge
 * pixels around it; pixel 0 means transparent throughout. caption_area clips the image's box to
 * the canvas, put_caption copies the non-zero pixels inside that box, and stamp_caption_onto
 * chains rendering and copying.
 */
#include "render/caption_render.h"

#include <algorithm>
#include <random>

#include "gfx/text.h"

namespace {

// Column of the caption to its stripe: n stripes of s columns cover the
// caption's width, s at least 1, so the colour stays inside the run.
size_t stripe(int x, int width, size_t n) {
    const auto w = static_cast<size_t>(width);
    size_t s = w / n;
    // Width 100 with 3 colours: 100/3 is 33 with a remainder, so s becomes 34 and columns 0..33,
    // 34..67 and 68..99 take stripes 0, 1 and 2; width 2 with 3 colours gives s 0, raised to 1.
    if (s == 0 || w % n != 0) ++s;
    return static_cast<size_t>(x) / s;
}

}   // namespace

CaptionImage render_caption(const Font& font, const char* text, const CaptionStyle& style) {
    CaptionImage image;
    // An empty text, missing font image or empty run gives an image of zero size, which
    // caption_area turns into a default area.
    if (font.image == nullptr || text == nullptr || text[0] == '\0' || style.run.empty())
        return image;
    const int rows = font.strike_rows();
    const int text_width = text_line_width(font, text);
    // Text wider than CAPTION_COLUMNS is cut at that width, while stripes are still spread over
    // the full text_width.
    const int columns = std::min(text_width, CAPTION_COLUMNS);
    if (rows <= 0 || columns <= 0) return image;
    // An outline needs one pixel on every side, a shadow SHADOW_DEPTH below and right: an outlined
    // caption of 50 columns and 10 rows is 52 by 12, with left and top at -1.
    const int pad_before = style.edge == CaptionEdge::outline ? 1 : 0;
    const int pad_after = style.edge == CaptionEdge::outline  ? 1
                          : style.edge == CaptionEdge::shadow ? SHADOW_DEPTH
                                                              : 0;
    image.left = image.top = -pad_before;
    image.width = columns + pad_before + pad_after;
    image.height = rows + pad_before + pad_after;
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    // Takes caption coordinates, where the letters start at 0, and shifts them by pad_before into
    // the padded image.
    auto at = [&](int column, int row) -> uint8_t& {
        return image
            .pixels[static_cast<size_t>(row + pad_before) * static_cast<size_t>(image.width) +
                    static_cast<size_t>(column + pad_before)];
    };

    // The letters first, in a mark that no run colour is (the run never
    // holds 0, so 1 stands out only until they are coloured below).
    std::vector<bool> letter(static_cast<size_t>(columns) * static_cast<size_t>(rows), false);
    // Glyph points outside the cut columns or rows are dropped, so the mask is never written past
    // its end.
    trace_glyphs(font, text, 0, 0, rows, columns, [&](int64_t column, int row) {
        if (column >= 0 && column < columns && row < rows)
            letter[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                   static_cast<size_t>(column)] = true;
    });
    auto is_letter = [&](int column, int row) {
        return column >= 0 && column < columns && row >= 0 && row < rows &&
               letter[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                      static_cast<size_t>(column)];
    };

    // The letters' colours, row by row; column 0 keeps the first colour
    // in either mode, as the caption line always had it.
    const size_t n = style.run.size();
    // Seeded from the style, so one seed gives the same spots on every render; a number is drawn
    // only for a letter pixel past column 0 when the run has more than one colour.
    std::minstd_rand spots(style.seed);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < columns; ++x) {
            if (!is_letter(x, r)) continue;
            size_t k = 0;
            if (x > 0 && n > 1)
                k = style.colouring == Colouring::spotted ? (spots() >> 8) % n
                                                          : stripe(x, text_width, n);
            at(x, r) = style.run[k];
        }

    if (style.edge == CaptionEdge::none) return image;
    // Walks the whole padded box, ring and shadow offset included; letter pixels are skipped so an
    // edge never covers a letter.
    for (int r = -pad_before; r < rows + pad_after; ++r)
        for (int x = -pad_before; x < columns + pad_after; ++x) {
            if (is_letter(x, r)) continue;
            bool edge = false;
            if (style.edge == CaptionEdge::outline) {
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx) edge = is_letter(x + dx, r + dy);
            } else {
                // A pixel becomes shadow when a letter lies 1 to SHADOW_DEPTH steps up and to the
                // left, so the shadow falls down and right of each letter.
                for (int d = 1; d <= SHADOW_DEPTH && !edge; ++d) edge = is_letter(x - d, r - d);
            }
            if (edge) at(x, r) = style.edge_colour;
        }
    return image;
}

CanvasArea caption_area(const CaptionImage& image, int x, int y) {
    CanvasArea area;
    if (image.width <= 0 || image.height <= 0) return area;
    // An image with left -1 and width 52 placed at x 0 gives x1 0 after clipping and x2 50.
    area.x1 = std::max(x + image.left, 0);
    area.y1 = std::max(y + image.top, 0);
    area.x2 = std::min(x + image.left + image.width, CANVAS_WIDTH) - 1;
    area.y2 = std::min(y + image.top + image.height, CANVAS_HEIGHT) - 1;
    // A box wholly off the canvas yields a default-built CanvasArea instead.
    if (area.x2 < area.x1 || area.y2 < area.y1) return CanvasArea{};
    return area;
}

void put_caption(std::span<uint8_t> canvas, const CaptionImage& image, int x, int y) {
    const CanvasArea area = caption_area(image, x, y);
    // A canvas smaller than CANVAS_WIDTH by CANVAS_HEIGHT is left untouched.
    if (canvas.size() < static_cast<size_t>(CANVAS_WIDTH) * CANVAS_HEIGHT) return;
    for (int cy = area.y1; cy <= area.y2; ++cy)
        for (int cx = area.x1; cx <= area.x2; ++cx) {
            // Canvas coordinates turn back into image ones by subtracting the placement and the
            // image's left and top offset.
            const uint8_t p = image.pixels[static_cast<size_t>(cy - y - image.top) *
                                               static_cast<size_t>(image.width) +
                                           static_cast<size_t>(cx - x - image.left)];
            // Pixel 0 is transparent and leaves what the canvas held.
            if (p != 0)
                canvas[static_cast<size_t>(cy) * CANVAS_WIDTH + static_cast<size_t>(cx)] = p;
        }
}

void stamp_caption_onto(std::span<uint8_t> canvas, const Font& font, const char* text,
                        const CaptionStyle& style, int x, int y) {
    put_caption(canvas, render_caption(font, text, style), x, y);
}
