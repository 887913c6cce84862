/*
 * Checks the font list: the three built-in images with their headers, offset tables and glyph art,
 * selecting and measuring the current font, adding in-memory images and loading files, the reader
 * that checks a font file and gives its reason for a refusal, and removing fonts and resetting the
 * list. The fixture lists the built-in fonts before each test, then clears the list and deletes
 * scratch files after it, so each test starts with fonts 0 to 2 listed. Images added with
 * fill_list stay in the fixture because a listed font points into the caller's bytes. glyph_ink
 * reads single pixels straight from a listed font's strike, and the glyph tests are built on it.
 */
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/file_io.h"
#include "gfx/font.h"
#include "support/font_images.h"
#include "gfx/glyph_data.h"
#include "support/files.h"
#include "support/headless.h"

namespace {

class FontTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Every test starts with the three built-ins at indices 0 to 2, which is why the tests
        // expect the first font they add to get index 3.
        list_builtin_fonts();
    }
    void TearDown() override {
        // Clearing the list also restores the built-in images (see ResetPutsTheBuiltinImagesBack),
        // so a test that writes into them does not affect the next one.
        clear_font_list();
        for (const std::string& path : files) std::remove(path.c_str());
        HeadlessTest::TearDown();
    }

    // Adds in-memory images until n fonts are listed.
    void fill_list(int n) {
        // Each pass adds one default TestFont image. With the three built-ins listed, fill_list(8)
        // adds five. The bytes are kept in extra because a listed font points into them, so they
        // must outlive the list entry.
        while (font_list_count() < n) {
            extra.push_back(build_font(TestFont{}));
            // ASSERT in a void helper only returns from fill_list; without it a refused add would
            // loop forever, because the count would never grow.
            ASSERT_GE(add_font(0, extra.back().data(), extra.back().size()), 0);
        }
    }

    // Writes a scratch file that TearDown removes; returns its path.
    std::string scratch_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = ::testing::TempDir() + "font_test_" + name;
        write_file(path, bytes);
        // Recording the path lets TearDown delete the file even when an assertion ends the test
        // early.
        files.push_back(path);
        return path;
    }

    std::vector<std::vector<uint8_t>> extra;
    std::vector<std::string> files;
};

// Counts the entries of /proc/self/fd, including the constant extras such as the descriptor
// opendir itself holds. Only differences between calls are compared, so those extras cancel out.
// If the directory cannot be opened it returns 0, and the descriptor checks then pass trivially.
int open_descriptors() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++n;
        closedir(dir);
    }
    return n;
}

TEST_F(FontTest, BuiltinHeadersAndOffsetTables) {
    struct Expected {
        const char* name;
        int point, top, ascent, half, widest, flags, skew, row_bytes, rows, cell;
        size_t size;
    };
    // Each image is 602 bytes of header and offset table, then a strike of row_bytes x rows: 256 x
    // 8 = 2048, 256 x 16 = 4096 and 192 x 6 = 1152. The 602 is 88 header bytes plus 257 two-byte
    // offsets for codes 0 to 255.
    const Expected fonts[] = {
        {"8x8 system font", 9, 6, 6, 4, 8, 9, 0x5555, 256, 8, 8, 602 + 2048},
        {"8x16 system font", 10, 13, 11, 8, 8, 8, 0x5555, 256, 16, 8, 602 + 4096},
        {"6x6 system font", 8, 4, 4, 3, 6, 8, 0xAAAA, 192, 6, 6, 602 + 1152},
    };
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n) {
        SCOPED_TRACE(n);
        const Expected& e = fonts[n];
        const Font& f = listed_font(static_cast<int16_t>(n));
        EXPECT_EQ(f.image, builtin_font_image(n));
        EXPECT_EQ(builtin_font_size(n), e.size);
        // The face name is read in place as a NUL-terminated string starting at the face_name
        // field.
        EXPECT_STREQ(reinterpret_cast<const char*>(f.image + font_field::face_name), e.name);
        EXPECT_EQ(f.word(font_field::font_id), 1);
        EXPECT_EQ(f.word(font_field::point_size), e.point);
        EXPECT_EQ(f.first_char(), 0);
        EXPECT_EQ(f.last_char(), 255);
        EXPECT_EQ(f.top_distance(), e.top);
        EXPECT_EQ(f.word(font_field::ascent_distance), e.ascent);
        EXPECT_EQ(f.word(font_field::half_distance), e.half);
        EXPECT_EQ(f.widest_char(), e.widest);
        EXPECT_EQ(f.widest_cell(), e.widest);
        EXPECT_EQ(f.word(font_field::font_flags), e.flags);
        // The cast lets a mask with its top bit set, such as 0xAAAA, compare equal however word()
        // signs its result.
        EXPECT_EQ(static_cast<uint16_t>(f.word(font_field::skew_mask)), e.skew);
        EXPECT_EQ(f.word(font_field::char_table_offset), 88);
        EXPECT_EQ(f.word(font_field::strike_offset), 602);
        EXPECT_EQ(f.strike_row_bytes(), e.row_bytes);
        EXPECT_EQ(f.strike_rows(), e.rows);
        EXPECT_EQ(f.offsets, f.image + 88);
        EXPECT_EQ(f.strike, f.image + 602);
        // Cells are fixed width, so offset k is k times the cell width. In the 6x6 font, offset
        // 256 is 1536 bits, exactly 192 row bytes times 8, the full strike width.
        for (int k = 0; k <= 256; ++k) ASSERT_EQ(f.offset(k), k * e.cell) << k;
    }
}

// Pixel (x, y) of glyph code in built-in font n, read from its strike.
bool glyph_ink(int n, int code, int x, int y) {
    const Font& f = listed_font(static_cast<int16_t>(n));
    // The glyph's pixels start at bit offset(code) of each strike row, and the top bit of each
    // byte is the leftmost pixel. For example, 'A' (65) in the 8x8 font starts at bit 520, so
    // pixel x = 3 is bit 523: byte 65 with mask 0x80 >> 3 = 0x10.
    const int bit = f.offset(code) + x;
    return f.strike[y * f.strike_row_bytes() + bit / 8] & (0x80 >> (bit % 8));
}

// Scans the full strike height and the widest cell, which equals every glyph's width in the
// fixed-width built-ins.
int glyph_ink_count(int n, int code) {
    const Font& f = listed_font(static_cast<int16_t>(n));
    int count = 0;
    for (int y = 0; y < f.strike_rows(); ++y)
        for (int x = 0; x < f.widest_cell(); ++x) count += glyph_ink(n, code, x, y);
    return count;
}

TEST_F(FontTest, BuiltinGlyphsCoverTheCharacterSetInEverySize) {
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        for (int code = 0; code < 256; ++code) {
            // Only codes 1, 3, 4 and 8, the printable range 33 to 126 and codes from 161 up have
            // ink. Space, 127 to 160 and the other control codes must be blank in every size.
            const bool shown = code == 1 || code == 3 || code == 4 || code == 8 ||
                               (code >= 33 && code <= 126) || code >= 161;
            EXPECT_EQ(glyph_ink_count(n, code) > 0, shown) << "font " << n << " code " << code;
        }
    // The strike holds the art of glyph_data.h: 'A' of the 8x16 and 6x6 fonts.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(glyph_ink(1, 'A', x, y), (glyphs_8x16['A'][y] & (0x80 >> x)) != 0);
    // The glyph_data rows keep pixel 0 in the top bit, the same order glyph_ink reads from the
    // strike, so 0x80 >> x compares the same pixel.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(glyph_ink(2, 'A', x, y), (glyphs_6x6['A'][y] & (0x80 >> x)) != 0);
}

TEST_F(FontTest, ArrowsPointTheirWay) {
    // The up arrow's top ink row is narrower than the rows below its head;
    // right and left arrows have their point at the far column.
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n) {
        const Font& f = listed_font(static_cast<int16_t>(n));
        const int rows = f.strike_rows(), width = f.widest_cell();
        int first_row = -1;
        // Stops at the first strike row with any ink in glyph 1; the inner loop may set first_row
        // again, but only to the same y.
        for (int y = 0; y < rows && first_row < 0; ++y)
            for (int x = 0; x < width; ++x)
                if (glyph_ink(n, 1, x, y)) first_row = y;
        ASSERT_GE(first_row, 0);
        int top_ink = 0, next_ink = 0;
        for (int x = 0; x < width; ++x) {
            top_ink += glyph_ink(n, 1, x, first_row);
            next_ink += glyph_ink(n, 1, x, first_row + 1);
        }
        // A tip row with less ink than the row below it means the up arrow widens downward from
        // its point.
        EXPECT_LT(top_ink, next_ink) << n;
        // Returns the largest inked column over all rows, or -1 for a blank glyph.
        auto rightmost = [&](int code) {
            int best = -1;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x)
                    if (glyph_ink(n, code, x, y)) best = std::max(best, x);
            return best;
        };
        auto column_count = [&](int code, int x) {
            int c = 0;
            for (int y = 0; y < rows; ++y) c += glyph_ink(n, code, x, y);
            return c;
        };
        // Right arrow: a single pixel at its rightmost column (the point).
        EXPECT_EQ(column_count(3, rightmost(3)), 1) << n;
        // Left arrow: its leftmost column is the point.
        EXPECT_EQ(column_count(4, 0), 1) << n;
    }
}

TEST_F(FontTest, SelectFontFallsBackToFontZero) {
    // select_font returns the index it actually chose. Index 2 exists; 3 lies past the three
    // built-ins and -1 is negative, so both fall back to font 0, and gfx->current_font_index
    // follows.
    EXPECT_EQ(select_font(0, 2), 2);
    EXPECT_EQ(selected_font().image, builtin_font_image(2));
    EXPECT_EQ(gfx->current_font_index, 2);
    EXPECT_EQ(select_font(0, 3), 0);
    EXPECT_EQ(selected_font().image, builtin_font_image(0));
    EXPECT_EQ(gfx->current_font_index, 0);
    // Selecting font 1 first makes the fall-back to 0 an observable change.
    select_font(0, 1);
    EXPECT_EQ(select_font(0, -1), 0);
    EXPECT_EQ(selected_font().image, builtin_font_image(0));
}

TEST_F(FontTest, FontMetricsOfTheCurrentFont) {
    int16_t cw, ch, cellw, cellh;
    // No select_font has run, so font 0, the 8x8 font, is current.
    font_metrics(&cw, &ch, &cellw, &cellh);
    EXPECT_EQ(std::vector<int>({cw, ch, cellw, cellh}), std::vector<int>({8, 8, 8, 8}));
    select_font(0, 2);
    font_metrics(&cw, &ch, &cellw, &cellh);
    EXPECT_EQ(std::vector<int>({cw, ch, cellw, cellh}), std::vector<int>({6, 6, 6, 6}));
    // With an empty list, all four metrics come back as 0.
    clear_font_list();
    font_metrics(&cw, &ch, &cellw, &cellh);
    EXPECT_EQ(std::vector<int>({cw, ch, cellw, cellh}), std::vector<int>({0, 0, 0, 0}));
}

TEST_F(FontTest, NinthFontIsRefused) {
    // Eight fonts is the most the list holds. A ninth is refused with -1, both from memory and
    // from a file, and the count stays at 8.
    fill_list(8);
    std::vector<uint8_t> image = build_font(TestFont{});
    EXPECT_EQ(add_font(0, image.data(), image.size()), -1);
    EXPECT_EQ(font_list_count(), 8);
    const std::string path = scratch_file("ninth.fnt", image);
    EXPECT_EQ(load_font_file(0, path.c_str()), -1);
    EXPECT_EQ(font_list_count(), 8);
}

TEST_F(FontTest, NextFontLinksTheList) {
    fill_list(5);
    // next_font chains the entries in index order, and the last entry holds nullptr.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(listed_font(static_cast<int16_t>(n)).next_font,
                  &listed_font(static_cast<int16_t>(n + 1)));
    EXPECT_EQ(listed_font(4).next_font, nullptr);
    // After font 3 is removed, the former font 4 moves to index 3, becomes the tail, and font 2
    // links to it.
    remove_font(0, 3);
    EXPECT_EQ(listed_font(2).next_font, &listed_font(3));
    EXPECT_EQ(listed_font(3).next_font, nullptr);
}

TEST_F(FontTest, MotorolaImageIsConvertedOnce) {
    TestFont spec;
    spec.first = 32;
    spec.last = 34;
    spec.offsets = {0, 5, 9, 300};
    spec.rows = 3;
    spec.row_bytes = 40;
    // The builder writes this image high byte first: first_char 32 is stored as 00 20. The raw
    // bytes of font_flags show the 0x0004 bit set.
    spec.motorola = true;
    for (int i = 0; i < 120; ++i) spec.strike.push_back(static_cast<uint8_t>(i * 7));
    std::vector<uint8_t> image = build_font(spec);
    ASSERT_EQ(image[font_field::first_char], 0x00);
    ASSERT_EQ(image[font_field::first_char + 1], 0x20);
    ASSERT_EQ(image[font_field::font_flags], 0x00);
    ASSERT_EQ(image[font_field::font_flags + 1], 0x04);
    std::vector<uint8_t> name_and_strike = image;

    // add_font converts the header words and the offset table in place, so the fields below read
    // as plain numbers while the strike and the bytes compared further down stay as they were.
    const int16_t n = add_font(0, image.data(), image.size());
    ASSERT_EQ(n, 3);
    const Font& f = listed_font(n);
    EXPECT_EQ(f.first_char(), 32);
    EXPECT_EQ(f.last_char(), 34);
    EXPECT_EQ(f.top_distance(), 6);
    // font_id 7 and top distance 6 come from the TestFont defaults, since the spec leaves them
    // unset, and they read back correctly after conversion.
    EXPECT_EQ(f.word(font_field::font_id), 7);
    EXPECT_EQ(f.word(font_field::font_flags), 4);
    EXPECT_EQ(f.strike_rows(), 3);
    EXPECT_EQ(f.strike_row_bytes(), 40);
    EXPECT_EQ(f.offset(0), 0);
    EXPECT_EQ(f.offset(1), 5);
    EXPECT_EQ(f.offset(3), 300);
    // The offset table has last - first + 2 = 4 words, 8 bytes after the 88-byte header, so the
    // strike begins at byte 96 of the caller's buffer.
    EXPECT_EQ(f.strike, image.data() + 88 + 8);
    EXPECT_TRUE(std::equal(image.begin() + 96, image.end(), name_and_strike.begin() + 96));
    EXPECT_TRUE(std::equal(image.begin() + 68, image.begin() + 80, name_and_strike.begin() + 68));

    // Preparing the same image again leaves it as it is.
    const std::vector<uint8_t> converted = image;
    // The converted buffer is listed again as font 4 with not one byte changed, so its offsets are
    // not swapped a second time and offset(1) still reads 5.
    EXPECT_EQ(add_font(0, image.data(), image.size()), 4);
    EXPECT_EQ(image, converted);
    EXPECT_EQ(listed_font(4).offset(1), 5);
}

TEST_F(FontTest, OffsetTableLengthFollowsTheRange) {
    TestFont spec;
    spec.first = 32;
    spec.last = 126;
    spec.row_bytes = 95;
    std::vector<uint8_t> image = build_font(spec);
    // Range 32 to 126 needs 126 - 32 + 2 = 96 offset words, so the image is 88 + 192 + 8 rows x 95
    // bytes = 1040 bytes.
    EXPECT_EQ(image.size(), 88u + 96 * 2 + 8 * 95);
    const int16_t n = add_font(0, image.data(), image.size());
    ASSERT_EQ(n, 3);
    EXPECT_EQ(listed_font(n).strike - listed_font(n).offsets, 96 * 2);
}

struct Malformed {
    const char* name;
    std::vector<uint8_t> image;
};

// Each case breaks one rule that add_font checks. with() starts from the default TestFont, which
// spans codes 65 to 66, has offsets 0, 8 and 16 and a strike 2 bytes (16 bits) wide, so only the
// named field differs. The truncation cases cut the default image.
std::vector<Malformed> malformed_images() {
    auto with = [](auto change) {
        TestFont spec;
        change(spec);
        return build_font(spec);
    };
    std::vector<uint8_t> good = build_font(TestFont{});
    std::vector<Malformed> cases = {
        {"empty", {}},
        {"header of 87 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 87)},
        {"first above last", with([](TestFont& f) {
             f.first = 67;
             f.last = 66;
             f.offsets = {0, 8};
         })},
        {"offset table cut", std::vector<uint8_t>(good.begin(), good.begin() + 93)},
        {"strike cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"offsets decreasing", with([](TestFont& f) {
             f.offsets = {0, 8, 4};
         })},
        {"offset past the strike", with([](TestFont& f) {
             // 17 lies past the 16 bits of the default strike's width.
             f.offsets = {0, 8, 17};
         })},
        {"negative offset", with([](TestFont& f) {
             f.offsets = {-8, 0, 8};
         })},
        {"no strike rows", with([](TestFont& f) { f.rows = 0; })},
        {"negative strike rows", with([](TestFont& f) {
             f.rows = -2;
             f.strike.assign(4, 0);
         })},
        {"no strike row bytes", with([](TestFont& f) {
             f.row_bytes = 0;
             // Zero offsets keep the table consistent, so only the zero row width is wrong.
             f.offsets = {0, 0, 0};
         })},
        {"huge range", with([](TestFont& f) {
             // This range would need 32767 + 32768 + 2 = 65537 offset words, far more than the
             // image holds.
             f.first = -32768;
             f.last = 32767;
             f.offsets = {0, 8, 16};
         })},
        {"motorola strike cut", with([](TestFont& f) {
             f.motorola = true;
             f.rows = 9;
             // Nine rows of 2 bytes need 18 strike bytes, but only 16 are supplied.
             f.strike.assign(16, 0);
         })},
        {"motorola offsets decreasing", with([](TestFont& f) {
             f.motorola = true;
             f.offsets = {0, 9, 8};
         })},
    };
    return cases;
}

TEST_F(FontTest, MalformedImagesAreRefusedAndLeftAlone) {
    for (Malformed& c : malformed_images()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = c.image;
        // An empty vector is passed as nullptr with size 0. Each refused image must come back
        // unchanged byte for byte, so the Motorola cases also show that a refused image is not
        // left half-converted.
        EXPECT_EQ(add_font(0, c.image.empty() ? nullptr : c.image.data(), c.image.size()), -1);
        EXPECT_EQ(font_list_count(), 3);
        EXPECT_EQ(c.image, before);
    }
}

TEST_F(FontTest, MalformedFilesAreRefusedCleanly) {
    std::vector<Malformed> cases = malformed_images();
    // Both added cases are one byte over the 32767 bytes that LoadedFontFileIsListedAndOwned shows
    // load_font_file accepts; the second case is refused on size alone.
    cases.push_back({"32768 bytes", std::vector<uint8_t>(32768, 0)});
    std::vector<uint8_t> big = build_font(TestFont{});
    big.resize(32768);
    cases.push_back({"well-formed but 32768 bytes", big});
    const int descriptors = open_descriptors();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string path = scratch_file("bad" + std::to_string(i) + ".fnt", cases[i].image);
        EXPECT_EQ(load_font_file(0, path.c_str()), -1);
        EXPECT_EQ(font_list_count(), 3);
        // Comparing the descriptor count after every refusal shows that each failing path closes
        // the file it opened.
        EXPECT_EQ(open_descriptors(), descriptors);
    }
    EXPECT_EQ(load_font_file(0, (::testing::TempDir() + "font_test_missing.fnt").c_str()), -1);
    // Opening a directory as a font file must also fail without leaking a descriptor.
    EXPECT_EQ(load_font_file(0, ::testing::TempDir().c_str()), -1);   // a directory
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(font_list_count(), 3);
}

// The one reader of GEM font files that Load Font, caption-stamp and
// caption-font's pictures share: what it returns the list takes, and what it
// refuses it names with the reason.
TEST_F(FontTest, FontFileReaderGivesImagesTheListTakesOrSaysWhyNot) {
    auto with = [](auto change) {
        TestFont spec;
        change(spec);
        return build_font(spec);
    };
    const std::vector<uint8_t> good = build_font(TestFont{});
    std::vector<uint8_t> largest = good;
    // largest is exactly LARGEST_FONT_FILE bytes and must be read; one_more exceeds the limit by a
    // single byte.
    largest.resize(LARGEST_FONT_FILE);
    std::vector<uint8_t> one_more = largest;
    one_more.push_back(0);
    TestFont short_header;
    short_header.short_header = true;
    short_header.ascent = 5;
    const std::string outside = "not a GEM font: its glyphs lie outside its strike";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string why;   // empty: read
    } cases[] = {
        {"good", good, ""},
        {"84-byte header", build_font(short_header), ""},
        {"largest", largest, ""},
        {"one byte more", one_more, "32764 bytes, more than a font file may have (32763)"},
        {"empty", {}, "not a GEM font: it is shorter than its header"},
        {"header cut",
         {good.begin(), good.begin() + 60},
         "not a GEM font: it is shorter than its header"},
        {"offset table cut",
         {good.begin(), good.begin() + 93},
         "not a GEM font: its offset table runs past its end"},
        {"strike cut",
         {good.begin(), good.end() - 1},
         "not a GEM font: its strike runs past its end"},
        {"offset past the strike", with([](TestFont& f) {
             f.offsets = {0, 8, 17};
         }),
         outside},
        {"offsets decreasing", with([](TestFont& f) {
             f.offsets = {0, 8, 4};
         }),
         outside},
        {"negative offset", with([](TestFont& f) {
             f.offsets = {-8, 0, 8};
         }),
         outside},
        {"first above last", with([](TestFont& f) {
             f.first = 67;
             f.last = 66;
             f.offsets = {0, 8};
         }),
         "not a GEM font: its first character comes after its last"},
        {"no strike rows", with([](TestFont& f) { f.rows = 0; }),
         "not a GEM font: its strike is empty"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = scratch_file("reader" + std::to_string(i) + ".fnt", c.bytes);
        Result<std::vector<uint8_t>> read = read_font_image(path);
        // read_font_image reads from the file and font_image_of checks bytes already in memory.
        // Both must agree: the same image when the bytes are accepted, the same reason when they
        // are refused.
        const Result<std::vector<uint8_t>> in_memory = font_image_of(c.bytes, path);
        if (c.why.empty()) {
            ASSERT_TRUE(read) << read.problem().message();
            ASSERT_TRUE(in_memory);
            EXPECT_EQ(*read, *in_memory);
            const int16_t n = add_font(0, read->data(), read->size());
            ASSERT_EQ(n, 3);
            EXPECT_EQ(listed_font(n).first_char(), 65);
            EXPECT_EQ(listed_font(n).offset(2), 16);
            // Removing the font at once lets the next readable case get index 3 again.
            remove_font(0, n);
            continue;
        }
        ASSERT_FALSE(read);
        // Refusals caused by the bytes name the file and their reason, and leave the error code
        // empty, unlike the OS errors checked at the end.
        EXPECT_EQ(read.problem().message(),
                  std::string(CANNOT_LOAD_FONT_FILE) + " " + path + ": " + c.why);
        EXPECT_FALSE(read.problem().code);
        ASSERT_FALSE(in_memory);
        EXPECT_EQ(in_memory.problem().why, c.why);
    }
    // The 84-byte header's file gains the missing field, and its top distance
    // is its ascent.
    const Result<std::vector<uint8_t>> widened = font_image_of(build_font(short_header), "short");
    ASSERT_TRUE(widened);
    // Widening adds the 4 bytes between an 84- and an 88-byte header, so the result has the
    // default image's size.
    EXPECT_EQ(widened->size(), good.size());
    EXPECT_EQ(font_word(widened->data(), font_field::top_distance), 5);

    // What the file module refuses, as it refuses it.
    const Result<std::vector<uint8_t>> missing =
        read_font_image(::testing::TempDir() + "font_test_missing.fnt");
    ASSERT_FALSE(missing);
    // Refusals from the file module keep its own wording and the OS error code, here no such file;
    // a directory is refused as not a regular file.
    EXPECT_EQ(missing.problem().what, "cannot open");
    EXPECT_EQ(missing.problem().code, std::errc::no_such_file_or_directory);
    const Result<std::vector<uint8_t>> folder = read_font_image(::testing::TempDir());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.problem().why, NOT_A_REGULAR_FILE);
}

TEST_F(FontTest, LoadedFontFileIsListedAndOwned) {
    TestFont spec;
    // The file is Motorola order and padded to 32767 bytes. The loaded copy is heap-owned, its
    // size counts the padding, and it is converted, so first_char and offset(2) read as on a
    // host-order image.
    spec.motorola = true;
    spec.strike.assign(16, 0x81);
    std::vector<uint8_t> bytes = build_font(spec);
    bytes.resize(32767);   // the largest size accepted
    const std::string path = scratch_file("good.fnt", bytes);
    const int16_t n = load_font_file(0, path.c_str());
    ASSERT_EQ(n, 3);
    const Font& f = listed_font(n);
    EXPECT_TRUE(f.heap_owned);
    EXPECT_EQ(f.size, 32767u);
    EXPECT_EQ(f.first_char(), 65);
    EXPECT_EQ(f.offset(2), 16);
    EXPECT_EQ(f.strike[0], 0x81);
    // remove_font returns the count left afterwards, 3 here.
    EXPECT_EQ(remove_font(0, n), 3);   // frees the image (the sanitizer build checks)
}

TEST_F(FontTest, RemoveFontKeepsOrMovesTheCurrentFont) {
    struct Case {
        int current, removed, count_after, current_after;
    };
    const Case cases[] = {
        {5, 5, 5, 4},   // the current font removed: the one before it
        {3, 3, 5, 0},   // font 3 removed while current: font 0
        {5, 3, 5, 4},   // a font before the current one: same font, new index
        {4, 5, 5, 4},   // a font after the current one: untouched
        {1, 4, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "current " << c.current << " removed " << c.removed);
        clear_font_list();
        extra.clear();
        list_builtin_fonts();
        fill_list(6);
        select_font(0, static_cast<int16_t>(c.current));
        const uint8_t* current_image = selected_font().image;
        // Looked up before the removal. Both current_after indices used here lie below the removed
        // font, so they still name the same font afterwards.
        const uint8_t* expected_image =
            c.current == c.removed ? listed_font(static_cast<int16_t>(c.current_after)).image
                                   : current_image;
        EXPECT_EQ(remove_font(0, static_cast<int16_t>(c.removed)), c.count_after);
        EXPECT_EQ(font_list_count(), c.count_after);
        EXPECT_EQ(gfx->current_font_index, c.current_after);
        EXPECT_EQ(selected_font().image, expected_image);
    }
}

TEST_F(FontTest, ProtectedAndAbsentFontsAreNotRemoved) {
    fill_list(5);
    select_font(0, 4);
    // Negative indices, the built-ins 0 to 2 and indices at or past the count are all refused with
    // 0, and neither the list nor the current font changes.
    for (int n : {-1, 0, 1, 2, 5, 8}) {
        EXPECT_EQ(remove_font(0, static_cast<int16_t>(n)), 0) << n;
        EXPECT_EQ(font_list_count(), 5);
        EXPECT_EQ(gfx->current_font_index, 4);
    }
}

TEST_F(FontTest, ResetPutsTheBuiltinImagesBack) {
    const std::vector<uint8_t> pristine(builtin_font_image(1),
                                        builtin_font_image(1) + builtin_font_size(1));
    // Byte 700 lies in font 1's strike (602 to 4697), and the top distance lies in its header.
    // Both edits must be undone by clear_font_list, which also leaves no font selected.
    builtin_font_image(1)[700] ^= 0xFF;
    set_font_word(builtin_font_image(1), font_field::top_distance, 99);
    clear_font_list();
    EXPECT_EQ(font_list_count(), 0);
    EXPECT_EQ(selected_font().image, nullptr);
    EXPECT_TRUE(std::equal(pristine.begin(), pristine.end(), builtin_font_image(1)));
}

}   // namespace
