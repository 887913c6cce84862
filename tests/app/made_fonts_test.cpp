// Load Font with font files of other kinds: made into the editor's own in
// the program at the size asked, refused with a size that fits, and
// remembered with their size.
#include "app/made_fonts.h"

#include <allegro.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/panels.h"
#include "app/settings.h"
#include "editor_fixture.h"
#include "fontmaker/fixtures.h"
#include "gfx/cursor.h"
#include "support/fake_device.h"
#include "support/files.h"

namespace {

constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* TERMINUS_20 = "/usr/share/fonts/X11/misc/ter-u20b_iso-8859-1.pcf.gz";

class MadeFontsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(chdir(tmp.c_str()), 0);
        config.emplace("XDG_CONFIG_HOME", (tmp + "/config").c_str());
        fixtures::write("ascii.bdf", fixtures::bdf_text(32, 126));
        fixtures::write("to-a.bdf", fixtures::bdf_text(32, 64));
        fixtures::write("two.fon",
                        fixtures::fon_bytes({{8, 13, 10, "Small"}, {10, 20, 16, "Large"}}));
        fixtures::write("noise.ttf", fixtures::Bytes(3000, 0x5A));
        write_file("block.fnt", block_font(6, 12, 9));
        // Taller than the caption line at its larger size.
        fixtures::write("tall.fon",
                        fixtures::fon_bytes({{8, 13, 10, "Small"}, {10, 80, 60, "Tall"}}));
        // A strike whose height the file gives as 0; its pixels per em name it.
        std::string zero = fixtures::bdf_text(32, 126);
        const std::string metrics = "FONT_ASCENT 10\nFONT_DESCENT 3\n";
        zero.replace(zero.find(metrics), metrics.size(), "FONT_ASCENT 0\nFONT_DESCENT 0\n");
        fixtures::write("zero.bdf", zero);
    }
    void TearDown() override {
        config.reset();
        EditorFixture::TearDown();
    }

    // Takes the last font off the list, as if it had never been added.
    void unload_last() {
        Panels& panels = editor.panels;
        --panels.font_count;
        remove_font(gfx->current_handle, panels.font_count);
        panels.loaded_fonts[panels.font_count - BUILTIN_FONT_COUNT].reset();
    }

    std::optional<ScopedEnv> config;
};

TEST_F(MadeFontsTest, EveryKindOfFontFileIsMadeAtTheSizeAsked) {
    const struct {
        const char* file;
        int size;
        int rows_at_least, rows_at_most;
        int last_code;   // all of Latin-1, or ASCII for a face without the rest
    } cases[] = {
        {DEJAVU_SANS, 20, 20, 26, 255}, {DEJAVU_SANS, 9, 9, 13, 255},
        {TERMINUS_20, 20, 20, 20, 255}, {"ascii.bdf", 12, 13, 13, 126},
        {"two.fon", 13, 13, 13, 255},   {"two.fon", 20, 20, 20, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.size));
        const Result<int16_t> added = add_font_file(editor, c.file, c.size);
        ASSERT_TRUE(added) << added.problem().message();
        const Font& font = listed_font(*added);
        EXPECT_GE(font.strike_rows(), c.rows_at_least);
        EXPECT_LE(font.strike_rows(), c.rows_at_most);
        EXPECT_EQ(font.first_char(), 32);
        EXPECT_EQ(font.last_char(), c.last_code);
        EXPECT_EQ(editor.panels.last_made_size, c.size);
        unload_last();
    }
}

TEST_F(MadeFontsTest, AFontThatCannotBeMadeSaysWhyAndChangesNothing) {
    const struct {
        const char* file;
        int size;
        const char* why;
    } cases[] = {
        {DEJAVU_SANS, 200, "too large at 200 pixels: 43 fits"},
        {"to-a.bdf", 12, "it has no glyph for code 65 (A)"},
        {"noise.ttf", 16, "not a font (neither FreeType nor the PSF reader knows it)"},
        {"two.fon", 30, "no such size"},
        {"tall.fon", 80, "too large at 80 pixels: 13 fits"},
    };
    const int16_t before = editor.panels.font_count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Result<int16_t> added = add_font_file(editor, c.file, c.size);
        ASSERT_FALSE(added);
        EXPECT_NE(added.problem().why.find(c.why), std::string::npos) << added.problem().why;
        EXPECT_EQ(editor.panels.font_count, before);
        EXPECT_EQ(font_list_count(), before);
    }
    EXPECT_EQ(editor.panels.last_made_size, DEFAULT_SIZE);
    // The size named fits: the font maker and the editor keep one rule.
    for (const auto& c : cases) {
        const std::string why = c.why;
        const size_t named = why.find(": ");
        if (!why.ends_with(" fits") || named == std::string::npos) continue;
        SCOPED_TRACE(why);
        const Result<int16_t> added =
            add_font_file(editor, c.file, std::stoi(why.substr(named + 2)));
        ASSERT_TRUE(added) << added.problem().message();
        unload_last();
    }
}

// With little room left in the panel, the size named is the largest whose
// sample still fits.
TEST_F(MadeFontsTest, AFontTooTallForThePanelNamesTheLargestSizeThatFits) {
    const TestFont tall = solid_font(std::vector<int>(95, 6), 71, 10);
    for (int n = 0; n < 4; ++n) {
        write_file("tall.fnt", build_font(tall));
        ASSERT_EQ(font_number(add_font_file(editor, "tall.fnt")), BUILTIN_FONT_COUNT + n);
    }
    const Result<int16_t> refused = add_font_file(editor, DEJAVU_SANS, 30);
    ASSERT_FALSE(refused);
    const std::string& why = refused.problem().why;
    ASSERT_TRUE(why.starts_with(std::string(FONT_TOO_TALL) + ": ")) << why;
    const int fits = std::stoi(why.substr(std::string(FONT_TOO_TALL).size() + 2));
    EXPECT_FALSE(add_font_file(editor, DEJAVU_SANS, fits + 1));
    EXPECT_TRUE(add_font_file(editor, DEJAVU_SANS, fits));
}

// Making a font is given up at the limit, or at the user's Escape, with the
// busy pointer shown meanwhile, and nothing changes.
TEST_F(MadeFontsTest, MakingThatTakesTooLongOrIsCancelledIsGivenUp) {
    const int16_t before = editor.panels.font_count;
    const Result<int16_t> late =
        add_font_file(editor, DEJAVU_SANS, 20, std::chrono::milliseconds(0));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.problem().why, font_making_too_long());
    EXPECT_EQ(late.problem().why, "making it took more than 5 seconds");

    // Escape at the first look at the keys, which comes before any font is made.
    int16_t pointer = -1;
    const fake_device::Step escape = fake_device::key(KEY_ESC, 27);
    fake_device::run_script({[&pointer, &escape] {
        pointer = gfx->current_cursor_shape;
        escape();
    }});
    const Result<int16_t> cancelled = add_font_file(editor, DEJAVU_SANS, 20);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.problem().why, WORK_CANCELLED);
    EXPECT_EQ(pointer, CURSOR_BUSY) << "the busy pointer while the font is made";
    EXPECT_EQ(editor.panels.font_count, before);
    EXPECT_EQ(font_list_count(), before);
    EXPECT_EQ(editor.panels.last_made_size, DEFAULT_SIZE);
    EXPECT_TRUE(add_font_file(editor, DEJAVU_SANS, 20)) << "made in time when left alone";
}

TEST_F(MadeFontsTest, KindsAndTheSizeOffered) {
    const FontFileKind gem = font_file_kind("block.fnt");
    EXPECT_FALSE(gem.made) << "a GEM font is loaded as it is";
    EXPECT_FALSE(font_file_kind("missing.ttf").made);
    const FontFileKind outline = font_file_kind(DEJAVU_SANS);
    EXPECT_TRUE(outline.made && outline.outline);
    const FontFileKind fon = font_file_kind("two.fon");
    EXPECT_TRUE(fon.made && !fon.outline);
    EXPECT_EQ(fon.strikes, (std::vector<int>{13, 20}));

    const struct {
        const FontFileKind* kind;
        int last, offered;
    } cases[] = {{&outline, 16, 16}, {&outline, 900, 255}, {&outline, 1, 4},
                 {&fon, 16, 13},     {&fon, 17, 20},       {&fon, 99, 20}};
    for (const auto& c : cases) EXPECT_EQ(offered_font_size(*c.kind, c.last), c.offered) << c.last;
}

TEST_F(MadeFontsTest, OnlyAFileOfSeveralSizesAsksItsSize) {
    EXPECT_EQ(ask_font_size(editor.panels, "block.fnt"), 0) << "a GEM font has its own size";
    EXPECT_EQ(ask_font_size(editor.panels, "noise.ttf"), 0) << "no font: loading refuses it";
    EXPECT_EQ(ask_font_size(editor.panels, TERMINUS_20), 20) << "one strike";
    // A strike listed as 0 pixels is offered at the size it is, not at 0,
    // which would read the file as a GEM font.
    EXPECT_EQ(ask_font_size(editor.panels, "zero.bdf"), 13);
    EXPECT_TRUE(add_font_file(editor, "zero.bdf", 13));
}

TEST_F(MadeFontsTest, AMadeFontIsRememberedWithItsSizeAndMadeAgainAtTheNextStart) {
    ASSERT_TRUE(add_font_file(editor, DEJAVU_SANS, 18));
    ASSERT_TRUE(remember_font(DEJAVU_SANS, 18));
    ASSERT_TRUE(remember_font((tmp + "/block.fnt").c_str()));
    EXPECT_NE(text_of(tmp + "/config/caption/settings")
                  .find(std::string("font=") + DEJAVU_SANS + "\t18\nfont=" + tmp + "/block.fnt\n"),
              std::string::npos);
    const int rows = listed_font(BUILTIN_FONT_COUNT).strike_rows();

    // The next start, elsewhere, before any font was made.
    unload_last();
    editor.panels.last_made_size = DEFAULT_SIZE;
    ASSERT_EQ(chdir("/"), 0);
    const auto add = [this](const RememberedFont& font) {
        Result<int16_t> added = add_font_file(editor, font.path.c_str(), font.size);
        return added ? Result<void>{} : Result<void>{added.problem()};
    };
    EXPECT_EQ(restore_remembered_fonts(add).added, 2);
    EXPECT_EQ(listed_font(BUILTIN_FONT_COUNT).strike_rows(), rows);
    EXPECT_EQ(editor.panels.last_made_size, 18) << "the next question offers it";
}

}   // namespace
