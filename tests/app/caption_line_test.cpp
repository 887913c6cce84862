/*
 * Exercises the editor's caption line and its stamp through the fixture's editor and screen
 * readers. The caption line tests type keys and check the text, the measured width and the pixels
 * of the line, covering stripes, spots, clipping, the length and width limits, and ignored keys.
 * PreviewTest then moves a 100×16 striped caption over the picture and stamps it, checking undo
 * and redo, the 64-step history, the changed flag and a failed allocation. The last test compares
 * the editor's stamp with the renderer's for every listed case.
 */
#include "app/caption_line.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_fixture.h"
#include "app/stamp_case.h"
#include "gfx/font.h"
#include "render/caption_cases.h"
#include "gfx/text.h"
#include "input/input.h"

namespace {

// Reads the inclusive rectangle row by row, so two snapshots compare equal only when every pixel
// matches at the same place.
std::vector<int> snapshot(int x1, int y1, int x2, int y2) {
    std::vector<int> pixels;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pixels.push_back(pixel(x, y));
    return pixels;
}

// The whole 640×480 screen, for tests that must prove nothing at all was drawn.
std::vector<int> whole_screen() { return snapshot(0, 0, 639, 479); }

// An inclusive column range and the one colour every pixel in it must have.
struct Band {
    int from, to, colour;
};

struct StripeCase {
    const char* name;
    int width;   // caption width in pixels, in a block font 2 pixels wide
    int first, last;
    std::vector<Band> bands;
};

class CaptionLineTest : public EditorFixture {};

// Every pixel of a block-font caption is ink, so each column shows its colour.
TEST_F(CaptionLineTest, StripesStepThroughTheRunFromLeftToRight) {
    // Ten colours over six one-pixel-wide columns give every column its own colour, 16 + x. The
    // colours 22 to 25 never show.
    std::vector<Band> one_per_column;
    for (int x = 0; x < 6; ++x) one_per_column.push_back({x, x, 16 + x});
    // The band width is the width divided by the number of colours, rounded up. 100 pixels over 4
    // colours gives 25 columns each. 10 pixels over 3 colours gives 4, 4, then the 2 left over. 8
    // pixels over 3 colours gives 3, 3, 2.
    const StripeCase cases[] = {
        {"100 pixels over 4 colours",
         100,
         16,
         19,
         {{0, 24, 16}, {25, 49, 17}, {50, 74, 18}, {75, 99, 19}}},
        {"10 pixels over 3 colours", 10, 16, 18, {{0, 3, 16}, {4, 7, 17}, {8, 9, 18}}},
        {"8 pixels over 3 colours", 8, 40, 42, {{0, 2, 40}, {3, 5, 41}, {6, 7, 42}}},
        {"a run longer than the caption is wide", 6, 16, 25, one_per_column},
    };
    use_block_font(2, 6, 5);
    for (const StripeCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor.panels.first_colour = static_cast<int16_t>(c.first);
        editor.panels.last_colour = static_cast<int16_t>(c.last);
        set_text_colour(gfx->current_handle, editor.panels.first_colour);
        // Escape empties the line so that each case starts from an empty caption.
        caption_key(editor, KC_ESCAPE);
        // Half as many characters as pixels, since each block glyph is 2 pixels wide.
        type(std::string(c.width / 2, 'x').c_str());
        ASSERT_EQ(editor.caption.width, c.width);
        for (const Band& band : c.bands)
            for (int x = band.from; x <= band.to; ++x)
                for (int y = editor.caption.box.y1; y <= editor.caption.box.y2; ++y)
                    ASSERT_EQ(pixel(x, y), band.colour) << "column " << x << " row " << y;
        // The first column past the caption stays 0, so the stripes stop where the text does.
        EXPECT_EQ(pixel(c.width, editor.caption.box.y1), 0);
    }
}

TEST_F(CaptionLineTest, SpotsTakeRandomColoursOfTheRunButColumnZeroKeepsTheFirst) {
    use_block_font(2, 6, 5);
    editor.panels.first_colour = 30;
    editor.panels.last_colour = 33;
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
    editor.caption.spotted = 1;
    // A fixed seed makes the spot colours repeatable from run to run.
    std::srand(7);
    type(std::string(50, 'x').c_str());
    std::array<int, 4> seen{};
    for (int y = editor.caption.box.y1; y <= editor.caption.box.y2; ++y) {
        EXPECT_EQ(pixel(0, y), 30);
        for (int x = 1; x < 100; ++x) {
            const int c = pixel(x, y);
            ASSERT_GE(c, 30);
            ASSERT_LE(c, 33);
            ++seen[c - 30];
        }
    }
    // Each of the four colours 30 to 33 must appear somewhere in columns 1 to 99.
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(CaptionLineTest, ASingleColourRunIsDrawnWithoutTheShadowBuffer) {
    use_block_font(2, 6, 5);
    editor.panels.first_colour = editor.panels.last_colour = 50;
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
    // A marker value in the shadow buffer. It survives only if a single-colour run never writes
    // there.
    shadow_pixels()[0] = 77;
    type("abc");
    EXPECT_EQ(shadow_pixels()[0], 77);
    // "abc" is 3 glyphs of 2 pixels, so 6 columns by the box's 6 rows are all colour 50.
    EXPECT_EQ(count_colour(0, editor.caption.box.y1, 5, editor.caption.box.y2, 50), 6 * 6);
}

// The caption is drawn within the caption line's rows, whatever its cells'
// place: a box reaching below the line is cut there, one above it draws
// nothing over the buttons.
TEST_F(CaptionLineTest, TheCaptionStaysInsideTheCaptionLinesRows) {
    use_block_font(2, 6, 5);
    editor.panels.first_colour = 16;
    editor.panels.last_colour = 19;
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
    type("abcd");
    // Colour 5 marks the rows the caption may cover, so that drawing over them shows.
    rectfill(screen, 0, 476, 7, 479, 5);
    editor.caption.box.y1 = 476;
    draw_caption(editor);
    EXPECT_EQ(pixel(0, 479), 16);
    // Row 479 still holds the caption's stripes. Four glyphs make 8 pixels over 4 colours, 2
    // columns each, so column x shows 16 + x/2.
    for (int x = 1; x < 8; ++x) EXPECT_EQ(pixel(x, 479), 16 + x / 2) << x;
    rectfill(screen, 0, 0, 7, 408, 5);
    editor.caption.box.y1 = -3;
    draw_caption(editor);
    // With the box starting above the screen, all 8×409 marked pixels keep colour 5.
    EXPECT_EQ(count_colour(0, 0, 7, 408, 5), 8 * 409);
}

TEST_F(CaptionLineTest, TypingAppendsMeasuresAndDraws) {
    type("AB");
    EXPECT_STREQ(editor.caption.text, "AB");
    // Font 1 is 8 pixels per character, so "AB" measures 16.
    EXPECT_EQ(editor.caption.width, 16);
    EXPECT_EQ(editor.caption.box.y1, 455);
    EXPECT_GT(count_colour(0, 455, 15, 470, 16), 0);
    EXPECT_EQ(count_colour(16, 455, 40, 470, 16), 0);
    // A count of 0 shows that every cursor hide during drawing was matched by a show.
    EXPECT_EQ(gfx->cursor_hide_count, 0);
}

TEST_F(CaptionLineTest, BackspaceAndDeleteDropTheLastCharacterAndClearItsCells) {
    for (int code : {int{KC_BACKSPACE}, int{KC_DELETE}}) {
        SCOPED_TRACE(code);
        caption_key(editor, KC_ESCAPE);
        type("AW");
        caption_key(editor, code);
        EXPECT_STREQ(editor.caption.text, "A");
        EXPECT_EQ(editor.caption.width, 8);
        // The 8 columns of the dropped "W" are cleared over the line's 16 rows.
        EXPECT_EQ(count_colour(8, 455, 15, 470, 0), 8 * 16);
        EXPECT_GT(count_colour(0, 455, 7, 470, 16), 0);
        EXPECT_EQ(gfx->cursor_hide_count, 0);
    }
}

TEST_F(CaptionLineTest, EscapeEmptiesTheCaptionAndClearsItsLine) {
    type("WWW");
    caption_key(editor, KC_ESCAPE);
    EXPECT_STREQ(editor.caption.text, "");
    EXPECT_EQ(editor.caption.width, 0);
    // Three 8-pixel glyphs make the 24 columns that are cleared.
    EXPECT_EQ(count_colour(0, 455, 23, 470, 0), 24 * 16);
}

TEST_F(CaptionLineTest, KeysOnAnEmptyCaptionThatChangeNothingDrawNothing) {
    // Keys that leave an empty caption unchanged must not touch any pixel of the screen.
    const std::vector<int> before = whole_screen();
    for (int code : {int{KC_BACKSPACE}, int{KC_DELETE}, int{KC_ESCAPE}}) {
        caption_key(editor, code);
        EXPECT_STREQ(editor.caption.text, "");
        EXPECT_EQ(whole_screen(), before) << code;
    }
}

TEST_F(CaptionLineTest, ACharacterWiderThanTheSpaceLeftIsIgnoredWithoutARedraw) {
    // Font 1 is 8 pixels a character: 39 fit in 319 pixels, a 40th would reach 320.
    type(std::string(39, 'W').c_str());
    ASSERT_EQ(editor.caption.width, 312);
    // A colour-9 marker inside the caption's cells shows whether any redraw happened.
    putpixel(screen, 3, 460, 9);
    caption_key(editor, 'W');
    EXPECT_EQ(std::strlen(editor.caption.text), 39u);
    EXPECT_EQ(editor.caption.width, 312);
    EXPECT_EQ(pixel(3, 460), 9);
}

TEST_F(CaptionLineTest, TheCaptionHoldsAtMost127Characters) {
    use_block_font(2, 6, 5);
    type(std::string(130, 'i').c_str());
    EXPECT_EQ(std::strlen(editor.caption.text), 127u);
    // 127 glyphs of 2 pixels make 254. The last three characters are dropped.
    EXPECT_EQ(editor.caption.width, 254);
}

// Control codes (Ctrl chords, Tab, Latin-1's 128-159) as well: invisible,
// they would stop the drawing of what follows them.
TEST_F(CaptionLineTest, ControlCursorAndFunctionKeysAddNothingAndDrawNothing) {
    type("A");
    putpixel(screen, 3, 460, 9);
    // The list covers Ctrl chords, Tab, Latin-1 control codes, cursor and function keys, and codes
    // 256 and 511, which lie past a byte.
    for (int code : {0, 1, int{KC_TAB}, 19, 26, 31, 129, 0x85, 159, int{KC_LEFT}, int{KC_UP},
                     int{KC_F1}, int{KC_F12}, 256, 511}) {
        caption_key(editor, code);
        EXPECT_STREQ(editor.caption.text, "A") << code;
        EXPECT_EQ(pixel(3, 460), 9) << code;
    }
}

using Pixels = std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT>;

// The caption is 50 block glyphs of 2 pixels, 100 wide by 16 high.
class PreviewTest : public CaptionLineTest {
protected:
    // A caption 100 pixels wide and 16 high, in stripes over 16..19.
    void SetUp() override {
        CaptionLineTest::SetUp();
        use_block_font(2, 16, 13);
        editor.panels.first_colour = 16;
        editor.panels.last_colour = 19;
        set_text_colour(gfx->current_handle, editor.panels.first_colour);
        type(std::string(50, 'x').c_str());
    }
    // Puts the editor's position at (x, y), then moves the preview there.
    void move_to(int x, int y) {
        editor.x = static_cast<int16_t>(x);
        editor.y = static_cast<int16_t>(y);
        move_preview(editor);
    }
    // Stamps at n places over the picture; returns the picture before each
    // stamp and, last, after the last one.
    std::vector<Pixels> stamp_times(int n) {
        // For n stamps the vector holds n + 1 pictures: entry k is the picture before stamp k, and
        // the last entry is the one after all of them. Stamp 3, for example, goes to (21, 33).
        std::vector<Pixels> pictures{editor.picture.pixels};
        for (int i = 0; i < n; ++i) {
            move_to(7 * (i % 30), (i * 11) % 180);
            stamp_caption(editor);
            pictures.push_back(editor.picture.pixels);
        }
        return pictures;
    }
    // The caption line's pixel that shows at screen (x, y) with the preview at (px, py).
    int caption_pixel(int px, int py, int x, int y) {
        // Maps a screen point under the preview back to the caption line: with the preview at (40,
        // 30), screen (45, 32) reads line column 5, row box.y1 + 2.
        return pixel(x - px, editor.caption.box.y1 + y - py);
    }
};

TEST_F(PreviewTest, TheStatusLineGivesThePositionAndTheCentringPosition) {
    move_to(10, 20);
    EXPECT_EQ(gfx->current_font_index, editor.panels.current_font);
    EXPECT_EQ(gfx->text_colour, editor.panels.first_colour);
    const std::vector<int> shown = snapshot(30, 202, 230, 209);
    rectfill(screen, 30, 202, 230, 209, 0);
    select_font(gfx->current_handle, 0);
    set_text_colour(gfx->current_handle, 1);
    // The expected status text is redrawn over a cleared area in font 0 and colour 1. The centring
    // values come from a 320×200 picture and the 100×16 caption: h is (320 - 100) / 2 = 110 and v
    // is (200 - 16) / 2 = 92.
    draw_text(gfx->current_handle, 30, 208, "x  10 y  20 h 110 v 92");
    EXPECT_EQ(snapshot(30, 202, 230, 209), shown);
}

TEST_F(PreviewTest, ThePreviewShowsTheCaptionOverThePicture) {
    move_to(40, 30);
    // A preview at (40, 30) covers columns 40 to 139 and rows 30 to 45. The pixels just right of
    // it and just below it show the picture again.
    for (int y = 30; y < 46; ++y)
        for (int x = 40; x < 140; ++x) ASSERT_EQ(pixel(x, y), caption_pixel(40, 30, x, y));
    EXPECT_EQ(pixel(140, 30), picture_pattern(140, 30));
    EXPECT_EQ(pixel(40, 46), picture_pattern(40, 46));
}

TEST_F(PreviewTest, ThePreviewIsCutAtThePictureEdges) {
    // Colour 3 beside the picture reveals any part of the preview drawn past column 319.
    rectfill(screen, 320, 0, 420, 199, 3);
    move_to(300, 190);
    for (int y = 190; y < 200; ++y)
        for (int x = 300; x < 320; ++x) ASSERT_EQ(pixel(x, y), caption_pixel(300, 190, x, y));
    // All 101×200 marked pixels keep colour 3, so nothing is drawn past the right edge.
    EXPECT_EQ(count_colour(320, 0, 420, 199, 3), 101 * 200);
    // Below the picture lies the status line: none of the caption's colours.
    for (int c = 16; c <= 19; ++c) EXPECT_EQ(count_colour(0, 200, 319, 205, c), 0) << c;
}

TEST_F(PreviewTest, TheBackgroundOfTheCaptionLetsThePictureShowThrough) {
    // Font 1 glyphs have background pixels between their strokes.
    caption_key(editor, KC_ESCAPE);
    choose_font(editor, 1);
    type("AW");
    move_to(50, 60);
    int background = 0;
    for (int y = 60; y < 76; ++y)
        for (int x = 50; x < 50 + editor.caption.width; ++x) {
            const int c = caption_pixel(50, 60, x, y);
            if (c == 0) ++background;
            // Where the caption line is 0 the picture pattern shows. Where it is not, the
            // caption's colour does.
            ASSERT_EQ(pixel(x, y), c == 0 ? picture_pattern(x, y) : c);
        }
    EXPECT_GT(background, 0);
}

TEST_F(PreviewTest, MovingOrHidingThePreviewPutsThePictureBack) {
    move_to(40, 30);
    move_to(200, 100);
    // Moving the preview puts the picture back where it stood before.
    for (int y = 30; y < 46; ++y)
        for (int x = 40; x < 140; ++x) ASSERT_EQ(pixel(x, y), picture_pattern(x, y));
    hide_preview(editor);
    EXPECT_TRUE(picture_is(original));
}

TEST_F(PreviewTest, AStampEntersThePictureAndUndoTakesItBackRepeatedly) {
    move_to(40, 30);
    // What the preview shows is exactly what the stamp must write into the picture.
    const std::vector<int> shown = snapshot(0, 0, 319, 199);
    stamp_caption(editor);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(editor.picture.pixels[y * 320 + x], shown[y * 320 + x]);
    EXPECT_NE(editor.picture.pixels, original);
    undo_stamp(editor);
    EXPECT_TRUE(picture_is(original));
    // A second undo with nothing left to undo changes nothing.
    undo_stamp(editor);
    EXPECT_TRUE(picture_is(original));
}

TEST_F(PreviewTest, AStampAtTheCornerIsTakenBackWhole) {
    // The preview here is cut at both edges, yet undo restores the picture in full.
    move_to(300, 190);
    stamp_caption(editor);
    undo_stamp(editor);
    EXPECT_TRUE(picture_is(original));
}

// A press that changes no pixel is no step to undo and no change to save:
// Undo Text then takes back the stamp before it, and the picture saved after
// that stamp stays unchanged.
TEST_F(PreviewTest, AStampThatChangesNoPixelIsNoStepAndNoChange) {
    struct Case {
        const char* name;
        const char* text;   // the caption pressed with, in font
        int16_t font;
        int x, y;
    };
    // The three presses that change no pixel are an empty caption, the same "xx" in font 3 over
    // itself at (40, 30), and spaces, whose background pixels let the picture show.
    const Case cases[] = {
        {"an empty caption", "", 3, 150, 120},
        {"the same caption where it stands", "xx", 3, 40, 30},
        {"a caption of spaces", "   ", 1, 150, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_undo(editor.caption);
        caption_key(editor, KC_ESCAPE);
        choose_font(editor, 3);
        type("xx");
        move_to(40, 30);
        stamp_caption(editor);
        // Marks the picture as saved, so the flag must stay false after the no-change press.
        undo_after_save(editor.caption);
        editor.picture.changed = false;
        const Pixels stamped = editor.picture.pixels;
        caption_key(editor, KC_ESCAPE);
        choose_font(editor, c.font);
        type(c.text);
        move_to(c.x, c.y);
        // Hiding the preview first means the picture holds only the earlier stamp when the press
        // comes.
        hide_preview(editor);
        stamp_caption(editor);
        EXPECT_TRUE(picture_is(stamped));
        EXPECT_FALSE(editor.picture.changed);
        EXPECT_EQ(editor.caption.history.undo_steps(), 1u);
        // The place stays where the last real stamp went, not where the empty press was made.
        EXPECT_EQ(recipe_of(editor).at, (std::array<int, 2>{40, 30}));
        undo_stamp(editor);
        EXPECT_TRUE(picture_is(original));
    }
}

TEST_F(PreviewTest, UndoBeforeAnyStampOrAfterTheRecordIsForgottenDoesNothing) {
    undo_stamp(editor);
    EXPECT_TRUE(picture_is(original));
    move_to(40, 30);
    stamp_caption(editor);
    auto stamped = editor.picture.pixels;
    forget_undo(editor.caption);
    undo_stamp(editor);
    // With the record forgotten, undo keeps the stamped picture.
    EXPECT_TRUE(picture_is(stamped));
}

TEST_F(PreviewTest, TenStampsAreTakenBackOneByOneAndPutBackAgain) {
    const std::vector<Pixels> pictures = stamp_times(10);
    // Undoing stamp i brings back pictures[i], the picture from before it.
    for (int i = 9; i >= 0; --i) {
        ASSERT_TRUE(undo_stamp(editor));
        ASSERT_TRUE(picture_is(pictures[static_cast<size_t>(i)])) << "undo to before stamp " << i;
    }
    EXPECT_FALSE(undo_stamp(editor));
    EXPECT_TRUE(picture_is(original));
    // Redoing stamp i brings back pictures[i], the picture from after it.
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(redo_stamp(editor));
        ASSERT_TRUE(picture_is(pictures[static_cast<size_t>(i)])) << "redo of stamp " << i;
    }
    EXPECT_FALSE(redo_stamp(editor));
}

// The recipe's place is where the last stamp the picture holds went: an
// undone stamp is not, and a redone one is again.
TEST_F(PreviewTest, TheRecipesPlaceFollowsTheStampsThroughUndoAndRedo) {
    struct Step {
        const char* what;
        bool (*act)(Editor&);
        std::optional<std::array<int, 2>> at;
    };
    const Step steps[] = {
        {"the second stamp undone", undo_stamp, std::array<int, 2>{40, 30}},
        {"the first undone", undo_stamp, std::nullopt},
        {"the first redone", redo_stamp, std::array<int, 2>{40, 30}},
        {"the second redone", redo_stamp, std::array<int, 2>{150, 120}},
    };
    // The two stamps go to (40, 30) and then (150, 120). The steps then walk back and forward
    // through them.
    move_to(40, 30);
    stamp_caption(editor);
    move_to(150, 120);
    stamp_caption(editor);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act(editor));
        EXPECT_EQ(recipe_of(editor).at, step.at);
    }
}

TEST_F(PreviewTest, AStampAfterAnUndoLeavesNothingToRedo) {
    const std::vector<Pixels> pictures = stamp_times(3);
    undo_stamp(editor);
    undo_stamp(editor);
    move_to(250, 150);
    stamp_caption(editor);
    const Pixels now = editor.picture.pixels;
    EXPECT_FALSE(redo_stamp(editor));
    EXPECT_TRUE(picture_is(now));
    undo_stamp(editor);
    // The new stamp replaced the two undone ones, so one undo lands on pictures[1], the picture
    // after the first stamp.
    EXPECT_TRUE(picture_is(pictures[1]));
}

TEST_F(PreviewTest, TheHistoryKeepsTheLast64StampsAndDropsTheOldest) {
    const std::vector<Pixels> pictures = stamp_times(66);
    EXPECT_EQ(editor.caption.history.undo_steps(), UNDO_MOST_STEPS);
    while (undo_stamp(editor)) {}
    // 66 stamps against a 64-step history: the first 2 cannot be undone, so undoing everything
    // stops at pictures[2].
    EXPECT_TRUE(picture_is(pictures[2])) << "back to before the 64th stamp from the end";
    while (redo_stamp(editor)) {}
    EXPECT_TRUE(picture_is(pictures[66]));
}

// The changed flag says whether the picture differs from its file, through
// stamps, undo, redo and saves.
TEST_F(PreviewTest, TheChangedFlagFollowsThePicturesThroughUndoAndRedo) {
    struct Step {
        const char* what;
        bool (*act)(Editor&);
        bool changed;
    };
    const auto stamp = [](Editor& e) {
        stamp_caption(e);
        return true;
    };
    // Where the first stamp stands another would change nothing.
    const auto stamp_elsewhere = [](Editor& e) {
        e.caption.preview_x = 150;
        e.caption.preview_y = 120;
        stamp_caption(e);
        return true;
    };
    const auto save = [](Editor& e) {
        undo_after_save(e.caption);
        e.picture.changed = false;
        return true;
    };
    const Step steps[] = {
        {"a stamp", stamp, true},
        {"undone to the file's picture", undo_stamp, false},
        {"redone", redo_stamp, true},
        {"saved", save, false},
        {"a stamp after the save", stamp_elsewhere, true},
        {"undone to the saved picture", undo_stamp, false},
        {"undone past the save", undo_stamp, true},
        {"redone to the saved picture", redo_stamp, false},
        {"redone past the save", redo_stamp, true},
    };
    // The first stamp goes to (40, 30). The stamp after the save goes to (150, 120) so that it
    // changes pixels.
    move_to(40, 30);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act(editor));
        EXPECT_EQ(editor.picture.changed, step.changed);
    }
}

TEST_F(PreviewTest, APictureBroughtInStaysChangedWhenItsStampsAreUndone) {
    // The flag is set as when a picture of another kind is opened, so no undo can make the picture
    // match its file.
    editor.picture.changed = true;   // as a picture of another kind is opened
    move_to(40, 30);
    stamp_caption(editor);
    undo_stamp(editor);
    EXPECT_TRUE(picture_is(original));
    EXPECT_TRUE(editor.picture.changed);
}

// An allocator that always fails, to test stamping when the undo step cannot be kept.
void* no_memory(size_t) { return nullptr; }

TEST_F(PreviewTest, AStampWithoutMemoryForUndoStillCommitsAndLeavesNothingToUndo) {
    move_to(40, 30);
    stamp_caption(editor);
    move_to(100, 100);
    editor.caption.allocate = no_memory;
    const std::vector<int> shown = snapshot(0, 0, 319, 199);
    stamp_caption(editor);
    auto stamped = editor.picture.pixels;
    // Zero steps: the failed stamp also drops the step of the stamp before it, leaving nothing to
    // undo.
    EXPECT_EQ(editor.caption.history.undo_steps(), 0u);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(editor.picture.pixels[y * 320 + x], shown[y * 320 + x]);
    undo_stamp(editor);
    EXPECT_TRUE(picture_is(stamped));
}

}   // namespace

namespace {

// The editor's stamp is the renderer's: for every case of the renderer's
// table, a stamp in the editor changes the picture exactly as the renderer
// stamps the same caption onto the same pixels.
TEST_F(CaptionLineTest, TheEditorsStampIsTheRenderersForEveryCase) {
    for (const CaptionCase& c : CAPTION_CASES) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < editor.picture.pixels.size(); ++i)
            editor.picture.pixels[i] = static_cast<uint8_t>(16 + i * 7 % 240);
        auto expected = editor.picture.pixels;
        // The renderer's result on a copy of the same pixels is the expected picture.
        stamp_caption_onto(expected, listed_font(c.font), c.text, c.style(), c.x, c.y);

        stamp_case_in_editor(editor, c);
        EXPECT_EQ(editor.picture.pixels, expected);
    }
}

}   // namespace
