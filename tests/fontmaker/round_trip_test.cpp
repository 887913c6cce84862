// Fonts made by the font maker, loaded as the editor loads them and drawn
// by draw_text, against what the source font itself shows: FreeType's
// monochrome rendering, or the console font's bitmaps.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_fixture.h"
#include "fixtures.h"
#include "fontmaker/convert.h"
#include "gfx/text.h"

namespace {

constexpr int PEN_X = 20, BASELINE = 100;
constexpr int CHUNK = 16;   // characters drawn in one line
constexpr int PAPER = 0, INK = 1;

// What the screen should hold: ink positions over a paper background.
struct Canvas {
    std::vector<std::pair<int, int>> ink;
    int right = PEN_X;   // one past the last column the line covers
};

void expect_screen_is(const Canvas& canvas, const std::string& text) {
    std::vector<uint8_t> expected(static_cast<size_t>(640 * 480), PAPER);
    for (auto [x, y] : canvas.ink) {
        ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << x << "," << y;
        expected[static_cast<size_t>(y * 640 + x)] = INK;
    }
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixel(x, y) != expected[static_cast<size_t>(y * 640 + x)] && ++wrong <= 5)
                ADD_FAILURE() << "\"" << text << "\": pixel " << x << "," << y << " is " << pixel(x, y);
    EXPECT_EQ(wrong, 0) << "\"" << text << "\"";
}

void draw_line(int16_t font, const std::string& text) {
    fill_screen(PAPER);
    select_font(current_handle, font);
    set_fill_colour(current_handle, PAPER);
    set_text_colour(current_handle, INK);
    draw_text(current_handle, PEN_X, BASELINE, text.c_str());
}

std::vector<std::string> chunks(int first, int last) {
    std::vector<std::string> lines;
    for (int code = first; code <= last; code += CHUNK) {
        std::string line;
        for (int c = code; c <= std::min(last, code + CHUNK - 1); ++c) line += static_cast<char>(c);
        lines.push_back(line);
    }
    return lines;
}

// FreeType's own glyphs of a line: the pen moves by each glyph's slot, its
// advance or its ink's reach, whichever is more, with ink that starts left
// of the pen moved right so nothing is cut. The row just above FreeType's
// baseline, where letters stand, is the one draw_text's y names.
Canvas freetype_line(FT_Face face, const std::string& text) {
    Canvas canvas;
    int pen = PEN_X;
    for (char ch : text) {
        EXPECT_EQ(FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
        int shift = 0, reach = advance;
        if (width > 0 && rows > 0) {
            shift = std::max(0, -slot->bitmap_left);
            reach = std::max(advance, slot->bitmap_left + width) + shift;
        }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < width; ++c)
                if (bitmap.buffer[r * bitmap.pitch + (c >> 3)] & (0x80 >> (c & 7)))
                    canvas.ink.emplace_back(pen + shift + slot->bitmap_left + c,
                                            BASELINE + 1 - slot->bitmap_top + r);
        pen += reach;
    }
    canvas.right = pen;
    return canvas;
}

// The console fixture's glyphs: every glyph a cell wide, its feet row on y.
Canvas console_line(const fixtures::Psf& psf, const std::string& text) {
    Canvas canvas;
    int pen = PEN_X;
    for (char ch : text) {
        for (int y = 0; y < psf.height; ++y)
            for (int x = 0; x < psf.width; ++x)
                if (fixtures::pattern_ink(static_cast<unsigned char>(ch), x, y, psf.width, psf.feet))
                    canvas.ink.emplace_back(pen + x, BASELINE - psf.feet + y);
        pen += psf.width;
    }
    canvas.right = pen;
    return canvas;
}

void write_gzip(const std::string& path, const fixtures::Bytes& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
}

class RoundTripTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(chdir(tmp.c_str()), 0);
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
    }
    void TearDown() override {
        FT_Done_FreeType(library);
        EditorFixture::TearDown();
    }

    // Makes the font, writes it and loads it through the editor's Load Font;
    // the font list's own file loader takes it too.
    int16_t make_and_load(Editor& into, const ConvertOptions& options, const char* name) {
        const ConvertResult made = convert_font(options);
        EXPECT_EQ(made.error, "");
        fixtures::write(name, made.font);
        const int16_t n = font_number(add_font_file(into, name));
        EXPECT_GE(n, 3) << name;
        const int16_t again = load_font_file(current_handle, name);
        EXPECT_GE(again, 3) << name;
        if (again >= 0) remove_font(current_handle, again);
        return n;
    }

    FT_Library library = nullptr;
};

TEST_F(RoundTripTest, FreeTypeFacesDrawAsFreeTypeDrawsThem) {
    const std::string bdf = tmp + "/fixture.bdf";
    fixtures::write(bdf, fixtures::bdf_text());
    struct Case {
        std::string path;
        int size;
        bool outline;
    };
    std::vector<Case> cases = {{bdf, 12, false}};
    if (std::filesystem::exists(fixtures::DEJAVU_SANS)) {
        cases.push_back({fixtures::DEJAVU_SANS, 16, true});
        cases.push_back({fixtures::DEJAVU_SANS, 11, true});
    }
    // A gzip'd PCF from xfonts-terminus, which the development script installs.
    const char* pcf = "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz";
    if (std::filesystem::exists(pcf)) cases.push_back({pcf, 16, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.size));
        ConvertOptions options;
        options.input = c.path;
        options.size = c.size;
        options.size_given = true;
        options.name = "round-trip";
        // A fresh editor for each font: it takes its font off the list when it goes.
        const auto fresh = std::make_unique<Editor>();
        const int16_t n = make_and_load(*fresh, options, "made.fnt");
        ASSERT_GE(n, 3);

        // FreeType opens the source itself, gzip'd PCF included.
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, c.path.c_str(), 0, &face), 0);
        if (c.outline) ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(c.size)), 0);
        else ASSERT_EQ(FT_Select_Size(face, 0), 0);
        for (const std::string& line : chunks(32, 126)) {
            draw_line(n, line);
            expect_screen_is(freetype_line(face, line), line);
        }
        FT_Done_Face(face);
        if (HasFailure()) return;
    }
}

TEST_F(RoundTripTest, BitmapFaceKeepsItsDesignedCell) {
    fixtures::write("fixture.bdf", fixtures::bdf_text());
    ConvertOptions options;
    options.input = "fixture.bdf";
    const int16_t n = make_and_load(editor, options, "cell.fnt");
    ASSERT_GE(n, 3);
    // FONT_ASCENT 10 and FONT_DESCENT 3: 13 rows, the baseline row 9.
    EXPECT_EQ(listed_font(n).strike_rows(), 13);
    EXPECT_EQ(listed_font(n).top_distance(), 9);
    EXPECT_EQ(editor.panels.sample_y[n], editor.panels.sample_y[n - 1] + 13);
}

TEST_F(RoundTripTest, ConsoleFontsDrawTheirBitmaps) {
    struct Case {
        const char* file;
        fixtures::Psf psf;
        bool gzip;
    };
    const Case cases[] = {
        {"plain1.psf", {1, 8, 16, 256, 11, false, 0}, false},
        {"table1.psf.gz", {1, 8, 14, 512, 9, true, 7}, true},
        {"wide2.psf", {2, 12, 20, 256, 14, true, 40}, false},
        {"wide2.psf.gz", {2, 10, 18, 300, 13, false, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.gzip) write_gzip(c.file, c.psf.bytes());
        else fixtures::write(c.file, c.psf.bytes());
        ConvertOptions options;
        options.input = c.file;
        options.name = "console";
        const auto fresh = std::make_unique<Editor>();
        const int16_t n = make_and_load(*fresh, options, "console.fnt");
        ASSERT_GE(n, 3);
        // The baseline lies under the feet of 'H'.
        EXPECT_EQ(listed_font(n).top_distance(), c.psf.feet);
        EXPECT_EQ(listed_font(n).strike_rows(), c.psf.height);
        for (const std::string& line : chunks(32, 126)) {
            draw_line(n, line);
            expect_screen_is(console_line(c.psf, line), line);
        }
        if (HasFailure()) return;
    }
}

}  // namespace
