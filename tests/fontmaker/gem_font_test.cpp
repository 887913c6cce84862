#include "fontmaker/gem_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/font.h"

namespace {

// A glyph of solid ink.
Glyph block(int advance, int left, int top, int width, int height) {
    Glyph g{advance, left, top, width, height, {}};
    g.ink.assign(static_cast<size_t>(width * height), 1);
    return g;
}

int word(const std::vector<uint8_t>& image, int offset) { return font_word(image.data(), offset); }
long longword(const std::vector<uint8_t>& image, int offset) {
    return static_cast<long>(image[static_cast<size_t>(offset)]) |
           image[static_cast<size_t>(offset) + 1] << 8 |
           image[static_cast<size_t>(offset) + 2] << 16 |
           static_cast<long>(image[static_cast<size_t>(offset) + 3]) << 24;
}
bool strike_ink(const std::vector<uint8_t>& image, int x, int y) {
    const int first = word(image, font_field::first_char),
              last = word(image, font_field::last_char);
    const size_t strike = FONT_HEADER_SIZE + 2 * static_cast<size_t>(last - first + 2);
    const size_t at =
        strike + static_cast<size_t>(y * word(image, font_field::strike_row_bytes) + (x >> 3));
    return image[at] & (0x80 >> (x & 7));
}

// Codes 'a'..'d': a narrow glyph, one whose ink starts left of the pen, one
// whose ink reaches past its advance, and a blank one.
GemFontSpec sample_spec() {
    GemFontSpec spec;
    spec.name = "test-face";
    spec.font_id = 1234;
    spec.point_size = 12;
    spec.first = 'a';
    spec.glyphs = {block(5, 1, 9, 3, 9),     // 9 rows up from the baseline
                   block(6, -2, 7, 5, 10),   // 3 rows below it
                   block(4, 1, 12, 6, 4),    // the tallest
                   Glyph{3, 0, 0, 0, 0, {}}};
    spec.references = {9, 6, 3};
    return spec;
}

TEST(GemFont, HeaderDescribesTheGlyphs) {
    const std::vector<uint8_t> image = build_gem_font(sample_spec());
    using namespace font_field;
    EXPECT_EQ(word(image, font_id), 1234);
    EXPECT_EQ(word(image, point_size), 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + face_name), "test-face");
    EXPECT_EQ(word(image, first_char), 'a');
    EXPECT_EQ(word(image, last_char), 'd');
    // 12 rows above the baseline and 3 below: 15 rows, the baseline row at 11.
    EXPECT_EQ(word(image, strike_rows), 15);
    EXPECT_EQ(word(image, top_distance), 11);
    EXPECT_EQ(word(image, ascent_distance), 8);
    EXPECT_EQ(word(image, half_distance), 5);
    EXPECT_EQ(word(image, descent_distance), 3);
    EXPECT_EQ(word(image, bottom_distance), 3);
    // Slots: the advances 5 and 6, the ink's 6 where it is wider than the
    // advance 4, and 3.
    EXPECT_EQ(word(image, widest_char), 6);
    EXPECT_EQ(word(image, widest_cell), 6);
    EXPECT_EQ(word(image, left_offset), 2);
    EXPECT_EQ(word(image, right_offset), 6);
    EXPECT_EQ(word(image, thicken_width), 1);
    EXPECT_EQ(word(image, underline_height), 1);
    EXPECT_EQ(word(image, lighten_mask), 0x5555);
    EXPECT_EQ(word(image, skew_mask), 0x5555);
    EXPECT_EQ(word(image, font_flags), 0);   // proportional, Intel order
    EXPECT_EQ(longword(image, hor_table_offset), 0);
    EXPECT_EQ(longword(image, char_table_offset), 88);
    EXPECT_EQ(longword(image, strike_offset), 88 + 2 * 5);
    EXPECT_EQ(longword(image, next_font), 0);
    // 20 pixels: three bytes, made a whole number of words.
    EXPECT_EQ(word(image, strike_row_bytes), 4);
    EXPECT_EQ(image.size(), 88u + 10u + 15u * 4u);

    const int offsets[] = {0, 5, 11, 17, 20};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(word(image, FONT_HEADER_SIZE + 2 * k), offsets[k]) << k;
}

TEST(GemFont, InkLandsInItsSlotOnTheBaseline) {
    const std::vector<uint8_t> image = build_gem_font(sample_spec());
    auto inked_box = [&](int x1, int x2) {
        int top = 99, bottom = -1, left = 99, right = -1;
        for (int y = 0; y < 15; ++y)
            for (int x = x1; x < x2; ++x)
                if (strike_ink(image, x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::array<int, 4>{left, top, right, bottom};
    };
    // 'a': columns 1..3 of its slot, rows 3..11 (its feet on the baseline row 11).
    EXPECT_EQ(inked_box(0, 5), (std::array<int, 4>{1, 3, 3, 11}));
    // 'b': its ink moved right the 2 columns it stood left of the pen, rows
    // 5..14 (three below the baseline).
    EXPECT_EQ(inked_box(5, 11), (std::array<int, 4>{5, 5, 9, 14}));
    // 'c': wider than its advance, so its slot is its ink; the top row 0.
    EXPECT_EQ(inked_box(11, 17), (std::array<int, 4>{11, 0, 16, 3}));
    EXPECT_EQ(inked_box(17, 20)[2], -1);
    EXPECT_EQ(inked_box(20, 32)[2], -1);
}

// A cell is the advance plus the spacing; ink keeps its place relative to
// the pen unless that would cut it, and then moves the least it can.
TEST(GemFont, CellsAreAdvancesAndInkMovesTheLeast) {
    struct Case {
        const char* what;
        Glyph glyph;
        int spacing;
        Slot slot;
    };
    const Case cases[] = {
        {"ink inside its advance stays", block(8, 2, 9, 4, 9), 0, {8, 2}},
        {"ink left of the pen moves right", block(8, -2, 9, 4, 9), 0, {8, 0}},
        {"ink past the advance moves left", block(8, 6, 9, 4, 9), 0, {8, 4}},
        {"ink wider than the advance widens the cell", block(5, -1, 9, 7, 9), 0, {7, 0}},
        {"spacing adds after the glyph", block(8, 2, 9, 4, 9), 3, {11, 2}},
        {"negative spacing narrows the cell", block(8, 2, 9, 4, 9), -2, {6, 2}},
        {"down to the ink, never cutting it", block(8, 2, 9, 4, 9), -6, {4, 0}},
        {"spacing adds after ink wider than the advance", block(5, -1, 9, 7, 9), 2, {9, 0}},
        {"a blank advance keeps a pixel", Glyph{4, 0, 0, 0, 0, {}}, -9, {1, 0}},
        {"a missing control code takes no room", Glyph{}, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        const Slot slot = glyph_slot(c.glyph, c.spacing);
        EXPECT_EQ(slot.width, c.slot.width) << c.what;
        EXPECT_EQ(slot.ink_x, c.slot.ink_x) << c.what;
    }
}

TEST(GemFont, SpacingWidensEveryCell) {
    GemFontSpec spec = sample_spec();
    spec.spacing = 2;
    const std::vector<uint8_t> image = build_gem_font(spec);
    const int offsets[] = {0, 7, 15, 23, 28};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(word(image, FONT_HEADER_SIZE + 2 * k), offsets[k]) << k;
}

// Metrics far beyond any font are refused before a glyph is drawn, and
// their sums stay in range.
TEST(GemFont, GlyphsTooLargeForAnyFontAreToldApart) {
    EXPECT_TRUE(glyph_may_fit(block(20, 0, 40, 20, 50), 0));
    Glyph tall{10, 0, 20000, 10, 20000, {}};
    EXPECT_FALSE(glyph_may_fit(tall, 0));
    Glyph wide{40000, 0, 10, 10, 10, {}};
    EXPECT_FALSE(glyph_may_fit(wide, 0));
    Glyph far_up{10, 0, 1 << 29, 10, 10, {}};
    EXPECT_FALSE(glyph_may_fit(far_up, 0));
    Glyph far_down{10, 0, -(1 << 29), 10, 10, {}};
    EXPECT_FALSE(glyph_may_fit(far_down, 0));
    // A strike row of 32767 pixels (4096 bytes) holds 7 rows within the limit.
    EXPECT_TRUE(glyph_may_fit(block(32767, 0, 7, 1, 7), 0));
    EXPECT_FALSE(glyph_may_fit(block(32767, 0, 8, 1, 8), 0));
    EXPECT_FALSE(glyph_may_fit(Glyph{32768, 0, 0, 0, 0, {}}, 0));
}

TEST(GemFont, FixedWidthFaceIsFlaggedMonospaced) {
    GemFontSpec spec;
    spec.first = 'A';
    for (int i = 0; i < 3; ++i) spec.glyphs.push_back(block(8, 0, 10, 8, 12));
    const std::vector<uint8_t> image = build_gem_font(spec);
    EXPECT_EQ(word(image, font_field::font_flags), 8);
    // Without reference letters the distances come from the cell.
    EXPECT_EQ(word(image, font_field::top_distance), 9);
    EXPECT_EQ(word(image, font_field::ascent_distance), 9);
    EXPECT_EQ(word(image, font_field::descent_distance), 2);
}

TEST(GemFont, DesignedCellAndTheBaselineBelowTheTopRow) {
    // A bitmap face's cell of 14 + 4 rows holds glyphs smaller than it.
    GemFontSpec spec;
    spec.glyphs = {block(6, 0, 9, 5, 9)};
    spec.cell_ascent = 14;
    spec.cell_descent = 4;
    std::vector<uint8_t> image = build_gem_font(spec);
    EXPECT_EQ(word(image, font_field::strike_rows), 18);
    EXPECT_EQ(word(image, font_field::top_distance), 13);

    // Ink only below the baseline: the baseline still lies below the cell's
    // top row, so the editor never takes the file for the short header.
    spec = GemFontSpec{};
    spec.glyphs = {block(6, 0, 0, 6, 1)};
    image = build_gem_font(spec);
    EXPECT_EQ(word(image, font_field::top_distance), 1);
    EXPECT_EQ(word(image, font_field::strike_rows), 3);
}

// What the editor loads and its caption line holds: the bytes of its image,
// and the rows of its cells.
TEST(GemFont, SizeLimitsAreTheEditors) {
    // One glyph of width w and 70 rows: 88 + 4 + 70 * even_bytes(w).
    auto spec_of_width = [](int width) {
        GemFontSpec spec;
        spec.glyphs = {block(width, 0, 50, width, 70)};
        return spec;
    };
    // 466 bytes a row: 32712 bytes in all, 32716 for the editor's image.
    const GemLayout fits = gem_layout(spec_of_width(466 * 8));
    EXPECT_EQ(fits.file_size, 32712u);
    EXPECT_TRUE(fits.fits());
    const GemLayout over = gem_layout(spec_of_width(468 * 8));
    EXPECT_EQ(over.file_size, 32852u);
    EXPECT_FALSE(over.fits());
    EXPECT_EQ(build_gem_font(spec_of_width(466 * 8)).size(), 32712u);

    // At the limit: files have an even length, and 32762 + 4 is the
    // largest image the editor takes: 45 rows of 726 bytes.
    GemFontSpec edge;
    edge.glyphs = {block(726 * 8, 0, 45, 726 * 8, 45)};
    EXPECT_EQ(gem_layout(edge).file_size, 32762u);
    EXPECT_TRUE(gem_layout(edge).fits());
    edge.glyphs = {block(726 * 8 + 1, 0, 45, 726 * 8 + 1, 45)};
    EXPECT_FALSE(gem_layout(edge).fits());

    // The caption line holds cells of TALLEST_FONT_ROWS rows, ink or designed cell alike.
    GemFontSpec tall;
    tall.glyphs = {block(8, 0, 40, 8, 40)};
    tall.cell_descent = TALLEST_FONT_ROWS - 40;
    EXPECT_TRUE(gem_layout(tall).fits());
    ++tall.cell_descent;
    EXPECT_TRUE(gem_layout(tall).loads());
    EXPECT_FALSE(gem_layout(tall).fits());
    tall.cell_descent = 0;
    tall.glyphs = {block(8, 0, TALLEST_FONT_ROWS + 1, 8, TALLEST_FONT_ROWS + 1)};
    EXPECT_FALSE(gem_layout(tall).fits());
    EXPECT_TRUE(glyph_may_fit(tall.glyphs[0], 0)) << "judged once drawn";
}

TEST(GemFont, IdentifiersAreStableAndNeverTheSystemFonts) {
    EXPECT_EQ(gem_font_id(std::string("DejaVu Sans Book")),
              gem_font_id(std::string("DejaVu Sans Book")));
    EXPECT_NE(gem_font_id(std::string("DejaVu Sans Book")),
              gem_font_id(std::string("DejaVu Serif Book")));
    for (int i = 0; i < 2000; ++i) {
        const int id = gem_font_id(std::to_string(i));
        ASSERT_GE(id, 2);
        ASSERT_LE(id, 32767);
    }
}

}   // namespace
