#include "render/caption_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "caption_cases.h"
#include "gfx/font.h"
#include "gfx/workstation.h"

namespace {

using Canvas = std::array<uint8_t, CANVAS_WIDTH * CANVAS_HEIGHT>;
// The letters' mask reaches this far past the canvas on every side.
constexpr int MARGIN = 64, MASK_WIDTH = CANVAS_WIDTH + 2 * MARGIN + 64,
              MASK_HEIGHT = CANVAS_HEIGHT + 2 * MARGIN;

class CaptionRender : public testing::Test {
protected:
    void SetUp() override {
        for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
            add_font(0, builtin_font_image(n), builtin_font_size(n));
    }
    void TearDown() override { clear_font_list(); }

    // The font list the fonts are listed in.
    const Workstation workstation;

    // Canvas of colour 5 with the caption stamped.
    static Canvas stamped(const CaptionCase& c, const CaptionStyle& style) {
        Canvas canvas;
        canvas.fill(5);
        stamp_caption_onto(canvas, listed_font(c.font), c.text, style, c.x, c.y);
        return canvas;
    }
    // Where the letters lie, on the canvas and past its edges: the caption
    // in one colour, without an edge.
    static std::vector<bool> letters(const CaptionCase& c) {
        CaptionStyle plain;
        plain.run = {1};
        const CaptionImage image = render_caption(listed_font(c.font), c.text, plain);
        std::vector<bool> mask(static_cast<size_t>(MASK_WIDTH * MASK_HEIGHT));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.pixels[static_cast<size_t>(y * image.width + x)] != 0)
                    mask[static_cast<size_t>((c.y + y + MARGIN) * MASK_WIDTH + c.x + x + MARGIN)] =
                        true;
        return mask;
    }
};

bool at(const std::vector<bool>& mask, int x, int y) {
    return mask[static_cast<size_t>((y + MARGIN) * MASK_WIDTH + x + MARGIN)];
}

// The letters take the run's colours and nothing else; the edge takes its
// colour exactly where an outline (the eight neighbours) or a shadow (down
// and right, every step to its depth) of the letters falls and nowhere else;
// the rest of the picture is untouched. Letters outside the canvas still
// cast their edge onto it, as at the top left corner.
TEST_F(CaptionRender, LettersTakeTheRunAndTheEdgeRingsThem) {
    for (const CaptionCase& c : CAPTION_CASES) {
        SCOPED_TRACE(c.name);
        const Canvas canvas = stamped(c, c.style());
        const std::vector<bool> mask = letters(c);
        int letter_pixels = 0, edge_pixels = 0;
        for (int y = 0; y < CANVAS_HEIGHT; ++y)
            for (int x = 0; x < CANVAS_WIDTH; ++x) {
                const uint8_t p = canvas[static_cast<size_t>(y * CANVAS_WIDTH + x)];
                if (at(mask, x, y)) {
                    ++letter_pixels;
                    ASSERT_TRUE(p >= c.first && p <= c.last) << x << "," << y << " " << int{p};
                    continue;
                }
                bool edge = false;
                if (c.edge == CaptionEdge::outline)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) edge = edge || at(mask, x + dx, y + dy);
                if (c.edge == CaptionEdge::shadow)
                    for (int d = 1; d <= SHADOW_DEPTH; ++d) edge = edge || at(mask, x - d, y - d);
                if (edge) ++edge_pixels;
                ASSERT_EQ(p, edge ? c.edge_colour : 5) << x << "," << y;
            }
        EXPECT_GT(letter_pixels, 0);
        if (c.edge != CaptionEdge::none) {
            EXPECT_GT(edge_pixels, 0);
        }
    }
}

// Stripes run from the first colour at the left to the last at the right,
// never back; every colour of a run no wider than the caption shows.
TEST_F(CaptionRender, StripesGoAcrossTheRunLeftToRight) {
    const CaptionCase& c = CAPTION_CASES[1];
    const Canvas canvas = stamped(c, c.style());
    int last = c.first;
    std::vector<bool> seen(256);
    for (int x = 0; x < CANVAS_WIDTH; ++x)
        for (int y = 0; y < CANVAS_HEIGHT; ++y) {
            const uint8_t p = canvas[static_cast<size_t>(y * CANVAS_WIDTH + x)];
            if (p == 5) continue;
            ASSERT_GE(p, last) << x;
            last = std::max<int>(last, p);
            seen[p] = true;
        }
    for (int k = c.first; k <= c.last; ++k) EXPECT_TRUE(seen[static_cast<size_t>(k)]) << k;
}

// Spots come from the seed: the same seed gives the same pixels wherever
// the caption is stamped, another seed other pixels.
TEST_F(CaptionRender, SpotsAreTheSeedsAndTheSeedsAlone) {
    CaptionCase c = CAPTION_CASES[2];
    const CaptionImage a = render_caption(listed_font(c.font), c.text, c.style());
    EXPECT_EQ(render_caption(listed_font(c.font), c.text, c.style()).pixels, a.pixels);
    c.seed = 8;
    EXPECT_NE(render_caption(listed_font(c.font), c.text, c.style()).pixels, a.pixels);
    const CaptionCase& moved = CAPTION_CASES[2];
    CaptionCase elsewhere = moved;
    elsewhere.x += 3;
    elsewhere.y += 2;
    const Canvas one = stamped(moved, moved.style()), two = stamped(elsewhere, elsewhere.style());
    for (int y = 0; y + 2 < CANVAS_HEIGHT; ++y)
        for (int x = 0; x + 3 < CANVAS_WIDTH; ++x)
            ASSERT_EQ(one[static_cast<size_t>(y * CANVAS_WIDTH + x)],
                      two[static_cast<size_t>((y + 2) * CANVAS_WIDTH + x + 3)]);
}

// A caption wholly off the canvas, an empty text or run, leave it alone;
// an area off the canvas is none.
TEST_F(CaptionRender, NothingToDrawDrawsNothing) {
    const CaptionCase& c = CAPTION_CASES[3];
    for (auto [x, y] :
         {std::pair{400, 10}, std::pair{-200, 10}, std::pair{10, 230}, std::pair{10, -40}}) {
        CaptionCase off = c;
        off.x = x;
        off.y = y;
        const Canvas canvas = stamped(off, off.style());
        EXPECT_EQ(std::count(canvas.begin(), canvas.end(), 5), CANVAS_WIDTH * CANVAS_HEIGHT);
        const CanvasArea area =
            caption_area(render_caption(listed_font(c.font), c.text, c.style()), x, y);
        EXPECT_LT(area.x2, area.x1);
    }
    EXPECT_TRUE(render_caption(listed_font(1), "", c.style()).pixels.empty());
    EXPECT_TRUE(render_caption(listed_font(1), "A", CaptionStyle{}).pixels.empty());
}

}   // namespace
