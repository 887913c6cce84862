// Filled rectangles, lines, XOR outlines, clearing and the raster copy, on
// the pixels of the memory screen, the shadow buffer and memory rasters.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/raster.h"
#include "support/bitmap_failure.h"
#include "support/headless.h"

namespace {

// What the raster copy reports upwards, counted instead of shown.
int scratch_failures = 0;
void count_scratch_failure() { ++scratch_failures; }

// pattern yields only 0 to 200, so a byte equal to 0xEE in a guard is never a copied pixel.
constexpr uint8_t GUARD_BYTE = 0xEE;   // never part of a test pattern

// A memory raster inside a larger block: writes outside the raster land in
// the guard bytes, and reads from outside it bring guard bytes along.
struct MemoryRaster {
    // 256 guard bytes on each side catch writes and reads that stray past the raster.
    static constexpr int GUARD = 256;
    int w, h;
    std::vector<uint8_t> block;

    // block holds w x h pixels between the two guards; only the pixels take fill.
    MemoryRaster(int width, int height, uint8_t fill = 0)
        : w(width), h(height), block(width * height + 2 * GUARD, GUARD_BYTE) {
        std::fill_n(block.begin() + GUARD, w * h, fill);
    }
    RasterForm form() {
        // Points past the front guard; rows are w bytes apart with no padding.
        return {block.data() + GUARD, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    }
    uint8_t& at(int x, int y) { return block[GUARD + y * w + x]; }
    bool guards_intact() const {
        for (int i = 0; i < GUARD; ++i)
            if (block[i] != GUARD_BYTE || block[block.size() - 1 - i] != GUARD_BYTE) return false;
        return true;
    }
};

// Distinct non-zero values; with holes, every third pixel is 0.
uint8_t pattern(int x, int y, bool holes) {
    // Holes fall where (x + 2y) % 3 == 0, for example at (0, 0), (1, 1) and (3, 0); all other
    // values run from 1 to 200.
    if (holes && (x + 2 * y) % 3 == 0) return 0;
    return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 200);
}

void paint(MemoryRaster& r, bool holes) {
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) r.at(x, y) = pattern(x, y, holes);
}

// Writes through Allegro's line pointers so that screen and other bitmaps can be painted.
void paint(BITMAP* bmp, bool holes) {
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) bmp->line[y][x] = pattern(x, y, holes);
}

class RasterTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        scratch_failures = 0;
        // Every failed scratch bitmap in a test is counted here instead of shown.
        set_scratch_failure_handler(count_scratch_failure);
    }
    void TearDown() override {
        set_scratch_failure_handler(nullptr);
        HeadlessTest::TearDown();
    }
};

// ---- fill_rect, clear_target, draw_polyline ----

struct FillCase {
    const char* name;
    Corners clip, rect;
    int filled;   // pixels of the fill colour afterwards
};

// Corners are inclusive. After clipping, a rectangle is drawn only when it is at least two pixels
// in each direction. For example, clip {10, 10, 100, 100} cuts {0, 0, 10, 50} down to the single
// column x = 10, which is skipped.
const FillCase fill_cases[] = {
    {"one pixel wide is not drawn", {0, 0, 639, 479}, {5, 5, 5, 20}, 0},
    {"two pixels wide", {0, 0, 639, 479}, {5, 5, 6, 20}, 2 * 16},
    {"one pixel high is not drawn", {0, 0, 639, 479}, {5, 5, 40, 5}, 0},
    {"corners out of order", {0, 0, 639, 479}, {20, 20, 10, 10}, 0},
    {"outside the clip", {100, 100, 200, 200}, {0, 0, 50, 50}, 0},
    {"clipped on all sides", {10, 20, 29, 49}, {0, 0, 639, 479}, 20 * 30},
    {"clipped to one column", {10, 10, 100, 100}, {0, 0, 10, 50}, 0},
    {"reaching past the screen", {0, 0, 639, 479}, {630, 470, 700, 500}, 10 * 10},
};

TEST_F(RasterTest, FillRectClipsAndSkipsSlivers) {
    for (const FillCase& c : fill_cases) {
        SCOPED_TRACE(c.name);
        fill_screen(2);
        set_clip(0, 1, &c.clip);
        set_fill_colour(0, 9);
        fill_rect(0, c.rect);
        EXPECT_EQ(count_colour(0, 0, 639, 479, 9), c.filled);
    }
    fill_screen(2);
    // With the clip off, the same 2 x 16 rectangle lands exactly on its own pixels.
    set_clip(0, 0, nullptr);
    fill_rect(0, Corners{5, 5, 6, 20});
    EXPECT_EQ(count_colour(5, 5, 6, 20, 9), 32) << "the filled pixels are the rectangle's";
}

TEST_F(RasterTest, ClearTargetIgnoresTheClip) {
    const Corners small{10, 10, 20, 20};
    set_clip(0, 1, &small);
    set_fill_colour(0, 6);
    // Handle 4 clears the shadow buffer, so the screen gets none of the fill; handle 0 clears the
    // whole screen despite the small clip.
    clear_target(4);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 6), 0);
    clear_target(0);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 6), 640 * 480);
}

TEST_F(RasterTest, PolylineDrawsCountMinusOneSegments) {
    set_line_colour(0, 4);
    const int16_t points[] = {10, 10, 19, 10, 19, 14};
    // A count of n points draws n - 1 segments. The first covers x = 10 to 19 (10 pixels); the
    // second adds 4 more below the shared corner (19, 10).
    draw_polyline(0, 1, points);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 4), 0);
    draw_polyline(0, 2, points);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 4), 10);
    draw_polyline(0, 3, points);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 4), 14);
    EXPECT_EQ(pixel(19, 14), 4);

    // Segments ignore the clip; Allegro keeps them on the bitmap.
    const Corners small{0, 0, 5, 5};
    set_clip(0, 1, &small);
    const int16_t long_line[] = {-100, 300, 900, 300};
    draw_polyline(0, 2, long_line);
    EXPECT_EQ(count_colour(0, 300, 639, 300, 4), 640);
}

// ---- xor_box ----

TEST_F(RasterTest, XorBoxFlipsTheOutlineOnceAndTwiceRestores) {
    paint(screen, false);
    std::vector<int> before;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) before.push_back(pixel(x, y));

    // The outline is XORed with 1. The box is 10 x 5, so top and bottom flip 2 x 10 pixels and the
    // sides 2 x 3 more without the corners, 26 in all.
    xor_box(10, 20, 19, 24);
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool side = (x == 10 || x == 19) && y >= 20 && y <= 24;
            const bool top_or_bottom = (y == 20 || y == 24) && x >= 10 && x <= 19;
            const bool on_outline = side || top_or_bottom;
            const int was = before[y * 640 + x];
            if (pixel(x, y) != was) ++changed;
            if (on_outline) {
                EXPECT_EQ(pixel(x, y), was ^ 1) << x << "," << y;
            }
        }
    EXPECT_EQ(changed, 2 * 10 + 2 * 3);

    // XORing the same outline again restores every pixel, since no pixel is flipped twice in one
    // call.
    xor_box(10, 20, 19, 24);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), before[y * 640 + x]);
}

TEST_F(RasterTest, XorBoxDrawsOnlyOnTheScreen) {
    // Even with the buffered handle current, xor_box flips 10 x 4 - 4 = 36 outline pixels on the
    // screen, and the shadow keeps its fill.
    gfx->current_handle = 4;
    set_fill_colour(0, 2);
    clear_target(4);
    xor_box(0, 0, 9, 9);
    EXPECT_EQ(count_colour(0, 0, 9, 9, 1), 36);
    EXPECT_EQ(shadow_pixels()[0], 2);
}

struct OffScreenBox {
    const char* name;
    int32_t x1, y1, x2, y2;
    int flipped;
};

// Only the on-screen parts of an outline are flipped. At the top-left, the right side x = 9 gives
// 10 pixels and the bottom row y = 9 gives 9 more; at the last column, x = 639 runs from 100 to
// 200, 101 pixels.
const OffScreenBox off_screen_boxes[] = {
    {"over the top-left corner", -5, -5, 9, 9, 10 + 9},
    {"over the bottom-right corner", 630, 470, 645, 485, 10 + 9},
    {"wider than the screen", -10, 5, 1000, 10, 2 * 640},
    {"taller than the screen", 5, -10, 10, 1000, 2 * 480},
    {"entirely off the screen", 700, 500, 800, 600, 0},
    {"at the extremes of the coordinates", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0},
    {"left edge at the last column", 639, 100, INT32_MAX, 200, 101},
};

TEST_F(RasterTest, XorBoxOffTheScreenFlipsOnlyWhatIsOnIt) {
    for (const OffScreenBox& c : off_screen_boxes) {
        SCOPED_TRACE(c.name);
        fill_screen(0);
        xor_box(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(count_colour(0, 0, 639, 479, 1), c.flipped);
        // The second call must restore everything, so the clipping has to pick the same pixels
        // both times.
        xor_box(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(count_colour(0, 0, 639, 479, 0), 640 * 480);
    }
}

// ---- copy_raster: examples ----

TEST_F(RasterTest, WholePictureToTheScreen) {
    MemoryRaster picture(320, 200);
    paint(picture, false);
    fill_screen(250);
    copy_raster(0, COPY_REPLACE, {{0, 0, 319, 199}, {0, 0, 319, 199}}, picture.form(),
                gfx->screen_form);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, y), picture.at(x, y));
    EXPECT_EQ(count_colour(0, 0, 639, 479, 250), 640 * 480 - 320 * 200);
}

TEST_F(RasterTest, OriginClipMovesTheOtherRectangle) {
    MemoryRaster source(12, 10), dest(30, 10, 250);
    paint(source, false);
    // The source's x1 of -2 is cut to 0 and the destination's x1 moves by the same 2, to 12, so
    // columns 12 to 21 get source columns 0 to 9.
    copy_raster(0, COPY_REPLACE, {{-2, 0, 9, 9}, {10, 0, 21, 9}}, source.form(), dest.form());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool copied = x >= 12 && x <= 21;
            EXPECT_EQ(dest.at(x, y), copied ? source.at(x - 12, y) : 250) << x << "," << y;
        }
}

TEST_F(RasterTest, ClippedDestinationKeepsTheImageInPlace) {
    MemoryRaster source(50, 10);
    paint(source, false);
    const Corners clip{100, 0, 639, 479};
    set_clip(0, 1, &clip);
    fill_screen(250);
    // The clip cuts the destination at x = 100 but the image stays in place: screen column x shows
    // source column x - 80.
    copy_raster(0, COPY_REPLACE, {{0, 0, 49, 9}, {80, 20, 129, 29}}, source.form(),
                gfx->screen_form);
    for (int x = 80; x < 130; ++x)
        EXPECT_EQ(pixel(x, 25), x < 100 ? 250 : source.at(x - 80, 5)) << x;
}

struct KindCase {
    const char* name;
    bool source_in_memory, dest_in_memory;
};

const KindCase kinds[] = {
    {"memory to memory", true, true},
    {"memory to target", true, false},
    {"target to memory", false, true},
    {"target to target", false, false},
};

TEST_F(RasterTest, TransparentCopyKeepsDestinationUnderZeros) {
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.name);
        MemoryRaster source(40, 30), dest(40, 30, 250);
        paint(source, true);
        fill_screen(250);
        if (!k.source_in_memory)
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) screen->line[y][x] = source.at(x, y);
        // Putting the destination at x = 100 keeps a screen source at 0 to 39 from overlapping it.
        const int16_t dest_x = k.dest_in_memory ? 0 : 100;
        const CopyCorners corners{{0, 0, 39, 29}, {dest_x, 0, int16_t(dest_x + 39), 29}};
        const int dx = corners.dest.x1;
        copy_raster(0, COPY_TRANSPARENT, corners,
                    k.source_in_memory ? source.form() : gfx->screen_form,
                    k.dest_in_memory ? dest.form() : gfx->screen_form);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Zero source pixels leave the destination's 250 showing.
                const int expected = pattern(x, y, true) ? pattern(x, y, true) : 250;
                const int got = k.dest_in_memory ? dest.at(x, y) : pixel(x + dx, y);
                ASSERT_EQ(got, expected) << x << "," << y;
            }
    }
}

TEST_F(RasterTest, OverlappingTargetCopyMovesTheOldPixels) {
    paint(screen, false);
    // The copy overlaps its source with offset (10, 5); every pixel must come from the old
    // picture, not from pixels the copy has already overwritten. The copy back checks the other
    // direction.
    copy_raster(0, COPY_REPLACE, {{10, 10, 59, 59}, {20, 15, 69, 64}}, gfx->screen_form,
                gfx->screen_form);
    for (int y = 15; y < 65; ++y)
        for (int x = 20; x < 70; ++x) ASSERT_EQ(pixel(x, y), pattern(x - 10, y - 5, false));
    copy_raster(0, COPY_REPLACE, {{20, 15, 69, 64}, {10, 10, 59, 59}}, gfx->screen_form,
                gfx->screen_form);
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 60; ++x) ASSERT_EQ(pixel(x, y), pattern(x, y, false));
}

TEST_F(RasterTest, OverlappingCopyWithinOneMemoryRaster) {
    for (int mode : {COPY_REPLACE, COPY_TRANSPARENT}) {
        for (int shift : {1, -1}) {
            SCOPED_TRACE(std::to_string(mode) + " shift " + std::to_string(shift));
            MemoryRaster r(20, 20);
            paint(r, mode == COPY_TRANSPARENT);
            const std::vector<uint8_t> before = r.block;
            const int16_t s = static_cast<int16_t>(5 + shift);
            // Shifts of +1 and -1 overlap in both directions within one raster. In transparent
            // mode only the non-zero source pixels are checked.
            copy_raster(0, mode, {{5, 5, 14, 14}, {s, s, int16_t(s + 9), int16_t(s + 9)}}, r.form(),
                        r.form());
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    const uint8_t from = before[MemoryRaster::GUARD + (5 + y) * 20 + 5 + x];
                    if (from != 0) {
                        ASSERT_EQ(r.at(s + x, s + y), from) << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(RasterTest, FillModesFillTheCallersSourceRectangleOnTheTarget) {
    struct Case {
        int mode;
        int colour;
    };
    for (Case c : {Case{COPY_CLEAR, 0}, Case{COPY_FILL, 1}}) {
        SCOPED_TRACE(c.mode);
        MemoryRaster dest(20, 20, 250);
        fill_screen(250);
        set_fill_colour(0, 7);
        // Destination far away in memory, source starting left of the origin:
        // the fill still covers the unclipped source rectangle.
        copy_raster(0, c.mode, {{-5, 10, 14, 19}, {100, 0, 119, 9}}, gfx->screen_form, dest.form());
        EXPECT_EQ(count_colour(0, 0, 639, 479, c.colour), 15 * 10);
        EXPECT_EQ(count_colour(0, 10, 14, 19, c.colour), 15 * 10);
        EXPECT_EQ(gfx->fill_colour, 7);
        EXPECT_EQ(dest.at(0, 0), 250);
        EXPECT_TRUE(dest.guards_intact());

        fill_screen(250);
        copy_raster(0, c.mode, {{10, 10, 10, 19}, {0, 0, 0, 9}}, gfx->screen_form,
                    gfx->screen_form);
        EXPECT_EQ(count_colour(0, 0, 639, 479, c.colour), 0) << "one pixel wide";

        const RasterForm empty{dest.form().pixels, 0, 20};
        copy_raster(0, c.mode, {{0, 0, 19, 19}, {0, 0, 19, 19}}, gfx->screen_form, empty);
        EXPECT_EQ(count_colour(0, 0, 639, 479, c.colour), 0) << "a form of width 0";
    }
}

TEST_F(RasterTest, OtherModesAndEmptyCopiesDoNothing) {
    MemoryRaster source(10, 10);
    paint(source, false);
    fill_screen(250);
    // Modes 7 and 1, and rectangles with their corners reversed, change nothing.
    copy_raster(0, 7, {{0, 0, 9, 9}, {0, 0, 9, 9}}, source.form(), gfx->screen_form);
    copy_raster(0, 1, {{0, 0, 9, 9}, {0, 0, 9, 9}}, gfx->screen_form, gfx->screen_form);
    copy_raster(0, COPY_REPLACE, {{5, 0, 4, 9}, {0, 0, 9, 9}}, source.form(), gfx->screen_form);
    copy_raster(0, COPY_REPLACE, {{0, 0, 9, 9}, {0, 5, 9, 4}}, source.form(), gfx->screen_form);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 250), 640 * 480);
}

TEST_F(RasterTest, BufferedHandleCopiesToAndFromTheShadowBuffer) {
    MemoryRaster source(10, 10), back(10, 10);
    paint(source, false);
    fill_screen(250);
    // Handle 4 writes the shadow buffer, not the screen; copying back from it restores the source
    // exactly, guards included.
    copy_raster(4, COPY_REPLACE, {{0, 0, 9, 9}, {30, 40, 39, 49}}, source.form(), gfx->screen_form);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 250), 640 * 480);
    EXPECT_EQ(shadow_pixels()[45 * 640 + 35], source.at(5, 5));
    copy_raster(4, COPY_REPLACE, {{30, 40, 39, 49}, {0, 0, 9, 9}}, gfx->screen_form, back.form());
    EXPECT_EQ(back.block, source.block);
}

TEST_F(RasterTest, MemoryRectanglesPastTheirRasterAreCut) {
    MemoryRaster source(16, 8), dest(16, 8, 250);
    paint(source, false);
    // Both rectangles reach far past the right and bottom edges.
    copy_raster(0, COPY_REPLACE, {{10, 4, 300, 300}, {2, 1, 300, 300}}, source.form(), dest.form());
    EXPECT_TRUE(dest.guards_intact());
    EXPECT_EQ(dest.at(2, 1), source.at(10, 4));
    EXPECT_EQ(dest.at(7, 4), source.at(15, 7));
    EXPECT_EQ(dest.at(8, 4), 250) << "nothing from past the source's last column";
    EXPECT_EQ(dest.at(2, 5), 250) << "nothing from past the source's last row";

    fill_screen(250);
    // Cut to the 16 x 8 source, every pixel is non-zero and lands at 600 to 615 by 470 to 477, all
    // on the screen.
    copy_raster(0, COPY_TRANSPARENT, {{0, 0, 100, 100}, {600, 470, 700, 570}}, source.form(),
                gfx->screen_form);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 250), 640 * 480 - 16 * 8);

    paint(screen, false);
    MemoryRaster back(16, 8, 250);
    // Reading from the screen at (0, 0) into the raster at (4, 4): raster (15, 7) gets screen (11,
    // 3).
    copy_raster(0, COPY_REPLACE, {{0, 0, 100, 100}, {4, 4, 100, 100}}, gfx->screen_form,
                back.form());
    EXPECT_TRUE(back.guards_intact());
    EXPECT_EQ(back.at(15, 7), pattern(11, 3, false));
}

TEST_F(RasterTest, NoScratchBitmapIsReportedAndCopiesNothing) {
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.name);
        scratch_failures = 0;
        MemoryRaster source(10, 10), dest(10, 10, 250);
        paint(source, false);
        fill_screen(250);
        if (!k.source_in_memory) paint(screen, false);
        const std::vector<uint8_t> screen_before(screen->line[0], screen->line[0] + 640 * 480);
        {
            // While failing is alive, scratch bitmaps cannot be made. Only a copy involving the
            // target asks for one; it then copies nothing and reports the failure once.
            BitmapFailure failing;
            const int16_t dx = k.dest_in_memory ? 0 : 20;
            copy_raster(0, COPY_REPLACE, {{0, 0, 9, 9}, {dx, 0, int16_t(dx + 9), 9}},
                        k.source_in_memory ? source.form() : gfx->screen_form,
                        k.dest_in_memory ? dest.form() : gfx->screen_form);
            EXPECT_EQ(failing.refused(), k.source_in_memory && k.dest_in_memory ? 0 : 1);
        }
        if (k.source_in_memory && k.dest_in_memory) {
            EXPECT_EQ(scratch_failures, 0) << "a memory copy needs no scratch bitmap";
            EXPECT_EQ(dest.at(0, 0), source.at(0, 0));
            continue;
        }
        EXPECT_EQ(scratch_failures, 1);
        EXPECT_EQ(dest.at(0, 0), 250);
        EXPECT_TRUE(std::equal(screen_before.begin(), screen_before.end(), screen->line[0]));
    }
}

// ---- copy_raster: clipping against a per-pixel model ----

struct Rect {
    int x1, y1, x2, y2;
    // Corners are inclusive on all four sides.
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Every copied pixel keeps the offset between the caller's two rectangles;
// a destination pixel is written when it and its source pixel lie in their
// rectangles, at or right of the origin, inside their buffers and, on the
// target, inside the clip.
void expect_matches_model(const CopyCorners& c, int mode, MemoryRaster* mem_source,
                          const std::vector<uint8_t>& screen_before, MemoryRaster* mem_dest,
                          const std::vector<uint8_t>& dest_before) {
    const Rect s{c.source.x1, c.source.y1, c.source.x2, c.source.y2};
    const Rect d{c.dest.x1, c.dest.y1, c.dest.x2, c.dest.y2};
    const Rect clip{gfx->clip_x1, gfx->clip_y1, gfx->clip_x2, gfx->clip_y2};
    // The offset between the caller's rectangles maps each destination pixel back to its source.
    const int ox = d.x1 - s.x1, oy = d.y1 - s.y1;
    const int dw = mem_dest ? mem_dest->w : screen->w, dh = mem_dest ? mem_dest->h : screen->h;
    const int sw = mem_source ? mem_source->w : screen->w,
              sh = mem_source ? mem_source->h : screen->h;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int sx = x - ox, sy = y - oy;
            bool written =
                d.holds(x, y) && s.holds(sx, sy) && sx >= 0 && sy >= 0 && sx < sw && sy < sh;
            // The clip applies only to the side that is the target, on each of the two sides.
            if (!mem_dest) written = written && clip.holds(x, y);
            if (!mem_source) written = written && clip.holds(sx, sy);
            uint8_t value = 0;
            if (written)
                value = mem_source ? mem_source->at(sx, sy) : screen_before[sy * screen->w + sx];
            if (mode == COPY_TRANSPARENT && value == 0) written = false;
            // Unwritten pixels must keep their old value; dest_before rows are dw wide.
            const uint8_t expected = written ? value : dest_before[y * dw + x];
            const uint8_t got = mem_dest ? mem_dest->at(x, y) : screen->line[y][x];
            ASSERT_EQ(got, expected) << "pixel " << x << "," << y;
        }
    if (mem_dest) {
        ASSERT_TRUE(mem_dest->guards_intact());
    }
}

struct SideCase {
    const char* name;
    bool source_in_memory;   // else the destination is in memory
    CopyCorners corners;
    int written;
};

// A 20 x 20 raster and the clip (100, 100, 199, 199) on a 320 x 200 screen.
const SideCase side_cases[] = {
    {"to the target over the clip's left edge",
     true,
     {{0, 0, 19, 19}, {90, 120, 109, 139}},
     10 * 20},
    {"to the target over the clip's right edge",
     true,
     {{0, 0, 19, 19}, {185, 120, 204, 139}},
     15 * 20},
    {"to the target over the clip's top edge",
     true,
     {{0, 0, 19, 19}, {120, 95, 139, 114}},
     20 * 15},
    {"to the target over the clip's bottom edge",
     true,
     {{0, 0, 19, 19}, {120, 190, 139, 209}},
     20 * 10},
    {"to the target entirely below the clip", true, {{0, 0, 19, 19}, {120, 200, 139, 219}}, 0},
    {"from the target over the clip's left edge",
     false,
     {{95, 120, 114, 139}, {0, 0, 19, 19}},
     15 * 20},
    {"from the target over the clip's right edge",
     false,
     {{190, 120, 209, 139}, {0, 0, 19, 19}},
     10 * 20},
    {"from the target over the clip's top edge",
     false,
     {{120, 88, 139, 107}, {0, 0, 19, 19}},
     20 * 8},
    {"from the target over the clip's bottom edge",
     false,
     {{120, 197, 139, 216}, {0, 0, 19, 19}},
     20 * 3},
    {"from left of the origin", true, {{-6, 0, 13, 19}, {120, 120, 139, 139}}, 14 * 20},
    {"to above the origin", true, {{0, 0, 19, 19}, {0, -3, 19, 16}}, 0},
};

TEST_F(RasterTest, CopiesAreClippedOnEverySide) {
    open_display(-1, 0);
    const Corners clip{100, 100, 199, 199};
    for (const SideCase& c : side_cases) {
        SCOPED_TRACE(c.name);
        set_clip(0, 1, &clip);
        MemoryRaster raster(20, 20, 250);
        if (c.source_in_memory) paint(raster, false);
        paint(screen, false);
        // When the screen is the destination it starts as 250, so written pixels are counted as
        // non-250 pixels. The guards hold 0xEE, so counting 250s over the whole raster block
        // counts only unwritten pixels.
        if (c.source_in_memory) clear_to_color(screen, 250);
        const std::vector<uint8_t> screen_before(screen->line[0], screen->line[0] + 320 * 200);
        const std::vector<uint8_t> raster_before(raster.block.begin() + MemoryRaster::GUARD,
                                                 raster.block.end() - MemoryRaster::GUARD);
        copy_raster(0, COPY_REPLACE, c.corners,
                    c.source_in_memory ? raster.form() : gfx->screen_form,
                    c.source_in_memory ? gfx->screen_form : raster.form());
        const int written = c.source_in_memory
                                ? 320 * 200 - count_colour(0, 0, 319, 199, 250)
                                : 20 * 20 - static_cast<int>(std::count(raster.block.begin(),
                                                                        raster.block.end(), 250));
        EXPECT_EQ(written, c.written);
        expect_matches_model(c.corners, COPY_REPLACE, c.source_in_memory ? &raster : nullptr,
                             screen_before, c.source_in_memory ? nullptr : &raster,
                             c.source_in_memory ? screen_before : raster_before);
    }
}

// Far edges cut by the clip move the other rectangle's far edge by the same
// amount, which only keeps the image in place when both have one size.
TEST_F(RasterTest, UnequalRectanglesCopyTheSmallerExtent) {
    MemoryRaster source(40, 10);
    paint(source, false);
    fill_screen(250);
    copy_raster(0, COPY_REPLACE, {{0, 0, 39, 9}, {100, 0, 199, 99}}, source.form(),
                gfx->screen_form);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 250), 640 * 480 - 40 * 10);
    fill_screen(250);
    // The clip cuts the destination's far edge from 739 to 639, 100 columns; moving the source's
    // far edge by the same amount, from 39 to -61, empties the copy.
    copy_raster(0, COPY_REPLACE, {{0, 0, 39, 9}, {600, 0, 739, 9}}, source.form(),
                gfx->screen_form);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 250), 640 * 480);
}

TEST_F(RasterTest, CopiesMatchThePixelModel) {
    open_display(-1, 0);
    // A fixed seed makes every round repeatable.
    std::mt19937 random(20240601);
    auto between = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    // Corners at (x, y) spanning w x h pixels (none when w or h is 0 or less).
    auto at = [](int x, int y, int w, int h) {
        // A width or height of 0 or less gives x2 < x1 or y2 < y1, an empty rectangle.
        return Corners{int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1)};
    };
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.name);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(round);
            MemoryRaster source(between(1, 48), between(1, 32)),
                dest(between(1, 48), between(1, 32), 250);
            paint(source, true);
            paint(screen, true);
            const int mode = between(0, 1) ? COPY_REPLACE : COPY_TRANSPARENT;
            // In one round out of three a random clip is set, which may be empty or lie off the
            // screen.
            if (between(0, 2) == 0) {
                const Corners clip =
                    at(between(-20, 300), between(-20, 180), between(-5, 200), between(-5, 150));
                set_clip(0, 1, &clip);
            } else {
                set_clip(0, 0, nullptr);
            }
            // Callers copy between rectangles of one size.
            const int w = between(-2, 60), h = between(-2, 40);
            auto place = [&](bool in_memory) {
                return in_memory ? at(between(-12, 50), between(-12, 35), w, h)
                                 : at(between(-40, 330), between(-40, 210), w, h);
            };
            const CopyCorners corners{place(k.source_in_memory), place(k.dest_in_memory)};
            const std::vector<uint8_t> screen_before(screen->line[0], screen->line[0] + 320 * 200);
            const std::vector<uint8_t> dest_before =
                k.dest_in_memory ? std::vector<uint8_t>(dest.block.begin() + MemoryRaster::GUARD,
                                                        dest.block.end() - MemoryRaster::GUARD)
                                 : screen_before;
            copy_raster(0, mode, corners, k.source_in_memory ? source.form() : gfx->screen_form,
                        k.dest_in_memory ? dest.form() : gfx->screen_form);
            expect_matches_model(corners, mode, k.source_in_memory ? &source : nullptr,
                                 screen_before, k.dest_in_memory ? &dest : nullptr, dest_before);
            if (k.dest_in_memory) {
                // A copy into memory must leave the screen untouched.
                ASSERT_TRUE(
                    std::equal(screen_before.begin(), screen_before.end(), screen->line[0]));
            }
        }
    }
    // No round may fail to get a scratch bitmap.
    EXPECT_EQ(scratch_failures, 0);
}

}   // namespace
