/*
 * Tests text drawing on a headless screen: each test sets font, effects or clip, calls draw_text
 * and checks pixels against glyph bits read straight from the selected font's strike. The fixture
 * fills the screen with a backdrop colour apart from paper and ink, so drawn_box finds every pixel
 * the drawing touched, painted paper included. row_pattern renders a screen row as '#' for ink,
 * '.' for paper and '-' for anything else. Fonts come from the built-in list or from TestFont
 * images listed by use_font. TearDown clears effects and the font list again, so no test sees
 * another's state.
 */
#include <allegro.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/font.h"
#include "support/font_images.h"
#include "gfx/text.h"
#include "support/headless.h"

namespace {

// The backdrop must differ from both paper and ink, or paper drawn by the text could not be told
// from untouched screen.
constexpr int PAPER = 0, INK = 1, BACKDROP = 5;

class TextTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // These fonts are what the select_font indices refer to in tests that never call use_font.
        list_builtin_fonts();
        set_text_effects(0, 0);
        set_fill_colour(0, PAPER);
        set_text_colour(0, INK);
        fill_screen(BACKDROP);
    }
    void TearDown() override {
        set_text_effects(0, 0);
        clear_font_list();
        HeadlessTest::TearDown();
    }

    // Lists a test font and makes it current.
    void use_font(const TestFont& spec) {
        // The image is kept as a member, so the bytes handed to add_font stay alive until the next
        // use_font or the end of the test.
        image = build_font(spec);
        const int16_t n = add_font(0, image.data(), image.size());
        // A negative index from add_font means the font was not listed.
        ASSERT_GE(n, 0);
        select_font(0, n);
    }

    std::vector<uint8_t> image;
};

// The drawn box: columns and rows that are no longer the backdrop.
struct Box {
    // x2 and y2 start below x1 and y1, so a default Box is empty and width and height return 0.
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    int width() const { return x2 < x1 ? 0 : x2 - x1 + 1; }
    int height() const { return y2 < y1 ? 0 : y2 - y1 + 1; }
};

Box drawn_box() {
    // Minimums start at the screen size and maximums at -1; if no pixel differs from the backdrop,
    // the box stays empty.
    Box b{screen->w, screen->h, -1, -1};
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x)
            if (pixel(x, y) != BACKDROP) {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    return b;
}

// Glyph pixel (x, y) of a code in the current font.
bool glyph_ink(int code, int x, int y) {
    const Font& f = selected_font();
    // offset gives the strike bit column where the glyph starts, and rows are strike_row_bytes
    // apart. With pattern_font, 'A' at x 3, y 1 is bit 3 of byte 1, mask 0x80 >> 3 = 0x10, which
    // 0x10 holds, so the pixel is ink.
    const int bit = f.offset(code - f.first_char()) + x;
    return f.strike[y * f.strike_row_bytes() + bit / 8] & (0x80 >> (bit % 8));
}

// A one-glyph font: code 'A', 8 pixels wide, 8 rows; row 0 solid, row 1 a
// single pixel at column 3, row 2 two pixels at columns 0 and 7.
TestFont pattern_font() {
    TestFont f;
    f.first = 'A';
    f.last = 'A';
    f.row_bytes = 1;
    f.offsets = {0, 8};
    // One byte per row, most significant bit leftmost: 0xFF is all eight columns, 0x10 is column
    // 3, 0x81 is columns 0 and 7.
    f.strike = {0xFF, 0x10, 0x81, 0, 0, 0, 0, 0};
    return f;
}

std::string row_pattern(int x1, int x2, int y) {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += pixel(x, y) == INK ? '#' : pixel(x, y) == PAPER ? '.' : '-';
    return s;
}

TEST_F(TextTest, TwoLettersPaintAnOpaqueBoxAtTheBaseline) {
    draw_text(0, 100, 50, "AB");
    const Box b = drawn_box();
    // With the font selected after SetUp, the cell top lies 6 rows above the baseline 50, so 8
    // rows run from 44 to 51, and two 8-wide cells run from x 100 to 115.
    EXPECT_EQ(std::vector<int>({b.x1, b.y1, b.x2, b.y2}), std::vector<int>({100, 44, 115, 51}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(pixel(100 + x, 44 + y), glyph_ink('A', x, y) ? INK : PAPER) << x << "," << y;
            ASSERT_EQ(pixel(108 + x, 44 + y), glyph_ink('B', x, y) ? INK : PAPER) << x << "," << y;
        }
}

TEST_F(TextTest, EachFontPlacesItsCellTopAtTopDistance) {
    struct Case {
        int font, width, top, rows;
    };
    // Font 1, for instance, is expected from y 87 to 102 (100 - 13, plus 16 rows) and from x 10 to
    // 25.
    for (const Case& c : {Case{1, 8, 13, 16}, Case{2, 6, 4, 6}}) {
        fill_screen(BACKDROP);
        select_font(0, static_cast<int16_t>(c.font));
        draw_text(0, 10, 100, "Hi");
        const Box b = drawn_box();
        EXPECT_EQ(
            std::vector<int>({b.x1, b.y1, b.x2, b.y2}),
            std::vector<int>({10, 100 - c.top, 10 + 2 * c.width - 1, 100 - c.top + c.rows - 1}))
            << c.font;
    }
}

TEST_F(TextTest, UnderlineAddsARowUnderEveryGlyphButTheSpace) {
    set_text_effects(0, EFFECT_UNDERLINE);
    draw_text(0, 100, 50, "A B");
    const Box b = drawn_box();
    // The underline is row 52, one below the cell rows 44 to 51; three 8-wide cells span x 100 to
    // 123, and the space's cell stays paper in that row.
    EXPECT_EQ(std::vector<int>({b.x1, b.y1, b.x2, b.y2}), std::vector<int>({100, 44, 123, 52}));
    EXPECT_EQ(row_pattern(100, 123, 52), "########........########");
}

// The glyph left without underline is the 33rd of the font, whatever its
// code: in a font starting at 32 that is '@', and the space is underlined.
TEST_F(TextTest, UnderlineSkipsTheThirtyThirdGlyphNotTheSpace) {
    TestFont from_space;
    from_space.first = 32;
    from_space.last = 64;
    // Codes 32 to 64 give 33 glyphs, so '@' (64) is the 33rd; the expected pattern underlines the
    // space and '!' but not '@'.
    from_space.row_bytes = 33;
    use_font(from_space);
    set_text_effects(0, EFFECT_UNDERLINE);
    draw_text(0, 100, 50, " @!");
    EXPECT_EQ(row_pattern(100, 123, 52), "########........########");
}

TEST_F(TextTest, EffectsSetTheBoxWidth) {
    struct Case {
        int effects, width;
    };
    // On two 8-wide cells, italic adds 4 columns, or 2 with bold; wide doubles both the cells and
    // the extension, 32 + 8 = 40. The last case checks that underline, light and the bits 0xE0
    // leave the wide width at 32.
    const Case cases[] = {
        {0, 16},
        {EFFECT_BOLD, 16},
        {EFFECT_LIGHT, 16},
        {EFFECT_ITALIC, 20},
        {EFFECT_ITALIC | EFFECT_BOLD, 18},
        {EFFECT_ITALIC | EFFECT_WIDE, 40},
        {EFFECT_ITALIC | EFFECT_WIDE | EFFECT_BOLD, 36},
        {EFFECT_WIDE, 32},
        {EFFECT_WIDE | EFFECT_UNDERLINE | EFFECT_LIGHT | 0xE0, 32},
    };
    for (const Case& c : cases) {
        fill_screen(BACKDROP);
        set_text_effects(0, c.effects);
        draw_text(0, 100, 50, "AB");
        const Box b = drawn_box();
        EXPECT_EQ(b.x1, 100) << c.effects;
        EXPECT_EQ(b.width(), c.width) << c.effects;
    }
}

TEST_F(TextTest, ItalicShiftsRowsRightByHalfTheirHeightFromTheBottom) {
    set_text_effects(0, EFFECT_ITALIC);
    draw_text(0, 100, 50, "A");
    for (int y = 0; y < 8; ++y) {
        // Row 0 shifts by (8 - 0) >> 1 = 4, row 1 by 3, row 7 by 0.
        const int shift = (8 - y) >> 1;
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixel(100 + shift + x, 44 + y) == INK, glyph_ink('A', x, y)) << x << "," << y;
        // The columns left of a shifted row must be paper, not backdrop.
        for (int x = 0; x < shift; ++x) ASSERT_EQ(pixel(100 + x, 44 + y), PAPER);
    }
}

TEST_F(TextTest, LightDropsOddColumnsAndBoldInksTheNextPixel) {
    use_font(pattern_font());
    struct Case {
        int effects;
        const char* row0;
        const char* row1;
        const char* row2;
    };
    // Each row string reads left to right from x 100; wide cases are 16 columns, one per doubled
    // glyph column.
    const Case cases[] = {
        {0, "########", "...#....", "#......#"},
        {EFFECT_LIGHT, "#.#.#.#.", "........", "#......."},
        {EFFECT_BOLD, "########", "...##...", "##.....#"},
        {EFFECT_BOLD | EFFECT_LIGHT, "########", "....#...", "##......"},
        {EFFECT_WIDE, "################", "......##........", "##............##"},
        {EFFECT_WIDE | EFFECT_LIGHT, "##.###.###.###.#", ".......#........", "##.............#"},
        {EFFECT_WIDE | EFFECT_BOLD, "################", "......###.......", "###...........##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects);
        fill_screen(BACKDROP);
        set_text_effects(0, c.effects);
        draw_text(0, 100, 50, "A");
        // The right edge comes from row0's length, 8 normally and 16 when wide.
        const int right = 100 + static_cast<int>(std::string(c.row0).size()) - 1;
        EXPECT_EQ(row_pattern(100, right, 44), c.row0);
        EXPECT_EQ(row_pattern(100, right, 45), c.row1);
        EXPECT_EQ(row_pattern(100, right, 46), c.row2);
    }
}

TEST_F(TextTest, RowsAboveTheScreenAreSkipped) {
    // Baseline 2 puts the cell top at 2 - 6 = -4, so screen rows 0 to 3 show glyph rows 4 to 7.
    draw_text(0, 100, 2, "AB");
    const Box b = drawn_box();
    EXPECT_EQ(std::vector<int>({b.x1, b.y1, b.x2, b.y2}), std::vector<int>({100, 0, 115, 3}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(100 + x, y) == INK, glyph_ink('A', x, y + 4));

    // Italic shifts by the glyph row, not by the row on the screen.
    fill_screen(BACKDROP);
    set_text_effects(0, EFFECT_ITALIC);
    draw_text(0, 100, 2, "A");
    for (int y = 0; y < 4; ++y) {
        // Screen row 0 is glyph row 4 and shifts by (8 - 4) >> 1 = 2.
        const int shift = (8 - (y + 4)) >> 1;
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixel(100 + shift + x, y) == INK, glyph_ink('A', x, y + 4)) << x << "," << y;
    }

    // A cell entirely above the screen draws nothing, also with underline.
    fill_screen(BACKDROP);
    set_text_effects(0, EFFECT_UNDERLINE);
    // Baseline -2 puts the cell rows at -8 to -1.
    draw_text(0, 100, -2, "AB");
    EXPECT_EQ(drawn_box().width(), 0);
}

TEST_F(TextTest, EmptyTextDrawsOnlyTheItalicExtension) {
    struct Case {
        int effects, width;
    };
    // With no characters, only the italic extension is painted: 4 columns, 2 with bold, 8 with
    // wide, each 8 rows of paper.
    const Case cases[] = {{0, 0},
                          {EFFECT_BOLD | EFFECT_UNDERLINE, 0},
                          {EFFECT_ITALIC, 4},
                          {EFFECT_ITALIC | EFFECT_BOLD, 2},
                          {EFFECT_ITALIC | EFFECT_WIDE, 8}};
    for (const Case& c : cases) {
        fill_screen(BACKDROP);
        set_text_effects(0, c.effects);
        draw_text(0, 100, 50, "");
        const Box b = drawn_box();
        EXPECT_EQ(b.width(), c.width) << c.effects;
        if (c.width) {
            EXPECT_EQ(b.height(), 8);
            // Every pixel of the extension must be paper, with no ink and no backdrop left inside
            // the box.
            EXPECT_EQ(count_colour(b.x1, b.y1, b.x2, b.y2, PAPER), c.width * 8);
        }
    }
}

// A character the font lacks is left out and the rest still drawn, so the
// drawing is as wide as the width measured for the caption.
// Bytes are codes 0 to 255: Latin-1 letters draw where the font has them
// (a signed byte would make them negative codes, outside every font).
TEST_F(TextTest, LatinOneLettersDrawEveryLetter) {
    const std::string text = "Caf\xE9 \xC5ngstr\xF6m";   // "Café Ångström" in Latin-1
    for (int16_t n = 0; n < BUILTIN_FONT_COUNT; ++n) {
        SCOPED_TRACE(n);
        select_font(0, n);
        fill_screen(BACKDROP);
        draw_text(0, 100, 50, text.c_str());
        const Font& font = selected_font();
        const int cell = font.widest_cell();
        // Both the measured width and the drawn width must be widest_cell times the character
        // count, for every built-in font.
        EXPECT_EQ(text_line_width(font, text.c_str()), cell * static_cast<int>(text.size()));
        EXPECT_EQ(drawn_box().width(), cell * static_cast<int>(text.size()));
        // Every letter's cell holds ink, and the accented ones as their glyphs.
        for (size_t i = 0; i < text.size(); ++i) {
            // The cast makes 0xE9 code 233 instead of a negative char.
            const int code = static_cast<unsigned char>(text[i]);
            int inked = 0, wrong = 0;
            for (int y = 0; y < font.strike_rows(); ++y)
                for (int x = 0; x < cell; ++x) {
                    const bool ink = pixel(100 + static_cast<int>(i) * cell + x,
                                           50 - font.top_distance() + y) == INK;
                    inked += ink;
                    wrong += ink != glyph_ink(code, x, y);
                }
            EXPECT_EQ(wrong, 0) << "code " << code;
            // Only the space may have a cell without ink.
            EXPECT_TRUE(code == ' ' || inked > 0) << "code " << code;
        }
    }
}

TEST_F(TextTest, CharactersOutsideTheFontAreLeftOut) {
    TestFont ab;   // codes 65 and 66 only
    use_font(ab);
    draw_text(0, 100, 50,
              "A\xC8"
              "B\x01");
    // 0xC8 and 0x01 are outside codes 65 and 66, so only two 8-wide cells are drawn: 16 columns.
    EXPECT_EQ(drawn_box().width(), 16);
    EXPECT_EQ(text_line_width(selected_font(),
                              "A\xC8"
                              "B\x01"),
              16);

    fill_screen(BACKDROP);
    TestFont upper;
    upper.first = 'A';
    upper.last = 'Z';
    upper.row_bytes = 26;
    use_font(upper);
    draw_text(0, 100, 50, "ABcD");
    // Lowercase 'c' is outside 'A' to 'Z', leaving three cells: 24 columns.
    EXPECT_EQ(drawn_box().width(), 24);
    EXPECT_EQ(text_line_width(selected_font(), "ABcD"), 24);
}

TEST_F(TextTest, TextStopsBeforeTheRightClipEdge) {
    // The clip's right edge is column 109, yet text is expected to stop at 108, one column before
    // it.
    const Corners clip{0, 0, 109, 479};
    set_clip(0, 1, &clip);
    for (int effects : {0, EFFECT_ITALIC, EFFECT_WIDE | EFFECT_ITALIC | EFFECT_UNDERLINE,
                        EFFECT_BOLD | EFFECT_WIDE}) {
        fill_screen(BACKDROP);
        set_text_effects(0, effects);
        draw_text(0, 100, 50, "ABCD");
        const Box b = drawn_box();
        EXPECT_EQ(b.x1, 100) << effects;
        // Only the 'A' cell is drawn, columns 100 to 108, whatever the effects, even though italic
        // and wide would reach further.
        EXPECT_EQ(b.x2, 108) << effects;
    }
    fill_screen(BACKDROP);
    draw_text(0, 109, 50, "A");
    // Starting at the clip's right edge itself, nothing is drawn.
    EXPECT_EQ(drawn_box().width(), 0);
}

// Whatever the position, clip and effects, nothing outside the columns from
// max(x, clip_x1) to clip_x2 - 1 and the rows of the clip changes.
TEST_F(TextTest, NothingIsDrawnOutsideTheClipOrTheTextColumns) {
    const int xs[] = {-700, -20, -3, 0, 5, 600, 636};
    const Corners clips[] = {
        {0, 0, 639, 479}, {10, 40, 30, 46}, {-50, -50, 700, 500}, {3, 0, 2, 479}};
    for (const Corners& clip : clips)
        for (int x : xs)
            for (int effects :
                 {0, EFFECT_ITALIC | EFFECT_WIDE | EFFECT_UNDERLINE | EFFECT_BOLD, EFFECT_ITALIC}) {
                SCOPED_TRACE(::testing::Message()
                             << "x " << x << " clip x1 " << clip.x1 << " effects " << effects);
                fill_screen(BACKDROP);
                set_clip(0, 1, &clip);
                set_text_effects(0, effects);
                draw_text(0, x, 46, "Wide text across the edge");
                const Box b = drawn_box();
                // Cases that draw nothing have no bounds to check.
                if (b.width() <= 0) continue;
                EXPECT_GE(b.x1, std::max({x, static_cast<int>(clip.x1), 0}));
                EXPECT_LE(b.x2, std::min(clip.x2 - 1, screen->w - 1));
                EXPECT_GE(b.y1, std::max(40, static_cast<int>(clip.y1)));
                // At baseline 46 the cell covers rows 40 to 47 and the underline row 48.
                EXPECT_LE(b.y2, std::min(48, static_cast<int>(clip.y2)));
            }
}

TEST_F(TextTest, FontTallerThanTheScreenIsCutAtItsBottom) {
    TestFont tall;
    tall.first = 'A';
    tall.last = 'A';
    tall.rows = 2000;
    tall.top = 10;
    tall.row_bytes = 1;
    tall.offsets = {0, 8};
    // Each of the 2000 rows inks only column 0, so the ink runs down the whole screen height.
    tall.strike.assign(2000, 0x80);
    use_font(tall);
    set_text_effects(0, EFFECT_ITALIC | EFFECT_UNDERLINE);
    draw_text(0, 300, 20, "AAAA");
    const Box b = drawn_box();
    // Cell top is baseline 20 minus top 10, row 10.
    EXPECT_EQ(b.y1, 10);
    EXPECT_EQ(b.y2, screen->h - 1);
    // The italic extension (1000 columns) reaches past the clip edge at 639,
    // which text never draws.
    EXPECT_EQ(b.x1, 300);
    // Italic shifts the top row by 2000 >> 1 = 1000 columns.
    EXPECT_EQ(b.x2, 638);
}

TEST_F(TextTest, NothingIsDrawnWithoutAFont) {
    clear_font_list();
    // With the font list cleared there is no font to draw with, so the screen must stay untouched.
    draw_text(0, 100, 50, "AB");
    EXPECT_EQ(drawn_box().width(), 0);
}

TEST_F(TextTest, BufferedHandleDrawsOnTheShadowBuffer) {
    begin_buffered();
    draw_text(gfx->current_handle, 100, 50, "AB");
    // In buffered mode the screen itself must stay untouched.
    EXPECT_EQ(drawn_box().width(), 0);
    const uint8_t* shadow = shadow_pixels();
    // The shadow buffer is one byte per pixel, rows screen_width bytes apart; (100, 44) is the
    // top-left pixel of 'A'.
    EXPECT_EQ(shadow[44 * gfx->screen_width + 100], glyph_ink('A', 0, 0) ? INK : PAPER);
    end_buffered();
    // After end_buffered, both 8-wide cells must be on the screen.
    EXPECT_EQ(drawn_box().width(), 16);
}

}   // namespace
