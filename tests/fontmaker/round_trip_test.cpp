// Fonts made by the font maker, loaded by the font list as the editor loads
// them and drawn by draw_text, against what the source font itself shows:
// FreeType's monochrome rendering at the hinting the font maker chose, or
// the console font's bitmaps. Every glyph must stand where the source puts
// it, moved only as far as keeps its ink inside its advance.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "fontmaker/convert.h"
#include "fontmaker/preview.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "support/started.h"

namespace {

constexpr int PEN_X = 20, BASELINE = 100;
constexpr int CHUNK = 16;   // characters drawn in one line
constexpr int PAPER = 0, INK = 1;
constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/";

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
                ADD_FAILURE() << "\"" << text << "\": pixel " << x << "," << y << " is "
                              << pixel(x, y);
    EXPECT_EQ(wrong, 0) << "\"" << text << "\"";
}

void draw_line(int16_t font, const std::string& text) {
    fill_screen(PAPER);
    select_font(gfx->current_handle, font);
    set_fill_colour(gfx->current_handle, PAPER);
    set_text_colour(gfx->current_handle, INK);
    draw_text(gfx->current_handle, PEN_X, BASELINE, text.c_str());
}

// Lines of CHUNK codes from first to last, control codes left out.
std::vector<std::string> chunks(int first, int last) {
    std::vector<std::string> lines(1);
    for (int code = first; code <= last; ++code) {
        if (is_control_code(code)) continue;
        if (lines.back().size() == CHUNK) lines.emplace_back();
        lines.back() += static_cast<char>(code);
    }
    return lines;
}

// FreeType's own glyphs of a line: every cell is the advance (or the ink's
// width where that is more), and the ink stands where FreeType puts it,
// moved only as far as keeps it inside the cell. The row just above
// FreeType's baseline, where letters stand, is the one draw_text's y names.
Canvas freetype_line(FT_Face face, Hinting hinting, const std::string& text) {
    Canvas canvas;
    int pen = PEN_X;
    for (char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
        EXPECT_NE(index, 0u) << static_cast<int>(static_cast<unsigned char>(ch));
        EXPECT_EQ(FT_Load_Glyph(face, index, freetype_load_flags(hinting)), 0);
        EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        std::vector<std::pair<int, int>> ink;
        int left = 1 << 20, right = -(1 << 20);
        for (int r = 0; r < static_cast<int>(bitmap.rows); ++r)
            for (int c = 0; c < static_cast<int>(bitmap.width); ++c)
                if (bitmap.buffer[r * bitmap.pitch + (c >> 3)] & (0x80 >> (c & 7))) {
                    const int x = slot->bitmap_left + c;
                    ink.emplace_back(x, BASELINE + 1 - slot->bitmap_top + r);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        int cell = advance, shift = 0;
        if (!ink.empty()) {
            const int width = right - left + 1;
            cell = std::max(advance, width);
            shift = std::clamp(left, 0, cell - width) - left;
        }
        for (auto [x, y] : ink) canvas.ink.emplace_back(pen + x + shift, y);
        pen += cell;
    }
    canvas.right = pen;
    return canvas;
}

// The pattern fixtures' glyphs: every glyph a cell wide, its feet row on y.
Canvas pattern_line(int width, int height, int feet, const std::string& text) {
    Canvas canvas;
    int pen = PEN_X;
    for (char ch : text) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (fixtures::pattern_ink(static_cast<unsigned char>(ch), x, y, width, feet))
                    canvas.ink.emplace_back(pen + x, BASELINE - feet + y);
        pen += width;
    }
    canvas.right = pen;
    return canvas;
}

void write_gzip(const std::string& path, const fixtures::Bytes& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
}

fixtures::Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return fixtures::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A TrueType collection of the fonts: their table directories one after the
// other, each pointing at its own copy of its tables.
fixtures::Bytes collection_of(const std::vector<std::string>& paths) {
    auto be32 = [](const fixtures::Bytes& b, size_t at) {
        return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
               static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
    };
    auto put32 = [](fixtures::Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    fixtures::Bytes out = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    out.resize(12 + 4 * paths.size(), 0);
    put32(out, 8, static_cast<uint32_t>(paths.size()));
    for (size_t f = 0; f < paths.size(); ++f) {
        const fixtures::Bytes font = slurp(paths[f]);
        const size_t tables = static_cast<size_t>(font[4] << 8 | font[5]);
        const size_t directory = out.size();
        put32(out, 12 + 4 * f, static_cast<uint32_t>(directory));
        out.insert(out.end(), font.begin(), font.begin() + static_cast<long>(12 + 16 * tables));
        for (size_t t = 0; t < tables; ++t) {
            const size_t record = 12 + 16 * t;
            const uint32_t offset = be32(font, record + 8), length = be32(font, record + 12);
            while (out.size() % 4) out.push_back(0);
            put32(out, directory + record + 8, static_cast<uint32_t>(out.size()));
            out.insert(out.end(), font.begin() + offset, font.begin() + offset + length);
        }
    }
    return out;
}

class RoundTripTest : public StartedTest {
protected:
    void SetUp() override {
        StartedTest::SetUp();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
    }
    void TearDown() override {
        FT_Done_FreeType(library);
        clear_font_list();
        StartedTest::TearDown();
    }

    // Makes the font, writes it and lists it as the editor's Load Font
    // does; the font list's own file loader takes it too.
    int16_t make_and_load(const ConvertOptions& options, const char* name) {
        const Result<MadeFont> made = convert_font(options);
        EXPECT_TRUE(made) << made.problem().message();
        if (!made) return -1;
        fixtures::write(name, made->font);
        Result<std::vector<uint8_t>> image = read_font_image(name);
        EXPECT_TRUE(image) << image.problem().message();
        if (!image) return -1;
        images.push_back(std::move(image).value());
        const int16_t n = add_font(gfx->current_handle, images.back().data(), images.back().size());
        EXPECT_GE(n, 3) << name;
        const int16_t again = load_font_file(gfx->current_handle, name);
        EXPECT_GE(again, 3) << name;
        if (again >= 0) remove_font(gfx->current_handle, again);
        return n;
    }

    ScratchDirectory dir{"round_trip"};
    FT_Library library = nullptr;
    std::vector<std::vector<uint8_t>> images;
};

TEST_F(RoundTripTest, FreeTypeFacesDrawAsFreeTypeDrawsThem) {
    const std::string bdf = dir / "fixture.bdf";
    fixtures::write(bdf, fixtures::bdf_text());
    struct Case {
        std::string path;
        int size;
        bool outline;
        int last = 126;
        Hinting hinting = Hinting::by_size;
    };
    std::vector<Case> cases = {{bdf, 12, false}};
    const std::string dejavu = DEJAVU;
    if (std::filesystem::exists(fixtures::DEJAVU_SANS)) {
        // Every size the hinting changes at, upright and slanted, in Latin-1.
        for (const char* face : {"DejaVuSans.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSansMono.ttf"})
            for (int size : {8, 9, 10, 13, 24}) cases.push_back({dejavu + face, size, true, 255});
        for (Hinting h : {Hinting::auto_hinter, Hinting::font, Hinting::light, Hinting::none})
            cases.push_back({dejavu + "DejaVuSerif.ttf", 13, true, 255, h});
    }
    // A gzip'd PCF from xfonts-terminus, which the development script installs.
    const char* pcf = "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz";
    if (std::filesystem::exists(pcf)) cases.push_back({pcf, 16, false, 255});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.size) + " hinting " +
                     hinting_name(c.hinting));
        ConvertOptions options;
        options.input = c.path;
        options.size = c.size;
        options.size_given = true;
        options.last = c.last;
        options.hinting = c.hinting;
        options.name = "round-trip";
        const int16_t n = make_and_load(options, "made.fnt");
        ASSERT_GE(n, 3);

        // FreeType opens the source itself, gzip'd PCF included.
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, c.path.c_str(), 0, &face), 0);
        if (c.outline)
            ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(c.size)), 0);
        else
            ASSERT_EQ(FT_Select_Size(face, 0), 0);
        const Hinting hinting = !c.outline ? Hinting::font
                                : c.hinting == Hinting::by_size
                                    ? hinting_for_size(c.size, FT_IS_FIXED_WIDTH(face))
                                    : c.hinting;
        for (const std::string& line : chunks(32, c.last)) {
            draw_line(n, line);
            expect_screen_is(freetype_line(face, hinting, line), line);
        }
        FT_Done_Face(face);
        if (HasFailure()) return;
        remove_font(gfx->current_handle, n);
    }
}

TEST_F(RoundTripTest, BitmapFaceKeepsItsDesignedCell) {
    fixtures::write("fixture.bdf", fixtures::bdf_text());
    ConvertOptions options;
    options.input = "fixture.bdf";
    const int16_t n = make_and_load(options, "cell.fnt");
    ASSERT_GE(n, 3);
    // FONT_ASCENT 10 and FONT_DESCENT 3: 13 rows, the baseline row 9.
    EXPECT_EQ(listed_font(n).strike_rows(), 13);
    EXPECT_EQ(listed_font(n).top_distance(), 9);
}

TEST_F(RoundTripTest, ConsoleFontsDrawTheirBitmaps) {
    struct Case {
        const char* file;
        fixtures::Psf psf;
        bool gzip;
        int last;
    };
    const Case cases[] = {
        {"plain1.psf", {1, 8, 16, 256, 11, false, 0}, false, 126},
        {"table1.psf.gz", {1, 8, 14, 512, 9, true, 7}, true, 255},
        {"wide2.psf", {2, 12, 20, 256, 14, true, 40}, false, 255},
        {"wide2.psf.gz", {2, 10, 18, 300, 13, false, 0}, true, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.gzip)
            write_gzip(c.file, c.psf.bytes());
        else
            fixtures::write(c.file, c.psf.bytes());
        ConvertOptions options;
        options.input = c.file;
        options.last = c.last;
        options.name = "console";
        const int16_t n = make_and_load(options, "console.fnt");
        ASSERT_GE(n, 3);
        // The baseline lies under the feet of 'H'.
        EXPECT_EQ(listed_font(n).top_distance(), c.psf.feet);
        EXPECT_EQ(listed_font(n).strike_rows(), c.psf.height);
        for (const std::string& line : chunks(32, c.last)) {
            draw_line(n, line);
            expect_screen_is(pattern_line(c.psf.width, c.psf.height, c.psf.feet, line), line);
        }
        if (HasFailure()) return;
        remove_font(gfx->current_handle, n);
    }
}

// Every face of a file that holds several is reached by --face, and without
// it --size picks the face whose strike is nearest.
TEST_F(RoundTripTest, EveryFaceOfAFileIsReached) {
    const std::vector<fixtures::FntFace> faces = {
        {8, 13, 9, "Small"}, {8, 16, 12, "Mid"}, {10, 20, 15, "Big"}};
    fixtures::write("three.fon", fixtures::fon_bytes(faces));
    for (int index = 0; index < 3; ++index) {
        for (bool by_size : {false, true}) {
            SCOPED_TRACE("face " + std::to_string(index) +
                         (by_size ? " by its size" : " by --face"));
            const fixtures::FntFace& face = faces[static_cast<size_t>(index)];
            ConvertOptions options;
            options.input = "three.fon";
            options.last = 255;
            if (by_size) {
                options.size = face.height + 1;
                options.size_given = true;
            } else {
                options.face = index;
            }
            const int16_t n = make_and_load(options, "face.fnt");
            ASSERT_GE(n, 3);
            EXPECT_EQ(listed_font(n).strike_rows(), face.height);
            for (const std::string& line : chunks(32, 255)) {
                draw_line(n, line);
                expect_screen_is(pattern_line(face.width, face.height, face.feet, line), line);
            }
            if (HasFailure()) return;
            remove_font(gfx->current_handle, n);
        }
    }

    const std::string serif = std::string(DEJAVU) + "DejaVuSerif.ttf";
    if (!std::filesystem::exists(fixtures::DEJAVU_SANS) || !std::filesystem::exists(serif)) return;
    fixtures::write("two.ttc", collection_of({fixtures::DEJAVU_SANS, serif}));
    const char* sources[] = {fixtures::DEJAVU_SANS, serif.c_str()};
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE("collection face " + std::to_string(index));
        ConvertOptions options;
        options.input = "two.ttc";
        options.face = index;
        options.size = 13;
        options.size_given = true;
        const int16_t n = make_and_load(options, "face.fnt");
        ASSERT_GE(n, 3);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, sources[index], 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 13), 0);
        for (const std::string& line : chunks(32, 126)) {
            draw_line(n, line);
            expect_screen_is(freetype_line(face, hinting_for_size(13), line), line);
        }
        FT_Done_Face(face);
        if (HasFailure()) return;
        remove_font(gfx->current_handle, n);
    }
}

}   // namespace
