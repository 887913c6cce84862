#include "app/panels.h"

#include <allegro.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "gfx/text.h"
#include "editor_fixture.h"
#include "support/fake_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Codes 32 to 126, 6 pixels wide but for A (5), B (9) and C (12).
std::vector<int16_t> printable_widths() {
    std::vector<int16_t> widths(95, 6);
    widths['A' - 32] = 5;
    widths['B' - 32] = 9;
    widths['C' - 32] = 12;
    return widths;
}

// A GEM font file: codes first..last, glyph k of widths[k] columns, the
// strike solid ink so that every glyph shows.
struct FontFile {
    bool short_header = false;   // 84-byte header with top_distance 0
    bool motorola = false;
    int16_t first = 32;
    std::vector<int16_t> widths = printable_widths();
    int16_t rows = 20;
    int16_t top = 15;            // top_distance; the ascent is top - 1

    Bytes bytes() const {
        int16_t last = static_cast<int16_t>(first + widths.size() - 1);
        int total = 0;
        for (int16_t w : widths) total += w;
        int16_t row_bytes = static_cast<int16_t>((total + 15) / 16 * 2);

        Bytes out;
        auto word = [&](int v) {
            uint8_t lo = static_cast<uint8_t>(v), hi = static_cast<uint8_t>(v >> 8);
            out.push_back(motorola ? hi : lo);
            out.push_back(motorola ? lo : hi);
        };
        auto longword = [&](int v) {
            word(motorola ? v >> 16 : v & 0xFFFF);
            word(motorola ? v & 0xFFFF : v >> 16);
        };
        word(7);
        word(12);
        const char name[32] = "test font";
        out.insert(out.end(), name, name + 32);
        word(first);
        word(last);
        word(short_header ? 0 : top);
        word(top - 1);                    // ascent
        for (int v : {6, 2, 3, 12, 12, 0, 0, 1, 1, 0x5555, 0x5555}) word(v);
        word(motorola ? 4 : 0);           // flags
        int header = short_header ? 84 : 88;
        int table = header;
        int strike = table + 2 * (static_cast<int>(widths.size()) + 1);
        longword(table);
        longword(table);
        longword(strike);
        word(row_bytes);
        word(rows);
        if (!short_header) longword(0);   // next_font
        int x = 0;
        for (int16_t w : widths) {
            word(x);
            x += w;
        }
        word(x);
        for (int r = 0; r < rows; ++r)
            for (int b = 0; b < row_bytes; ++b) {
                int bits = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (b * 8 + bit < x) bits |= 0x80 >> bit;
                out.push_back(static_cast<uint8_t>(bits));
            }
        return out;
    }
};

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PanelsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(chdir(tmp.c_str()), 0);
    }

    int16_t load(const FontFile& font, const char* name = "f.fnt") {
        write_file(name, font.bytes());
        return add_font_file(name);
    }
};

TEST_F(PanelsTest, TextWidthOfTheBuiltInFonts) {
    const std::pair<int16_t, int16_t> cases[] = {{0, 104}, {1, 104}, {2, 78}};
    for (auto [font, width] : cases) {
        current_font = font;
        EXPECT_EQ(text_width("Selected Font"), width) << "font " << font;
    }
    EXPECT_EQ(text_width(""), 0);
}

TEST_F(PanelsTest, TextWidthOfALoadedFontCountsOnlyItsCharacters) {
    ASSERT_EQ(load(FontFile{}), 3);
    current_font = 3;
    EXPECT_EQ(text_width("ABC"), 26);
    EXPECT_EQ(text_width("CAB x"), 38);
    // 0x1F lies below the font, 0x7F above, 0xC1 is negative as a signed byte.
    EXPECT_EQ(text_width("\x1F" "A"), 5);
    EXPECT_EQ(text_width("A\x7F"), 5);
    EXPECT_EQ(text_width("\xC1" "B"), 9);
}

TEST_F(PanelsTest, LoadedFontsStackTheirSamplesAndShowThem) {
    FontFile font;   // 20 rows
    ASSERT_EQ(load(font), 3);
    EXPECT_EQ(font_count, 4);
    EXPECT_EQ(sample_y[3], 60);
    EXPECT_NE(loaded_fonts[0], nullptr);
    EXPECT_EQ(font_list_count(), 4);
    // The sample is drawn in colour 1 with its baseline at 60 (cells from 45).
    EXPECT_GT(count_colour(320, 45, 639, 64, 1), 0);
    EXPECT_EQ(count_colour(320, 41, 639, 44, 1), 0);

    font.rows = 10;
    ASSERT_EQ(load(font), 4);
    EXPECT_EQ(sample_y[4], 70);
}

TEST_F(PanelsTest, SampleFontsLoad) {
    // The sample files live in examples/ at the top of the source tree.
    const std::string examples = std::filesystem::path(__FILE__).parent_path() / "../../examples/";
    ASSERT_EQ(add_font_file((examples + "big16.fnt").c_str()), 3);
    ASSERT_EQ(add_font_file((examples + "mid12.fnt").c_str()), 4);
    EXPECT_EQ(sample_y[3], 56);
    EXPECT_EQ(sample_y[4], 68);
    current_font = 3;
    EXPECT_EQ(text_width("Selected Font"), 13 * 16);
    current_font = 4;
    EXPECT_EQ(text_width("Selected Font"), 13 * 12);
    EXPECT_EQ(listed_font(4).top_distance(), 8);
}

TEST_F(PanelsTest, FontPanelZones) {
    ASSERT_EQ(load(FontFile{}), 3);
    const std::pair<int16_t, int16_t> cases[] = {
        {0, 0}, {12, 0}, {13, 1}, {32, 1}, {33, 2}, {40, 2},
        {41, 3}, {60, 3}, {61, 4}, {348, 4}, {-5, 0},
    };
    for (auto [y, font] : cases) EXPECT_EQ(font_at(y), font) << "y " << y;
}

TEST_F(PanelsTest, ShortHeaderFontGetsItsTopFromTheAscent) {
    FontFile font;
    font.short_header = true;
    ASSERT_EQ(load(font), 3);
    const Font& loaded = listed_font(3);
    EXPECT_EQ(loaded.top_distance(), 14);
    EXPECT_EQ(loaded.word(font_field::bottom_distance), 20 - 14 - 1);
    EXPECT_EQ(loaded.offsets, loaded_fonts[0] + 88);
    EXPECT_EQ(loaded.offset(0), 0);
    EXPECT_EQ(loaded.offset(1), 6);
    current_font = 3;
    EXPECT_EQ(text_width("ABC"), 26);
}

TEST_F(PanelsTest, MotorolaOrderFontIsConverted) {
    FontFile font;
    font.motorola = true;
    ASSERT_EQ(load(font), 3);
    const Font& loaded = listed_font(3);
    EXPECT_EQ(loaded.first_char(), 32);
    EXPECT_EQ(loaded.last_char(), 126);
    EXPECT_EQ(loaded.top_distance(), 15);
    EXPECT_EQ(loaded.offset('C' - 32), 6 * 33 + 14);
    EXPECT_EQ(sample_y[3], 60);
}

TEST_F(PanelsTest, BadFontFilesChangeNothing) {
    Bytes good = FontFile{}.bytes();
    Bytes cut_table(good.begin(), good.begin() + 90);
    Bytes cut_header(good.begin(), good.begin() + 60);
    FontFile wide;
    wide.widths = std::vector<int16_t>(40, 800);   // about 4000 bytes a row: too large
    const std::pair<const char*, Bytes> cases[] = {
        {"header cut short", cut_header},
        {"offset table cut short", cut_table},
        {"larger than 32763 bytes", wide.bytes()},
        {"empty", {}},
    };
    const Corners panel{320, 0, 639, 348};
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        fill_screen(0);
        write_file("bad.fnt", bytes);
        EXPECT_EQ(add_font_file("bad.fnt"), -1);
        EXPECT_EQ(font_count, 3);
        EXPECT_EQ(font_list_count(), 3);
        EXPECT_EQ(sample_y[3], 0);
        EXPECT_EQ(loaded_fonts[0], nullptr);
        EXPECT_EQ(count_colour(panel.x1, panel.y1, panel.x2, panel.y2, 0), 320 * 349);
    }
    EXPECT_EQ(add_font_file("missing.fnt"), -1);
    EXPECT_EQ(font_count, 3);
}

TEST_F(PanelsTest, DamagedFontFilesNeverReachOutsideTheImage) {
    // One or two damaged bytes in the header words and offsets: whatever is
    // accepted is measured and drawn within its image (the sanitizer build
    // watches).
    const Bytes good = FontFile{}.bytes();
    std::srand(11);
    std::string every_code;
    for (int c = 1; c < 256; ++c) every_code.push_back(static_cast<char>(c));
    for (int trial = 0; trial < 300; ++trial) {
        Bytes bytes = good;
        for (int k = 0; k < 1 + trial % 2; ++k) {
            size_t at = 36 + static_cast<size_t>(std::rand()) % (88 + 2 * 96 - 36);
            bytes[at] = static_cast<uint8_t>(std::rand());
        }
        write_file("damaged.fnt", bytes);
        int16_t n = add_font_file("damaged.fnt");
        if (n < 0) continue;
        current_font = n;
        text_width(every_code.c_str());
        choose_font(n);
        reset_fonts();
        reset_panels();
        for (int b = 0; b < 3; ++b)
            add_font(current_handle, builtin_font_image(b), builtin_font_size(b));
    }
}

TEST_F(PanelsTest, NoMoreThanEightFonts) {
    for (int16_t n = 3; n < 8; ++n) ASSERT_EQ(load(FontFile{}), n);
    EXPECT_EQ(load(FontFile{}), -1);
    EXPECT_EQ(font_count, 8);
    // The button opens no selector then.
    long polls = fake_device::poll_count();
    load_font();
    EXPECT_EQ(fake_device::poll_count(), polls);
}

TEST_F(PanelsTest, LoadFontAsksForAFileStartingWhereTheProgramStarted) {
    write_file("picked.fnt", FontFile{}.bytes());
    std::strcpy(start_dir, tmp.c_str());
    ASSERT_EQ(chdir("/"), 0);
    // Esc empties the name field; Enter takes the typed name, a second Enter
    // the file (the selector reads the buttons once after each).
    std::vector<fake_device::Step> steps{fake_device::key(KEY_ESC, 27)};
    for (char c : std::string("picked.fnt")) steps.push_back(fake_device::type_char(c));
    for (int i = 0; i < 2; ++i) {
        steps.push_back(fake_device::key(KEY_ENTER, 13));
        steps.push_back(fake_device::nothing());
    }
    fake_device::run_script(steps);
    load_font();
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_EQ(font_count, 4);
    EXPECT_EQ(std::string(font_name), "picked.fnt");
    EXPECT_EQ(std::string(font_dir), tmp + "/");
    EXPECT_GT(count_colour(320, 45, 639, 64, 1), 0);
}

TEST_F(PanelsTest, ChoosingAFontMovesTheCaptionLine) {
    first_colour = 40;
    choose_font(1);
    EXPECT_EQ(current_font, 1);
    EXPECT_EQ(current_font_index, 1);
    EXPECT_EQ(caption_height, 16);
    EXPECT_EQ(caption_box.y1, 455);
    EXPECT_EQ(caption_box.y2, 470);
    // "Selected Font" at (320, 468) in the run's first colour.
    EXPECT_GT(count_colour(320, 455, 423, 470, 40), 0);
    EXPECT_EQ(count_colour(424, 455, 639, 470, 40), 0);

    choose_font(2);
    EXPECT_EQ(caption_height, 6);
    EXPECT_EQ(caption_box.y1, 464);
    EXPECT_EQ(caption_box.y2, 469);
    // The old label is gone, the new one is 78 pixels wide.
    EXPECT_EQ(count_colour(320, 455, 639, 463, 40), 0);
    EXPECT_GT(count_colour(320, 464, 397, 469, 40), 0);
    EXPECT_EQ(count_colour(398, 455, 639, 470, 40), 0);

    ASSERT_EQ(load(FontFile{}), 3);
    choose_font(3);
    EXPECT_EQ(caption_height, 20);
    EXPECT_EQ(caption_box.y1, 453);
    EXPECT_EQ(caption_box.y2, 472);
}

TEST_F(PanelsTest, ChoosingAFontRedrawsTheCaption) {
    std::strcpy(caption, "Hello");
    caption_width = text_width(caption);
    draw_caption();
    choose_font(2);
    EXPECT_EQ(caption_width, 30);
    // The 8x16 caption is gone; the 6x6 one stands on rows 464 to 469.
    EXPECT_EQ(count_colour(0, 440, 319, 463, 16), 0);
    EXPECT_GT(count_colour(0, 464, 29, 469, 16), 0);
    EXPECT_EQ(count_colour(30, 440, 319, 479, 16), 0);
}

TEST_F(PanelsTest, SwatchesFillTheirCellAndLeaveTheFillColourAtZero) {
    draw_swatch(16);
    draw_swatch(255);
    EXPECT_EQ(count_colour(0, 224, 19, 235, 16), 240);
    EXPECT_EQ(count_colour(300, 392, 319, 403, 255), 240);
    EXPECT_EQ(pixel(20, 224), 0);
    EXPECT_EQ(pixel(0, 236), 0);
    EXPECT_EQ(fill_colour, 0);
}

// The palette panel after a picture load: every swatch, "B" at (6, 232),
// caption font 1.
class PalettePanelTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        for (int16_t c = 16; c <= 255; ++c) draw_swatch(c);
        select_font(current_handle, 0);
        set_text_colour(current_handle, 1);
        draw_text(current_handle, 6, 232, "B");
    }

    static std::vector<int> swatch(int16_t c) {
        std::vector<int> pixels;
        int x = c % 16 * 20, y = 212 + c / 16 * 12;
        for (int dy = 0; dy < 12; ++dy)
            for (int dx = 0; dx < 20; ++dx) pixels.push_back(pixel(x + dx, y + dy));
        return pixels;
    }
    // Paints swatch c with the given mark in the given colour and reads it back.
    static std::vector<int> painted(int16_t c, const char* mark = nullptr, int ink = 1) {
        draw_swatch(c);
        if (mark) {
            select_font(current_handle, 0);
            set_text_colour(current_handle, ink);
            draw_text(current_handle, c % 16 * 20 + 4, c / 16 * 12 + 221, mark);
        }
        return swatch(c);
    }
    // Checks swatch c against the expected mark (compared first, then painted over).
    static void expect_swatch(int16_t c, const char* mark = nullptr, int ink = 1) {
        std::vector<int> seen = swatch(c);
        EXPECT_EQ(seen, painted(c, mark, ink)) << "swatch " << c << " mark " << (mark ? mark : "none");
    }
};

TEST_F(PalettePanelTest, LeftAboveTheRunMakesASingleColour) {
    pick_colour(100, false);           // run 16..100
    ASSERT_EQ(last_colour, 100);
    pick_colour(120, true);
    EXPECT_EQ(first_colour, 120);
    EXPECT_EQ(last_colour, 120);
    expect_swatch(120, "B");
    expect_swatch(100);
    expect_swatch(16);
}

TEST_F(PalettePanelTest, LeftInsideTheRunShrinksItFromBelow) {
    pick_colour(100, false);
    pick_colour(50, true);
    EXPECT_EQ(first_colour, 50);
    EXPECT_EQ(last_colour, 100);
    expect_swatch(50, "B");
    expect_swatch(100, "E");
    expect_swatch(16);
}

TEST_F(PalettePanelTest, LeftOnASingleColourRunMovesIt) {
    pick_colour(50, true);
    EXPECT_EQ(first_colour, 50);
    EXPECT_EQ(last_colour, 50);
    // The load's "B" at (6, 232) went with the repaint of swatch 16.
    expect_swatch(16);
    pick_colour(30, true);   // below the run, which stays one colour
    EXPECT_EQ(first_colour, 30);
    EXPECT_EQ(last_colour, 30);
    expect_swatch(30, "B");
    expect_swatch(50);
}

TEST_F(PalettePanelTest, RightBelowTheFirstColourMarksItInColour255) {
    pick_colour(50, true);
    pick_colour(90, false);
    pick_colour(20, false);
    EXPECT_EQ(first_colour, 50);
    EXPECT_EQ(last_colour, 50);
    expect_swatch(20, "E", 255);
    expect_swatch(50, "B");
    expect_swatch(90);
}

TEST_F(PalettePanelTest, RightOnTheFirstColourCoversTheB) {
    pick_colour(50, true);
    pick_colour(90, false);
    pick_colour(50, false);
    EXPECT_EQ(first_colour, 50);
    EXPECT_EQ(last_colour, 50);
    expect_swatch(50, "E", 255);
    expect_swatch(90);
}

TEST_F(PalettePanelTest, EveryClickRedrawsTheLabelAndCaption) {
    std::strcpy(caption, "Hi");
    caption_width = text_width(caption);
    pick_colour(60, true);
    pick_colour(60, true);   // nothing to change, the label is still redrawn
    EXPECT_GT(count_colour(320, 455, 423, 470, 60), 0);
    EXPECT_GT(count_colour(0, 455, 15, 470, 60), 0);
    EXPECT_EQ(current_font_index, 1);
    EXPECT_EQ(text_colour, 60);
}

}  // namespace
