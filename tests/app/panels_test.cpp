#include "app/panels.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "gfx/text.h"
#include "editor_fixture.h"
#include "support/fake_device.h"
#include "tree/tree.h"
#include "support/files.h"
#include "support/font_images.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Codes 32 to 126 in solid ink, 6 pixels wide but for A (5), B (9) and C
// (12), over cells of the given rows with the baseline 15 rows down.
TestFont printable_font(int rows = 20) {
    std::vector<int> widths(95, 6);
    widths['A' - 32] = 5;
    widths['B' - 32] = 9;
    widths['C' - 32] = 12;
    return solid_font(widths, rows, 15);
}

class PanelsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(chdir(tmp.c_str()), 0);
    }

    int16_t load(const TestFont& font = printable_font(), const char* name = "f.fnt") {
        write_file(name, build_font(font));
        return font_number(add_font_file(editor, name));
    }
};

TEST_F(PanelsTest, TextWidthOfTheBuiltInFonts) {
    const std::pair<int16_t, int16_t> cases[] = {{0, 104}, {1, 104}, {2, 78}};
    for (auto [font, width] : cases) {
        editor.panels.current_font = font;
        EXPECT_EQ(text_width(editor.panels, "Selected Font"), width) << "font " << font;
    }
    EXPECT_EQ(text_width(editor.panels, ""), 0);
}

TEST_F(PanelsTest, TextWidthOfALoadedFontCountsOnlyItsCharacters) {
    ASSERT_EQ(load(), 3);
    editor.panels.current_font = 3;
    EXPECT_EQ(text_width(editor.panels, "ABC"), 26);
    EXPECT_EQ(text_width(editor.panels, "CAB x"), 38);
    // 0x1F lies below the font, 0x7F and 0xC1 above.
    EXPECT_EQ(text_width(editor.panels,
                         "\x1F"
                         "A"),
              5);
    EXPECT_EQ(text_width(editor.panels, "A\x7F"), 5);
    EXPECT_EQ(text_width(editor.panels,
                         "\xC1"
                         "B"),
              9);
}

TEST_F(PanelsTest, LoadedFontsStackTheirSamplesAndShowThem) {
    ASSERT_EQ(load(printable_font(20)), 3);
    EXPECT_EQ(editor.panels.font_count, 4);
    // Its cells begin on row 42, under the 6x6 sample's last row (41).
    EXPECT_EQ(editor.panels.sample_y[3], 57);
    EXPECT_NE(editor.panels.loaded_fonts[0], nullptr);
    EXPECT_EQ(font_list_count(), 4);
    // The sample is drawn in colour 1 on rows 42 to 61.
    EXPECT_GT(count_colour(320, 42, 639, 61, 1), 0);
    EXPECT_EQ(count_colour(320, 62, 639, 80, 1), 0);

    // Cells from 15 rows above the baseline to 6 above it: they begin on 62.
    ASSERT_EQ(load(printable_font(10)), 4);
    EXPECT_EQ(editor.panels.sample_y[4], 77);
}

TEST_F(PanelsTest, SampleFontsLoad) {
    // The sample files live in examples/ at the top of the source tree.
    const std::string examples = CAPTION_SOURCE_DIR "/examples/";
    ASSERT_EQ(font_number(add_font_file(editor, (examples + "big16.fnt").c_str())), 3);
    ASSERT_EQ(font_number(add_font_file(editor, (examples + "mid12.fnt").c_str())), 4);
    EXPECT_EQ(editor.panels.sample_y[3], 54);
    EXPECT_EQ(editor.panels.sample_y[4], 66);
    editor.panels.current_font = 3;
    EXPECT_EQ(text_width(editor.panels, "Selected Font"), 13 * 16);
    editor.panels.current_font = 4;
    EXPECT_EQ(text_width(editor.panels, "Selected Font"), 13 * 12);
    EXPECT_EQ(listed_font(4).top_distance(), 8);
}

// Every row of every sample stays on the screen when the next is drawn,
// however the descents of neighbours differ: solid fonts show every row
// of their cells in colour 1 under the sample's first letter.
TEST_F(PanelsTest, ASampleKeepsTheDescendersOfTheSampleAbove) {
    const struct { int rows, top; } fonts[] = {{20, 15}, {10, 9}, {24, 12}, {8, 7}, {14, 13}};
    for (const auto& f : fonts)
        ASSERT_GE(load(solid_font(std::vector<int>(95, 6), f.rows, f.top)), 0);
    for (int n = BUILTIN_FONT_COUNT; n < editor.panels.font_count; ++n) {
        SCOPED_TRACE(n);
        const auto& f = fonts[n - BUILTIN_FONT_COUNT];
        const int top = editor.panels.sample_y[n] - f.top;
        for (int y = top; y < top + f.rows; ++y)
            EXPECT_EQ(pixel(SAMPLE_X + 1, y), 1) << "row " << y;
        EXPECT_GT(editor.panels.sample_y[n], editor.panels.sample_y[n - 1]);
    }
}

// Samples that would reach below the panel are refused, whatever their
// baseline.
TEST_F(PanelsTest, ASampleThatWouldReachBelowThePanelIsRefused) {
    const TestFont tall = solid_font(std::vector<int>(95, 6), 71, 10);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(load(tall), BUILTIN_FONT_COUNT + n);
    // Cells 42 + 4 * 71 = 326 onward: 23 rows are left.
    write_file("deep.fnt", build_font(solid_font(std::vector<int>(95, 6), 24, 1)));
    const Result<int16_t> added = add_font_file(editor, "deep.fnt");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.problem().why, FONT_TOO_TALL);
    EXPECT_EQ(load(solid_font(std::vector<int>(95, 6), 23, 1)), 7);
}

// The caption and its label keep every row of the caption font's cells
// within the caption line's rows, 409 to 479: a deep descent lifts the
// baseline, a tall ascent lowers it.
TEST_F(PanelsTest, TheCaptionLineKeepsEveryRowOfTheCaptionFont) {
    const struct {
        int rows, top, baseline;
    } cases[] = {{20, 15, 468}, {30, 14, 464}, {71, 70, 479}, {71, 5, 414}, {12, 11, 468}};
    std::strcpy(editor.caption.text, "W");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows * 100 + c.top);
        const int16_t n = load(solid_font(std::vector<int>(95, 6), c.rows, c.top));
        ASSERT_GE(n, 0);
        choose_font(editor, n);
        EXPECT_EQ(editor.caption.baseline, c.baseline);
        EXPECT_EQ(editor.caption.box.y1, c.baseline - c.top);
        EXPECT_EQ(editor.caption.box.y2, c.baseline - c.top + c.rows - 1);
        for (int y = c.baseline - c.top; y < c.baseline - c.top + c.rows; ++y) {
            EXPECT_EQ(pixel(0, y), editor.panels.first_colour) << "caption row " << y;
            EXPECT_EQ(pixel(LABEL_X, y), INTERFACE_TEXT_COLOUR) << "label row " << y;
        }
    }
}

TEST_F(PanelsTest, FontPanelZones) {
    ASSERT_EQ(load(), 3);
    const std::pair<int16_t, int16_t> cases[] = {
        {0, 0},  {12, 0}, {13, 1}, {32, 1},  {33, 2}, {40, 2},
        {41, 3}, {57, 3}, {58, 4}, {348, 4}, {-5, 0},
    };
    for (auto [y, font] : cases) EXPECT_EQ(font_at(editor.panels, y), font) << "y " << y;
}

TEST_F(PanelsTest, ShortHeaderFontGetsItsTopFromTheAscent) {
    TestFont font = printable_font();
    font.short_header = true;
    ASSERT_EQ(load(font), 3);
    const Font& loaded = listed_font(3);
    EXPECT_EQ(loaded.top_distance(), 14);
    EXPECT_EQ(loaded.word(font_field::bottom_distance), 20 - 14 - 1);
    EXPECT_EQ(loaded.offsets, editor.panels.loaded_fonts[0].get() + 88);
    EXPECT_EQ(loaded.offset(0), 0);
    EXPECT_EQ(loaded.offset(1), 6);
    editor.panels.current_font = 3;
    EXPECT_EQ(text_width(editor.panels, "ABC"), 26);
}

TEST_F(PanelsTest, MotorolaOrderFontIsConverted) {
    TestFont font = printable_font();
    font.motorola = true;
    ASSERT_EQ(load(font), 3);
    const Font& loaded = listed_font(3);
    EXPECT_EQ(loaded.first_char(), 32);
    EXPECT_EQ(loaded.last_char(), 126);
    EXPECT_EQ(loaded.top_distance(), 15);
    EXPECT_EQ(loaded.offset('C' - 32), 6 * 33 + 14);
    EXPECT_EQ(editor.panels.sample_y[3], 57);
}

TEST_F(PanelsTest, BadFontFilesChangeNothing) {
    Bytes good = build_font(printable_font());
    Bytes cut_table(good.begin(), good.begin() + 90);
    Bytes cut_header(good.begin(), good.begin() + 60);
    // About 4000 bytes a row: too large.
    const TestFont wide = solid_font(std::vector<int>(40, 800), 20, 15);
    const std::pair<const char*, Bytes> cases[] = {
        {"header cut short", cut_header},
        {"offset table cut short", cut_table},
        {"larger than 32763 bytes", build_font(wide)},
        {"empty", {}},
    };
    const Corners panel{320, 0, 639, 348};
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        fill_screen(0);
        write_file("bad.fnt", bytes);
        EXPECT_EQ(font_number(add_font_file(editor, "bad.fnt")), -1);
        EXPECT_EQ(editor.panels.font_count, 3);
        EXPECT_EQ(font_list_count(), 3);
        EXPECT_EQ(editor.panels.sample_y[3], 0);
        EXPECT_EQ(editor.panels.loaded_fonts[0], nullptr);
        EXPECT_EQ(count_colour(panel.x1, panel.y1, panel.x2, panel.y2, 0), 320 * 349);
    }
    EXPECT_EQ(font_number(add_font_file(editor, "missing.fnt")), -1);
    EXPECT_EQ(editor.panels.font_count, 3);
}

// The left half of the screen (picture and palette), row by row.
std::vector<Bytes> left_half() {
    std::vector<Bytes> rows;
    for (int y = 0; y < screen->h; ++y) rows.emplace_back(screen->line[y], screen->line[y] + 320);
    return rows;
}

TEST_F(PanelsTest, DamagedFontFilesNeverReachOutsideTheImage) {
    // One or two damaged bytes in the header words and offsets: a refused
    // file changes nothing; an accepted one is listed, measured and drawn
    // within the font panel and its image (the sanitizer build watches the
    // image's bounds).
    const Bytes good = build_font(printable_font());
    const std::vector<Bytes> left = left_half();
    std::srand(11);
    std::string every_code;
    for (int c = 1; c < 256; ++c) every_code.push_back(static_cast<char>(c));
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        Bytes bytes = good;
        for (int k = 0; k < 1 + trial % 2; ++k) {
            size_t at = 36 + static_cast<size_t>(std::rand()) % (88 + 2 * 96 - 36);
            bytes[at] = static_cast<uint8_t>(std::rand());
        }
        write_file("damaged.fnt", bytes);
        // Every trial starts from a fresh editor, as a new run would.
        const auto fresh = std::make_unique<Editor>();
        Editor& editor = *fresh;
        const int16_t n = font_number(add_font_file(editor, "damaged.fnt"));
        if (n < 0) {
            ++refused;
            EXPECT_EQ(editor.panels.font_count, 3);
            EXPECT_EQ(font_list_count(), 3);
            EXPECT_EQ(editor.panels.loaded_fonts[0], nullptr);
        } else {
            ++accepted;
            EXPECT_EQ(n, 3);
            EXPECT_EQ(editor.panels.font_count, 4);
            EXPECT_GT(editor.panels.sample_y[3], editor.panels.sample_y[2]);
            editor.panels.current_font = n;
            text_width(editor.panels, every_code.c_str());
            choose_font(editor, n);
        }
        ASSERT_TRUE(left_half() == left);
        clear_font_list();
        list_builtin_fonts();
    }
    // Both outcomes were met.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PanelsTest, NoMoreThanEightFonts) {
    for (int16_t n = 3; n < 8; ++n) ASSERT_EQ(load(), n);
    EXPECT_EQ(load(), -1);
    EXPECT_EQ(editor.panels.font_count, 8);
    // The button opens no selector then, only the alert that says so.
    std::string first_line;
    fake_device::run_script({[&] { first_line = resource_state->alert_tree[2].spec.string; },
                             fake_device::key(KEY_ENTER, 13)});
    load_font(editor);
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_EQ(first_line, "Can't load font!");
    EXPECT_EQ(editor.panels.font_count, 8);
}

TEST_F(PanelsTest, LoadFontAsksForAFileStartingWhereTheProgramStarted) {
    // Started in folders of every length the system takes: each is listed
    // and entered whole.
    int16_t count = editor.panels.font_count;
    for (size_t length : {size_t{127}, size_t{128}, size_t{255}, size_t{1000}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const std::string folder = make_deep_folder(tmp + "/" + std::to_string(length), length);
        ASSERT_EQ(folder.size(), length);
        write_file(folder + "/picked.fnt", build_font(printable_font()));
        std::strcpy(editor.folders.start_dir, folder.c_str());
        editor.folders.font_dir[0] = '\0';
        ASSERT_EQ(chdir("/"), 0);
        // Esc empties the name field; Enter takes the typed name, a second
        // Enter the file (the selector reads the buttons once after each).
        std::vector<fake_device::Step> steps{fake_device::key(KEY_ESC, 27)};
        for (char c : std::string("picked.fnt")) steps.push_back(fake_device::type_char(c));
        for (int i = 0; i < 2; ++i) {
            steps.push_back(fake_device::key(KEY_ENTER, 13));
            steps.push_back(fake_device::nothing());
        }
        fake_device::run_script(steps);
        load_font(editor);
        EXPECT_TRUE(fake_device::script_done());
        EXPECT_EQ(editor.panels.font_count, ++count);
        EXPECT_EQ(std::string(editor.folders.font_name), "picked.fnt");
        EXPECT_EQ(std::string(editor.folders.font_dir), folder + "/");
    }
    EXPECT_GT(count_colour(320, 45, 639, 64, 1), 0);
}

// "Selected Font" is the interface's label, as the buttons' are: drawn in
// its text colour whatever the run, so that a run beginning with the
// background's colour does not hide it, and the caption's colour is current
// again afterwards.
TEST_F(PanelsTest, TheFontLabelIsInTheInterfacesTextColourWhateverTheRun) {
    struct Case {
        const char* name;
        const char* caption;
        void (*act)(Editor&);
    };
    const Case cases[] = {
        {"a font chosen", "", [](Editor& e) { choose_font(e, 1); }},
        {"a font chosen with a caption", "Hi", [](Editor& e) { choose_font(e, 1); }},
        {"a first colour picked", "", [](Editor& e) { pick_colour(e, 60, true); }},
        {"a first colour picked with a caption", "Hi", [](Editor& e) { pick_colour(e, 60, true); }},
        {"a key typed", "H", [](Editor& e) { caption_key(e, 'i'); }},
    };
    // The label's cells in the 8x16 font.
    const int x1 = LABEL_X, y1 = 455, x2 = LABEL_X + 103, y2 = 470;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.panels.first_colour = editor.panels.last_colour = 40;
        std::strcpy(editor.caption.text, c.caption);
        choose_font(editor, 1);
        c.act(editor);
        const int ink = count_colour(x1, y1, x2, y2, INTERFACE_TEXT_COLOUR);
        EXPECT_GT(ink, 0);
        EXPECT_EQ(ink + count_colour(x1, y1, x2, y2, 0), (x2 - x1 + 1) * (y2 - y1 + 1));
        EXPECT_EQ(gfx->text_colour, editor.panels.first_colour);
    }
}

TEST_F(PanelsTest, ChoosingAFontMovesTheCaptionLine) {
    editor.panels.first_colour = 40;
    choose_font(editor, 1);
    EXPECT_EQ(editor.panels.current_font, 1);
    EXPECT_EQ(gfx->current_font_index, 1);
    EXPECT_EQ(editor.caption.height, 16);
    EXPECT_EQ(editor.caption.box.y1, 455);
    EXPECT_EQ(editor.caption.box.y2, 470);
    // "Selected Font" at (320, 468).
    const int16_t ink = INTERFACE_TEXT_COLOUR;
    EXPECT_GT(count_colour(320, 455, 423, 470, ink), 0);
    EXPECT_EQ(count_colour(424, 455, 639, 470, ink), 0);

    choose_font(editor, 2);
    EXPECT_EQ(editor.caption.height, 6);
    EXPECT_EQ(editor.caption.box.y1, 464);
    EXPECT_EQ(editor.caption.box.y2, 469);
    // The old label is gone, the new one is 78 pixels wide.
    EXPECT_EQ(count_colour(320, 455, 639, 463, ink), 0);
    EXPECT_GT(count_colour(320, 464, 397, 469, ink), 0);
    EXPECT_EQ(count_colour(398, 455, 639, 470, ink), 0);

    ASSERT_EQ(load(), 3);
    choose_font(editor, 3);
    EXPECT_EQ(editor.caption.height, 20);
    EXPECT_EQ(editor.caption.box.y1, 453);
    EXPECT_EQ(editor.caption.box.y2, 472);
}

TEST_F(PanelsTest, ChoosingAFontRedrawsTheCaption) {
    std::strcpy(editor.caption.text, "Hello");
    editor.caption.width = text_width(editor.panels, editor.caption.text);
    draw_caption(editor);
    choose_font(editor, 2);
    EXPECT_EQ(editor.caption.width, 30);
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
    EXPECT_EQ(gfx->fill_colour, 0);
}

// The palette panel after a picture load: every swatch, "B" at (6, 232),
// caption font 1; then the clicks of a case.
struct Click {
    int16_t colour;
    bool left;
};
// A swatch's 20x12 cell, its top left corner written out, with the marks
// it should carry in order (none: the plain colour); the edge colour's "O"
// stands further in.
struct Mark {
    const char* text;
    int ink;
    int dx = swatch::mark_dx;
};
const Mark EDGE_MARK{"O", 1, swatch::edge_mark_dx};
struct SwatchLook {
    int16_t colour;
    int x, y;
    std::vector<Mark> marks;
};
struct PaletteCase {
    const char* name;
    std::vector<Click> clicks;
    int16_t first, last;
    std::vector<SwatchLook> swatches;
};

const PaletteCase palette_cases[] = {
    {"left above the run makes a single colour",
     {{100, false}, {120, true}},
     120,
     120,
     {{120, 160, 296, {{"B", 1}}}, {100, 80, 284, {}}, {16, 0, 224, {EDGE_MARK}}}},
    {"left inside the run shrinks it from below",
     {{100, false}, {50, true}},
     50,
     100,
     {{50, 40, 248, {{"B", 1}}}, {100, 80, 284, {{"E", 1}}}, {16, 0, 224, {EDGE_MARK}}}},
    // The load's "B" goes with the repaint of swatch 16.
    {"left on a single colour run moves it",
     {{50, true}},
     50,
     50,
     {{50, 40, 248, {{"B", 1}}}, {16, 0, 224, {EDGE_MARK}}}},
    {"left below a single colour run moves it",
     {{50, true}, {30, true}},
     30,
     30,
     {{30, 280, 224, {{"B", 1}}}, {50, 40, 248, {}}}},
    {"right below the first colour marks it in colour 255",
     {{50, true}, {90, false}, {20, false}},
     50,
     50,
     {{20, 80, 224, {{"E", 255}}}, {50, 40, 248, {{"B", 1}}}, {90, 200, 272, {}}}},
    {"right on the first colour covers the B",
     {{50, true}, {90, false}, {50, false}},
     50,
     50,
     {{50, 40, 248, {{"B", 1}, {"E", 255}}}, {90, 200, 272, {}}}},
};

class PalettePanelTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        fresh_panel();
    }
    void fresh_panel() {
        editor.panels.first_colour = editor.panels.last_colour = 16;
        for (int16_t c = 16; c <= 255; ++c) draw_swatch(c);
        select_font(gfx->current_handle, 0);
        set_text_colour(gfx->current_handle, 1);
        draw_text(gfx->current_handle, 6, 232, "B");
    }

    static std::vector<int> cell(int x, int y) {
        std::vector<int> pixels;
        for (int dy = 0; dy < 12; ++dy)
            for (int dx = 0; dx < 20; ++dx) pixels.push_back(pixel(x + dx, y + dy));
        return pixels;
    }
    // The cell as it should look: filled with its colour, each mark in the
    // 8x8 font its dx in with its baseline 9 rows down. Painted over the
    // cell after reading what is there.
    static void expect_swatch(const SwatchLook& look) {
        const std::vector<int> seen = cell(look.x, look.y);
        set_fill_colour(gfx->current_handle, look.colour);
        fill_rect(gfx->current_handle,
                  Corners{static_cast<int16_t>(look.x), static_cast<int16_t>(look.y),
                          static_cast<int16_t>(look.x + 19), static_cast<int16_t>(look.y + 11)});
        set_fill_colour(gfx->current_handle, 0);
        select_font(gfx->current_handle, 0);
        for (const Mark& mark : look.marks) {
            set_text_colour(gfx->current_handle, mark.ink);
            draw_text(gfx->current_handle, look.x + mark.dx, look.y + 9, mark.text);
        }
        EXPECT_EQ(seen, cell(look.x, look.y)) << "swatch " << look.colour;
    }
};

TEST_F(PalettePanelTest, ClicksMoveTheRunAndItsMarks) {
    for (const PaletteCase& c : palette_cases) {
        SCOPED_TRACE(c.name);
        fresh_panel();
        for (const Click& click : c.clicks) pick_colour(editor, click.colour, click.left);
        EXPECT_EQ(editor.panels.first_colour, c.first);
        EXPECT_EQ(editor.panels.last_colour, c.last);
        for (const SwatchLook& look : c.swatches) expect_swatch(look);
    }
}

// The edge's colour is marked "O" from the moment it is picked, whether the
// caption has an edge yet or not (it is picked before the edge is switched
// on), and the mark moves with the next pick.
TEST_F(PalettePanelTest, TheEdgeColourIsMarkedWhateverTheEdge) {
    // Ink of the interface's text in the right part of a swatch, where the "O" stands.
    const auto marked = [](int16_t colour) {
        const int x = (colour % swatch::columns) * swatch::width + swatch::edge_mark_dx;
        const int y = swatch::top + (colour / swatch::columns) * swatch::height;
        return count_colour(x, y, x + swatch::width - swatch::edge_mark_dx - 1,
                            y + swatch::height - 1, INTERFACE_TEXT_COLOUR) > 0;
    };
    for (const CaptionEdge edge : {CaptionEdge::none, CaptionEdge::outline, CaptionEdge::shadow}) {
        SCOPED_TRACE(static_cast<int>(edge));
        fresh_panel();
        editor.caption.edge = edge;
        pick_edge_colour(editor, 56);
        EXPECT_TRUE(marked(56));
        pick_edge_colour(editor, 70);
        EXPECT_FALSE(marked(56));
        EXPECT_TRUE(marked(70));
    }
}

TEST_F(PalettePanelTest, EveryClickRedrawsTheCaptionAndKeepsTheLabel) {
    std::strcpy(editor.caption.text, "Hi");
    editor.caption.width = text_width(editor.panels, editor.caption.text);
    pick_colour(editor, 60, true);
    pick_colour(editor, 60, true);   // nothing to change, the caption is still redrawn
    EXPECT_GT(count_colour(320, 455, 423, 470, INTERFACE_TEXT_COLOUR), 0);
    EXPECT_GT(count_colour(0, 455, 15, 470, 60), 0);
    EXPECT_EQ(gfx->current_font_index, 1);
    EXPECT_EQ(gfx->text_colour, 60);
}

}   // namespace
