// Spacing as the face means it: lines of made fonts as wide as FreeType's
// advances (plus only the ink no advance can hold), monospaced faces
// monospaced at every size, --spacing between every pair, and glyphs that
// come out blank reported.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "fontmaker/convert.h"
#include "fontmaker/preview.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "support/started.h"

namespace {

const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* PANGRAM = "Sphinx of black quartz, judge my vow";

class SpacingTest : public StartedTest {
protected:
    void SetUp() override {
        StartedTest::SetUp();
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
    }
    void TearDown() override {
        FT_Done_FreeType(library);
        clear_font_list();
        StartedTest::TearDown();
    }

    // Makes and lists a font; -1 when it cannot be made.
    int16_t made(ConvertOptions options) {
        options.name = "spacing";
        const Result<MadeFont> result = convert_font(options);
        EXPECT_TRUE(result) << result.problem().message();
        if (!result) return -1;
        Result<std::vector<uint8_t>> image = font_image_of(result->font, "spacing");
        EXPECT_TRUE(image);
        if (!image) return -1;
        images.push_back(std::move(image).value());
        return add_font(gfx->current_handle, images.back().data(), images.back().size());
    }

    // The width of one cell of a listed font.
    static int cell(int16_t n, int code) {
        const Font& font = listed_font(n);
        const int k = code - font.first_char();
        return font.offset(k + 1) - font.offset(k);
    }

    FT_Library library = nullptr;
    std::vector<std::vector<uint8_t>> images;
};

// A line is FreeType's advance sum at the hinting used, plus, for a glyph
// whose ink is wider than its advance (an italic f), the ink it would
// otherwise lose; upright and slanted lines stay within 2% where the face
// allows it.
TEST_F(SpacingTest, LinesAreAsWideAsTheAdvances) {
    if (!std::filesystem::exists(fixtures::DEJAVU_SANS))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct Line {
        const char* text;
        std::vector<int> sizes;
    };
    const Line lines[] = {{"AVAVA VVV", {12}}, {PANGRAM, {8, 13, 20}}};
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf",
                             "DejaVuSans-Oblique.ttf", "DejaVuSerif-Italic.ttf"}) {
        const std::string path = DEJAVU + name;
        if (!std::filesystem::exists(path)) continue;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        for (const Line& line : lines)
            for (int size : line.sizes) {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(size) + ": " + line.text);
                ConvertOptions options;
                options.input = path;
                options.size = size;
                options.size_given = true;
                const int16_t n = made(options);
                ASSERT_GE(n, 0);
                ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)), 0);
                const Hinting hinting = hinting_for_size(size, FT_IS_FIXED_WIDTH(face));
                int advances = 0, overhang = 0;
                for (const char* p = line.text; *p; ++p) {
                    ASSERT_EQ(FT_Load_Char(face, static_cast<unsigned char>(*p),
                                           freetype_load_flags(hinting)),
                              0);
                    ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
                    const FT_Bitmap& bitmap = face->glyph->bitmap;
                    int left = 1 << 20, right = -1;
                    for (int r = 0; r < static_cast<int>(bitmap.rows); ++r)
                        for (int c = 0; c < static_cast<int>(bitmap.width); ++c)
                            if (bitmap.buffer[r * bitmap.pitch + (c >> 3)] & (0x80 >> (c & 7))) {
                                left = std::min(left, c);
                                right = std::max(right, c);
                            }
                    const int advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
                    advances += advance;
                    overhang += std::max(0, right - left + 1 - advance);
                }
                const int width = text_line_width(listed_font(n), line.text);
                EXPECT_EQ(width, advances + overhang);
                EXPECT_TRUE(overhang * 50 > advances || (width - advances) * 50 <= advances);
                remove_font(gfx->current_handle, n);
            }
        FT_Done_Face(face);
    }
}

TEST_F(SpacingTest, MonospacedFacesStayMonospacedAtEverySize) {
    const std::string mono = DEJAVU + "DejaVuSansMono.ttf";
    if (!std::filesystem::exists(mono)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    for (int size = 8; size <= 48; ++size) {
        SCOPED_TRACE(size);
        ConvertOptions options;
        options.input = mono;
        options.size = size;
        options.size_given = true;
        // Latin-1 as far as the editor's size limit lets it: up to 43 pixels.
        options.last = size <= 43 ? 255 : 126;
        const int16_t n = made(options);
        ASSERT_GE(n, 0);
        int widths = 0, first = cell(n, ' ');
        for (int code = 32; code <= options.last; ++code)
            if (!is_control_code(code) && cell(n, code) != first) ++widths;
        EXPECT_EQ(widths, 0) << "cells of another width than the space's " << first;
        EXPECT_EQ(listed_font(n).word(font_field::font_flags) & 0x08, 0x08);
        remove_font(gfx->current_handle, n);
    }
}

// --spacing N makes every cell N wider (narrower, down to its ink), so one
// pixel parts every pair of letters that touched.
TEST_F(SpacingTest, SpacingPartsEveryPair) {
    const std::string serif = DEJAVU + "DejaVuSerif.ttf";
    if (!std::filesystem::exists(serif)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto touching_pairs = [&](int16_t n) {
        // A glyph's inked columns within its cell, from the strike.
        const Font& font = listed_font(n);
        auto ink_columns = [&](int code, int& left, int& right) {
            const int k = code - font.first_char(), start = font.offset(k),
                      end = font.offset(k + 1);
            left = end - start;
            right = -1;
            for (int y = 0; y < font.strike_rows(); ++y)
                for (int x = start; x < end; ++x)
                    if (font.strike[y * font.strike_row_bytes() + x / 8] & (0x80 >> (x % 8))) {
                        left = std::min(left, x - start);
                        right = std::max(right, x - start);
                    }
        };
        int touching = 0;
        for (int a = 'a'; a <= 'z'; ++a)
            for (int b = 'a'; b <= 'z'; ++b) {
                int a_left = 0, a_right = 0, b_left = 0, b_right = 0;
                ink_columns(a, a_left, a_right);
                ink_columns(b, b_left, b_right);
                if (cell(n, a) - 1 - a_right + b_left == 0) ++touching;
            }
        return touching;
    };
    ConvertOptions options;
    options.input = serif;
    options.size = 13;
    options.size_given = true;
    const int16_t plain = made(options);
    options.spacing = 1;
    const int16_t spaced = made(options);
    options.spacing = 3;
    const int16_t wide = made(options);
    options.spacing = -64;
    const int16_t tight = made(options);
    ASSERT_GE(tight, 0);
    EXPECT_GT(touching_pairs(plain), 0) << "the face's own spacing has letters that touch";
    EXPECT_EQ(touching_pairs(spaced), 0);
    for (int code = 33; code <= 126; ++code) {
        EXPECT_EQ(cell(wide, code), cell(plain, code) + 3) << code;
        EXPECT_LE(cell(tight, code), cell(plain, code)) << code;
    }
    // Down to touching: every letter keeps its ink whole.
    const std::string all = [] {
        std::string text;
        for (int c = 'a'; c <= 'z'; ++c) text += static_cast<char>(c);
        return text;
    }();
    EXPECT_LT(text_line_width(listed_font(tight), all.c_str()),
              text_line_width(listed_font(plain), all.c_str()));
}

// Ink decides a cell, not the bitmap box around it: a glyph drawn in a box
// wider than its ink and its advance keeps its advance.
TEST_F(SpacingTest, EmptyColumnsNeverWidenACell) {
    ScratchDirectory dir("spacing");
    const std::string bdf =
        "STARTFONT 2.1\nFONT -test-boxes-medium-r-normal--8-80-75-75-c-60-iso10646-1\nSIZE 8 75 "
        "75\n"
        "FONTBOUNDINGBOX 12 8 -3 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 6\nFONT_DESCENT 2\n"
        "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
        "CHARS 2\n"
        // 'A': advance 6 in a 12-pixel box from 3 left of the pen, ink in box columns 4 to 7.
        "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 12 8 -3 -2\nBITMAP\n"
        "0000\n0F00\n0900\n0F00\n0900\n0900\n0000\n0000\nENDCHAR\n"
        "STARTCHAR B\nENCODING 66\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 4 6 1 0\nBITMAP\n"
        "E0\nA0\nE0\nA0\nE0\n00\nENDCHAR\nENDFONT\n";
    fixtures::write(dir / "boxes.bdf", bdf);
    ConvertOptions options;
    options.input = dir / "boxes.bdf";
    options.first = 'A';
    options.last = 'B';
    const int16_t n = made(options);
    ASSERT_GE(n, 0);
    EXPECT_EQ(cell(n, 'A'), 6);
    EXPECT_EQ(cell(n, 'B'), 6);
}

// A glyph the face draws in ink that comes out without a pixel is named on
// standard error with its code, and the font is still made.
TEST_F(SpacingTest, BlankGlyphsAreReported) {
    const std::string light = DEJAVU + "DejaVuSans-ExtraLight.ttf";
    if (!std::filesystem::exists(light)) GTEST_SKIP() << "fonts-dejavu-extra is not installed";
    ConvertOptions options;
    options.input = light;
    options.size = 13;
    options.size_given = true;
    options.last = 255;
    const Result<MadeFont> result = convert_font(options);
    ASSERT_TRUE(result) << result.problem().message();
    EXPECT_FALSE(result->font.empty());
    ASSERT_FALSE(result->warnings.empty());
    EXPECT_EQ(result->warnings[0],
              "DejaVuSans-ExtraLight.ttf draws code 46 (.) blank at 13 pixels with --hinting font");
    // Glyphs that are blank by design (the space) are not reported.
    for (const std::string& warning : result->warnings)
        EXPECT_EQ(warning.find("code 32"), std::string::npos);
}

}   // namespace
