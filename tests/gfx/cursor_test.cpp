// The mouse cursor: the built-in drawings, the sprite built from a shape with
// its outline colour, set_cursor's codes, and when the pointer is shown.
#include <allegro.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "input/input.h"
#include "support/headless.h"

namespace {

// Start-up makes the 16 x 16 sprite before it applies the first shape.
class CursorTest : public HeadlessTest {
protected:
    // The base set-up runs first; the sprite is made here because apply_cursor_shape and
    // set_cursor draw into gfx->cursor_sprite, and the assertion ends a test at once if it cannot
    // be made.
    void SetUp() override {
        HeadlessTest::SetUp();
        gfx->cursor_sprite = create_bitmap(16, 16);
        ASSERT_NE(gfx->cursor_sprite, nullptr);
    }
    // The sprite goes before the base tear-down, and the pointer is set to null so nothing after
    // the test reaches the freed bitmap.
    void TearDown() override {
        destroy_bitmap(gfx->cursor_sprite);
        gfx->cursor_sprite = nullptr;
        HeadlessTest::TearDown();
    }
};

// Row words put column 0 in the most significant bit: 0xC000 sets columns 0 and 1, 0x4001 columns
// 1 and 15, and 0x0001 column 15 only.
bool bit(uint16_t row, int column) { return (row >> (15 - column)) & 1; }

// Expected hot spot for the shape at the same index of builtin_cursor_shapes; the name only labels
// failures.
struct BuiltinCase {
    const char* name;
    int16_t hot_x, hot_y;
};

// Ordered like builtin_cursor_shapes, since the test reads builtin_cases[n] for each shape n, so
// the table needs an entry for every built-in shape.
const BuiltinCase builtin_cases[] = {
    {"arrow", 1, 1},
    {"text beam", 7, 7},
    {"busy insect", 8, 8},
    {"pointing hand", 0, 0},
    {"flat hand", 8, 8},
    {"thin cross-hair", 7, 7},
    {"thick cross-hair", 7, 7},
    {"outlined cross-hair", 7, 7},
};

// Each built-in shape is checked for its hot spot, its colours 0 and 1, an outline closed around
// the image, enough ink, and all eight must differ.
TEST_F(CursorTest, BuiltinShapesAreOutlinedDrawingsWithTheirHotSpots) {
    std::set<std::string> drawings;
    for (size_t n = 0; n < builtin_cursor_shapes.size(); ++n) {
        const CursorShape& shape = builtin_cursor_shapes[n];
        const BuiltinCase& c = builtin_cases[n];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape.hot_x, c.hot_x);
        EXPECT_EQ(shape.hot_y, c.hot_y);
        EXPECT_EQ(shape.mask_colour, 0);
        EXPECT_EQ(shape.image_colour, 1);
        EXPECT_TRUE(bit(shape.mask[c.hot_y], c.hot_x)) << "the hot spot lies on the drawing";

        int image_pixels = 0;
        for (int r = 0; r < 16; ++r)
            for (int col = 0; col < 16; ++col) {
                if (!bit(shape.image[r], col)) continue;
                ++image_pixels;
                // No image pixel borders a clear one: the outline closes around it.
                const int neighbours[4][2] = {
                    {col - 1, r}, {col + 1, r}, {col, r - 1}, {col, r + 1}};
                // Neighbours off the 16 x 16 grid are skipped, so image pixels on the edge need no
                // outline beyond it.
                for (auto [x, y] : neighbours) {
                    if (x < 0 || x > 15 || y < 0 || y > 15) continue;
                    EXPECT_TRUE(bit(shape.mask[y], x) || bit(shape.image[y], x))
                        << "image pixel " << col << "," << r << " next to clear " << x << "," << y;
                }
            }
        // More than 10 image pixels rules out a blank or near-blank drawing.
        EXPECT_GT(image_pixels, 10);
        // The key joins both 32-byte arrays of 16 row words, so two shapes match only when mask
        // and image agree bit for bit.
        drawings.insert(std::string(reinterpret_cast<const char*>(shape.mask.data()), 32) +
                        std::string(reinterpret_cast<const char*>(shape.image.data()), 32));
    }
    EXPECT_EQ(drawings.size(), 8u) << "eight different drawings";
}

TEST_F(CursorTest, SpriteTakesImageThenMaskColours) {
    // Fields in order are hot spot 3,4, mask colour 20 and image colour 0x105, whose low byte 5 is
    // what the 8-bit sprite can hold.
    CursorShape shape{3, 4, 20, 0x105, {}, {}};
    shape.mask[0] = 0xC000;    // columns 0 and 1
    shape.image[0] = 0x4001;   // columns 1 and 15
    shape.image[15] = 0x0001;
    apply_cursor_shape(shape);
    // Column 0 of row 0 is in the mask only, column 1 in both, column 15 in the image only, and
    // column 2 and all of row 1 in neither, giving 20, 5, 5 and 0.
    EXPECT_EQ(pixel(gfx->cursor_sprite, 0, 0), 20);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 1, 0), 5) << "image over mask, low byte of the colour";
    EXPECT_EQ(pixel(gfx->cursor_sprite, 15, 0), 5);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 15, 15), 5);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 2, 0), 0);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 0, 1), 0);
    EXPECT_EQ(colours_used(), 16) << "a given mask colour allocates nothing";
}

// Built-in shapes carry mask colour 0, yet their outline pixels come out as a newly used entry 16
// rather than 0, lifting the count from 16 to 17.
TEST_F(CursorTest, OutlineColourIsTheEntryMatchingSystemWhite) {
    apply_cursor_shape(builtin_cursor_shapes[CURSOR_ARROW]);
    EXPECT_EQ(colours_used(), 17);
    PALETTE hardware;
    get_palette(hardware);
    EXPECT_EQ(hardware[16].g, 63) << "the new entry is sent to the hardware";
    // On the arrow, 0,0 is outline, the hot spot 1,1 is image colour 1, and 15,15 is clear and
    // stays 0.
    EXPECT_EQ(pixel(gfx->cursor_sprite, 0, 0), 16);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 1, 1), 1);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 15, 15), 0);

    // A second built-in shape reuses entry 16 instead of taking entry 17.
    set_cursor(CURSOR_THICK_CROSS);
    EXPECT_EQ(colours_used(), 17) << "found again while it holds white";
    EXPECT_EQ(pixel(gfx->cursor_sprite, 5, 0), 16);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 7, 7), 1);
}

// Without a sprite the shape number is still recorded and the call still answers 1.
TEST_F(CursorTest, NoSpriteYetIsNoCrash) {
    destroy_bitmap(gfx->cursor_sprite);
    gfx->cursor_sprite = nullptr;
    EXPECT_EQ(set_cursor(CURSOR_BUSY), 1);
    EXPECT_EQ(gfx->current_cursor_shape, CURSOR_BUSY);
}

struct CodeCase {
    int code;
    int result;
};

// Codes 0 to 7, 256 and 257 answer 1; -1, 8, 254 and 258 answer 0. Each case starts hidden with
// count 1 and shape 3, so a refused code must leave all three as they were.
TEST_F(CursorTest, SetCursorAnswersForItsCodesOnly) {
    for (CodeCase c : {CodeCase{-1, 0}, CodeCase{8, 0}, CodeCase{254, 0}, CodeCase{258, 0},
                       CodeCase{0, 1}, CodeCase{7, 1}, CodeCase{256, 1}, CodeCase{257, 1}}) {
        SCOPED_TRACE(c.code);
        gfx->cursor_shown = 0;
        gfx->current_cursor_shape = 3;
        gfx->cursor_hide_count = 1;
        // Only codes 0 to 7 change the recorded shape: code 5 expects 5, while 256 or 258 expect 3
        // still.
        const int before_shape = c.code >= 0 && c.code <= 7 ? c.code : 3;
        EXPECT_EQ(set_cursor(c.code), c.result);
        EXPECT_EQ(gfx->current_cursor_shape, before_shape);
        if (c.result == 0) {
            EXPECT_EQ(gfx->cursor_hide_count, 1);
            EXPECT_EQ(gfx->cursor_shown, 0);
        }
    }
}

// Two hides need two shows; when the count falls to 0 the pointer waits for the next poll_input,
// and a further show at count 0 still answers 1 without taking the count below 0.
TEST_F(CursorTest, CountedHideNeedsAsManyShowsAndThenAPoll) {
    show_pointer();
    set_cursor(CURSOR_HIDE);
    EXPECT_EQ(gfx->cursor_shown, 0);
    set_cursor(CURSOR_HIDE);
    set_cursor(CURSOR_SHOW);
    EXPECT_EQ(gfx->cursor_hide_count, 1);
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 0);
    set_cursor(CURSOR_SHOW);
    EXPECT_EQ(gfx->cursor_hide_count, 0);
    EXPECT_EQ(gfx->cursor_shown, 0) << "not shown by the show code itself";
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 1);
    EXPECT_EQ(set_cursor(CURSOR_SHOW), 1);
    EXPECT_EQ(gfx->cursor_hide_count, 0);
}

// A shape code draws the new sprite and shows the pointer at once even at count 2, leaving the
// count for later shows to unwind.
TEST_F(CursorTest, ShapeChangeShowsThePointerEvenWhileHidden) {
    set_cursor(CURSOR_HIDE);
    set_cursor(CURSOR_HIDE);
    EXPECT_EQ(set_cursor(CURSOR_TEXT_BEAM), 1);
    EXPECT_EQ(gfx->cursor_shown, 1);
    EXPECT_EQ(gfx->cursor_hide_count, 2);
    EXPECT_EQ(gfx->current_cursor_shape, CURSOR_TEXT_BEAM);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 7, 7), 1);
}

// CURSOR_USER draws the given shape but keeps the recorded built-in number; every image bit is
// set, so 8,8 takes image colour 10.
TEST_F(CursorTest, UserShapeKeepsTheBuiltinNumber) {
    set_cursor(CURSOR_POINT_HAND);
    CursorShape user{0, 0, 9, 10, {}, {}};
    user.image.fill(0xFFFF);
    EXPECT_EQ(set_cursor(CURSOR_USER, &user), 1);
    EXPECT_EQ(gfx->current_cursor_shape, CURSOR_POINT_HAND);
    EXPECT_EQ(pixel(gfx->cursor_sprite, 8, 8), 10);
    EXPECT_EQ(gfx->cursor_shown, 1);
    EXPECT_EQ(set_cursor(CURSOR_USER, nullptr), 0) << "no shape to read";
}

// While buffered drawing runs, the pointer stays off through shows, polls and shape changes; after
// end_buffered the next poll shows it.
TEST_F(CursorTest, BufferedDrawingKeepsThePointerOff) {
    set_cursor(CURSOR_HIDE);
    begin_buffered();
    set_cursor(CURSOR_SHOW);
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 0);
    set_cursor(CURSOR_ARROW);
    EXPECT_EQ(gfx->cursor_shown, 0) << "not even a shape change shows it";
    end_buffered();
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 1);
}

// show_pointer and hide_pointer act at once whatever the hide count, and a second hide leaves it
// hidden without counting.
TEST_F(CursorTest, ImmediatePairIgnoresTheCount) {
    gfx->cursor_hide_count = 3;
    show_pointer();
    EXPECT_EQ(gfx->cursor_shown, 1);
    hide_pointer();
    EXPECT_EQ(gfx->cursor_shown, 0);
    hide_pointer();
    EXPECT_EQ(gfx->cursor_shown, 0);
}

// From count 3, cursor_show_nested with 1 takes one off, while with 0 it drops the count straight
// to 0 and shows the pointer.
TEST_F(CursorTest, NestedHideAndShow) {
    show_pointer();
    cursor_hide_nested();
    EXPECT_EQ(gfx->cursor_shown, 0);
    cursor_hide_nested();
    cursor_hide_nested();
    EXPECT_EQ(gfx->cursor_hide_count, 3);
    cursor_show_nested(0, 1);
    EXPECT_EQ(gfx->cursor_hide_count, 2);
    EXPECT_EQ(gfx->cursor_shown, 0);
    cursor_show_nested(0, 0);
    EXPECT_EQ(gfx->cursor_hide_count, 0);
    EXPECT_EQ(gfx->cursor_shown, 1) << "shown at once when the count reaches 0";
    hide_pointer();
    cursor_show_nested(0, 1);
    EXPECT_EQ(gfx->cursor_shown, 0) << "at count 0 nothing happens";
}

// open_display clears cursor_shown even though the pointer was up, and the next poll shows it
// again.
TEST_F(CursorTest, OpeningTheDisplayForgetsThePointerIsShown) {
    show_pointer();
    open_display(-1, 1);
    EXPECT_EQ(gfx->cursor_shown, 0);
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 1);
}

}   // namespace
