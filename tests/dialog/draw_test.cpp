/*
 * Tests that object trees are drawn onto a headless 640x480 screen by checking the pixels they
 * leave. Each DrawTest starts with a new Dialogs, the built-in fonts listed and the screen filled
 * with BACKGROUND. Objects are built by `object` and drawn either alone through `draw_alone` or as
 * small linked trees. Text is checked by `text_is_at`, which draws the expected text again with a
 * given state and reports whether any pixel changed. The cases cover depth and hidden subtrees,
 * colours and frames, centring, template merging, the edit cursor's place, and the state
 * `redraw_object` leaves behind.
 */
#include "dialog/draw.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_state.h"
#include "dialog/frame.h"
#include "tree/tree.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "support/headless.h"

namespace {

// The objects here use colours 0 to 4, so a pixel still in colour 5 is one that nothing drew on.
constexpr int BACKGROUND = 5;

// Sets only the drawing fields. Tests that nest objects set the child and sibling links
// themselves.
ObjectNode object(uint8_t type, uint8_t flags, uint8_t colours, uint8_t fill, int16_t x, int16_t y,
                  int16_t w, int16_t h) {
    ObjectNode o;
    o.type = type;
    o.flags = flags;
    o.colours = colours;
    o.fill = fill;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
}

class DrawTest : public HeadlessTest {
protected:
    // Every test gets its own Dialogs, so the edit cursor state starts fresh. The whole screen is
    // filled so that untouched pixels can be recognised.
    void SetUp() override {
        HeadlessTest::SetUp();
        dialogs.emplace();
        list_builtin_fonts();
        fill_screen(BACKGROUND);
    }
    // Undoes SetUp in reverse order, dropping the fonts before the Dialogs.
    void TearDown() override {
        clear_font_list();
        dialogs.reset();
        HeadlessTest::TearDown();
    }

    // Fresh for every test: the edit cursor at the start of its text.
    std::optional<Dialogs> dialogs;

    // Draws a one-object tree at its own position.
    static void draw_alone(ObjectNode o) {
        // The node is a copy, so marking it last does not change the caller's object. With depth 1
        // and its own x and y, the walk draws only this node, at its own place.
        o.flags |= flag_last;
        draw_object(&o, 0, 1, o.x, o.y);
    }

    // True when drawing the text with the given state changes nothing on the
    // screen (column skip_x excepted): it is already there, exactly.
    static bool text_is_at(int x, int baseline, const char* text, int ink, int paper,
                           int effects = 0, int font = 0, int skip_x = -1) {
        // The screen is saved here and restored below, so the check leaves no mark on the screen.
        BITMAP* before = create_bitmap(640, 480);
        blit(screen, before, 0, 0, 0, 0, 640, 480);
        // Clipping is switched off (flag 0) so the whole text is drawn. Otherwise a clip left by
        // the object's own drawing could hide a difference.
        Corners none{};
        set_clip(gfx->current_handle, 0, &none);
        set_text_colour(gfx->current_handle, ink);
        set_fill_colour(gfx->current_handle, paper);
        // Every text setting is set explicitly, so nothing left over from drawing the object
        // affects the comparison.
        set_text_effects(gfx->current_handle, effects);
        select_font(gfx->current_handle, font);
        draw_text(gfx->current_handle, x, baseline, text);
        bool same = true;
        // The edit cursor's line is drawn over the text, so its column is left out of the
        // comparison.
        for (int y = 0; y < 480 && same; ++y)
            for (int sx = 0; sx < 640; ++sx)
                if (sx != skip_x && getpixel(screen, sx, y) != getpixel(before, sx, y)) {
                    same = false;
                    break;
                }
        blit(before, screen, 0, 0, 0, 0, 640, 480);
        destroy_bitmap(before);
        return same;
    }

    // Both ends are included. For example, rows 200 to 209 give 10 for a column that is fully in
    // the colour.
    static int column_count(int x, int y1, int y2, int colour) {
        return count_colour(x, y1, x, y2, colour);
    }
};

// Root 0 (fill 2) holds 1 (fill 3), which holds 2 (fill 4).
struct Nested {
    // Children are placed relative to their parent. The child covers 110..129 and the grandchild
    // 112..116. Point (113,113) lies in all three objects, (125,125) in the root and the child
    // only, and (150,140) in the root only.
    std::array<ObjectNode, 3> tree{{
        object(type_box, 0, 0x01, 2, 100, 100, 100, 60),
        object(type_box, 0, 0x01, 3, 10, 10, 20, 20),
        object(type_box, flag_last, 0x01, 4, 2, 2, 5, 5),
    }};
    // Each last child's `next` points back to its parent, which is how the walk climbs back up the
    // tree.
    Nested() {
        tree[0].first_child = tree[0].last_child = 1;
        tree[1].first_child = tree[1].last_child = 2;
        tree[1].next = 0;
        tree[2].next = 1;
    }
};

// Depth 1 leaves all three sample points in the root's fill 2. Depth 2 adds the child's fill 3,
// and depth 8 or -1 reaches the grandchild's fill 4.
TEST_F(DrawTest, DepthCountsTheLevelsDrawn) {
    struct Case {
        int16_t depth;
        int root, child, grandchild;
    };
    // Only a depth of exactly 0 stops the walk: a negative one never reaches it.
    for (Case c : {Case{0, BACKGROUND, BACKGROUND, BACKGROUND}, Case{1, 2, 2, 2}, Case{2, 2, 3, 3},
                   Case{8, 2, 3, 4}, Case{-1, 2, 3, 4}}) {
        fill_screen(BACKGROUND);
        Nested n;
        draw_object(n.tree.data(), 0, c.depth, 100, 100);
        EXPECT_EQ(pixel(150, 140), c.root) << c.depth;
        EXPECT_EQ(pixel(125, 125), c.child) << c.depth;
        EXPECT_EQ(pixel(113, 113), c.grandchild) << c.depth;
    }
}

// Hiding the child skips the grandchild as well. Hiding the root leaves the 100x60 box and one
// pixel around it (103x63) all in BACKGROUND.
TEST_F(DrawTest, HiddenObjectHidesItsWholeSubtree) {
    Nested n;
    n.tree[1].flags |= flag_hidden;
    draw_object(n.tree.data(), 0, 8, 100, 100);
    EXPECT_EQ(pixel(125, 125), 2);
    EXPECT_EQ(pixel(113, 113), 2);
    fill_screen(BACKGROUND);
    n.tree[0].flags |= flag_hidden;
    draw_object(n.tree.data(), 0, 8, 100, 100);
    EXPECT_EQ(count_colour(99, 99, 201, 161, BACKGROUND), 103 * 63);
}

// The open box draws no fill, so its area shows the root's fill 2, while its own child is still
// drawn.
TEST_F(DrawTest, OpenBoxIsNotFilled) {
    Nested n;
    n.tree[1].type = type_open_box;
    draw_object(n.tree.data(), 0, 8, 100, 100);
    EXPECT_EQ(pixel(125, 125), 2);
    EXPECT_EQ(pixel(113, 113), 4);
}

// Colours 0x11 give ink 1 on paper 0. Selecting the string swaps them, and pixel (135,110) in the
// blank part of the box shows the paper. For the selected edit field, cursor position 1 falls
// after "a", at 100 + 8 = 108. The cursor's line runs from 200 to 209, the 10 rows of the field,
// in line colour 3.
TEST_F(DrawTest, SelectedObjectExchangesColoursButEditFieldKeepsThem) {
    char text[] = "AB";
    ObjectNode o = object(type_string, 0, 0x11, 0, 100, 100, 40, 12);
    o.spec.string = text;
    draw_alone(o);
    EXPECT_TRUE(text_is_at(100, 106, "AB", 1, 0));
    EXPECT_EQ(pixel(135, 110), 0);

    o.flags = flag_selected;
    draw_alone(o);
    EXPECT_TRUE(text_is_at(100, 106, "AB", 0, 1));
    EXPECT_EQ(pixel(135, 110), 1);

    char field_text[8] = "ab";
    char templ[] = "____";
    TextFieldInfo info{field_text, templ, 'X', 8};
    ObjectNode field = object(type_edit, flag_selected, 0x11, 0, 100, 200, 40, 10);
    field.spec.field = &info;
    dialog_state->edit_cursor_pos = 1;
    set_line_colour(gfx->current_handle, 3);
    draw_alone(field);
    EXPECT_TRUE(text_is_at(100, 206, "ab__", 1, 0, 0, 0, 108));
    EXPECT_EQ(column_count(108, 200, 209, 3), 10);
    EXPECT_EQ(pixel(135, 208), 0);
    EXPECT_EQ(dialog_state->edit_cursor_line, (std::array<int16_t, 4>{108, 200, 108, 209}));
}

// With border 0 the frame lies one pixel outside the object (199 and 240). With border 1 it lies
// on the object's own edge pixels (200 and 239). flag_default adds the ring that is missing, but
// only on framed objects. Pixel (198,198) stays BACKGROUND in every case, so no ring lies further
// out.
TEST_F(DrawTest, FramesByBorderAndDefault) {
    struct Case {
        uint8_t flags, border;
        int outer, inner;
    };
    const Case cases[] = {
        {flag_framed, 0, 3, 0},
        {flag_framed, 1, BACKGROUND, 3},
        {flag_framed | flag_default, 1, 3, 3},
        {flag_framed | flag_default, 0, 3, 3},
        {flag_default, 0, BACKGROUND, 0},
        {flag_default, 1, BACKGROUND, 0},
        {0, 0, BACKGROUND, 0},
    };
    for (const Case& c : cases) {
        fill_screen(BACKGROUND);
        ObjectNode o = object(type_box, c.flags, 0x31, 0, 200, 200, 40, 20);
        o.border = c.border;
        draw_alone(o);
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " border " << int(c.border));
        EXPECT_EQ(pixel(199, 199), c.outer);
        EXPECT_EQ(pixel(240, 220), c.outer);
        EXPECT_EQ(pixel(200, 200), c.inner);
        EXPECT_EQ(pixel(239, 219), c.inner);
        EXPECT_EQ(pixel(220, 210), 0);
        EXPECT_EQ(pixel(198, 198), BACKGROUND);
    }
}

// The child's fill 4 covers the whole box, yet the edge pixel stays in frame colour 3, so the
// frame is drawn after the child.
TEST_F(DrawTest, FrameIsDrawnOverTheChildren) {
    std::array<ObjectNode, 2> tree{{
        object(type_box, flag_framed, 0x31, 0, 200, 200, 40, 20),
        object(type_box, flag_last, 0x01, 4, 0, 0, 40, 20),
    }};
    tree[0].border = 1;
    tree[0].first_child = tree[0].last_child = 1;
    tree[1].next = 0;
    draw_object(tree.data(), 0, 2, 200, 200);
    EXPECT_EQ(pixel(200, 200), 3);
    EXPECT_EQ(pixel(201, 201), 4);
}

// One cell of 8 pixels in a 24x16 box is centred at 100 + (24 - 8)/2 = 108. The four characters
// are not terminated, and all of them are drawn: 32 pixels in a 40-pixel box start at 104.
TEST_F(DrawTest, CharBoxIsAlwaysCentredAndReadsAllFourBytes) {
    ObjectNode o = object(type_char_box, 0, 0x01, 0, 100, 100, 24, 16);
    o.spec.chars[0] = 'A';
    draw_alone(o);
    EXPECT_TRUE(text_is_at(108, 110, "A", 1, 0));

    fill_screen(BACKGROUND);
    o = object(type_char_box, 0, 0x01, 0, 100, 100, 40, 9);
    for (int i = 0; i < 4; ++i) o.spec.chars[i] = static_cast<char>('A' + i);
    draw_alone(o);
    EXPECT_TRUE(text_is_at(104, 106, "ABCD", 1, 0));
}

// Framed and centred in 41x21, the text starts at 100 + (41 - 16)/2 = 112. Its top is at 100 + (21
// - 8)/2 = 106, giving baseline 112.
TEST_F(DrawTest, StringIsCentredOnlyWhenFramed) {
    char text[] = "Hi";
    ObjectNode o = object(type_string_alt, 0, 0x01, 0, 100, 100, 41, 21);
    o.spec.string = text;
    draw_alone(o);
    EXPECT_TRUE(text_is_at(100, 106, "Hi", 1, 0));
    o.flags = flag_framed;
    o.border = 1;
    draw_alone(o);
    EXPECT_TRUE(text_is_at(112, 112, "Hi", 1, 0));
}

// The disabled flag adds EFFECT_LIGHT, and the font is taken from the object's `font` field rather
// than from the current state.
TEST_F(DrawTest, DisabledTextIsLightAndFontComesFromTheObject) {
    char text[] = "AB";
    ObjectNode o = object(type_string, flag_disabled, 0x01, 0, 100, 100, 40, 20);
    o.spec.string = text;
    o.font = 1;
    draw_alone(o);
    EXPECT_TRUE(text_is_at(100, 113, "AB", 1, 0, EFFECT_LIGHT, 1));
}

// Text wider or taller than the box moves up or left. Height 5 with 8-pixel text gives -3/2, which
// is drawn at -2, so the division rounds down and not toward zero.
TEST_F(DrawTest, BoxTextCentringRoundsDownAndCheckMarkTakesTheFirstCell) {
    struct Case {
        int16_t w, h;
        const char* text;
        int dx, dy;
    };
    for (Case c : {Case{13, 9, "A", 2, 0}, Case{4, 8, "AB", -6, 0}, Case{8, 5, "A", 0, -2}}) {
        fill_screen(BACKGROUND);
        draw_box_text(200, 200, c.w, c.h, flag_framed, c.text);
        EXPECT_TRUE(text_is_at(200 + c.dx, 206 + c.dy, c.text, 1, 0)) << c.w << "x" << c.h;
    }
    fill_screen(BACKGROUND);
    // With the check-mark flag, the first character's cell shows glyph 8 in place of 'A', drawn
    // from the box's left edge without centring.
    draw_box_text(200, 200, 100, 10, flag_check_mark, "AB");
    EXPECT_TRUE(text_is_at(200, 206,
                           "\x08"
                           "B",
                           1, 0));
}

struct Merge {
    uint8_t type;
    const char* templ;
    const char* text;
    const char* shown;
};

// Each run of '_' placeholders takes text characters in order. Once the text runs out, the
// remaining placeholders are shown as they are. For "1/2", the '/' matches the character that
// closes the first run, so the run ends with a blank and "2" goes into the next run. A scrolling
// field keeps its last placeholder free and shows the tail of the text, for example "bcd_" for
// "abcd".
TEST_F(DrawTest, TemplatesMergeTheirText) {
    const Merge cases[] = {
        {type_formatted, "Date: __/__", "1234", "Date: 12/34"},
        {type_formatted, "Date: __/__", "12", "Date: 12/__"},
        {type_formatted, "Date: __/__", "", "Date: __/__"},
        {type_formatted, "__", "abc", "ab"},
        // A text character equal to the one closing a run ends the run.
        {type_formatted, "Date: __/__", "1/2", "Date: 1 /2_"},
        {type_formatted, "Date: __/__", "12/3", "Date: 12/3_"},
        // Edit fields pass over template characters the text has reached.
        {type_edit, "Date: __/__", "12", "Date: 12/__"},
        {type_edit, "Date: __/__", "123", "Date: 123_"},
        {type_edit, "Date: __/__", "1/2", "Date: 1 /2_"},
        {type_edit, "Name: ____", "", "Name: ____"},
        {type_edit, "No field", "abc", "No field"},
        {type_edit, "___", "abcde", "abc"},
        {type_scroll_edit, "____", "abc", "abc_"},
        {type_scroll_edit, "____", "abcd", "bcd_"},
        {type_scroll_edit, "____", "abcdef", "def_"},
    };
    for (const Merge& c : cases) {
        fill_screen(BACKGROUND);
        std::string templ = c.templ, text = c.text;
        TextFieldInfo info{text.data(), templ.data(), 'X', 0};
        ObjectNode o = object(c.type, 0, 0x01, 0, 100, 100, 200, 10);
        o.spec.field = &info;
        draw_alone(o);
        EXPECT_TRUE(text_is_at(100, 106, c.shown, 1, 0)) << c.templ << " / " << c.text;
        // Nothing is drawn after the shown text.
        int end = 100 + 8 * static_cast<int>(std::string(c.shown).size());
        EXPECT_EQ(count_colour(end, 100, 299, 109, 0), (299 - end + 1) * 10) << c.text;
    }
}

// The template gives a six-cell window. At the end of the path, five characters fill it with the
// last placeholder left free. With the cursor at 4, the window starts there and shows "e/user". An
// unselected field shows the end whatever the cursor position is.
TEST_F(DrawTest, AScrollingFieldBeingEditedShowsTheTextAroundItsCursor) {
    struct Case {
        int16_t pos;
        uint8_t flags;
        const char* shown;
    };
    const std::string path = "/home/user/" + std::string(300, 'x') + "/end";
    const Case cases[] = {
        {static_cast<int16_t>(path.size()), flag_selected, "x/end_"},
        {4, flag_selected, "e/user"},   // moved back into the head
        {0, flag_selected, "/home/"},
        {0, 0, "x/end_"},   // not being edited: the end
    };
    for (const Case& c : cases) {
        fill_screen(BACKGROUND);
        std::string templ = "______", text = path;
        // Its size leaves room for the text's terminator.
        TextFieldInfo info{text.data(), templ.data(), 'X', static_cast<int16_t>(text.size() + 1)};
        ObjectNode o = object(type_scroll_edit, c.flags, 0x01, 0, 100, 100, 200, 10);
        o.spec.field = &info;
        dialog_state->edit_cursor_pos = c.pos;
        draw_alone(o);
        const int cursor_x = (c.flags & flag_selected) ? dialog_state->edit_cursor_line[0] : -1;
        EXPECT_TRUE(text_is_at(100, 106, c.shown, 1, 0, 0, 0, cursor_x)) << c.pos;
    }
}

// The cursor's line runs from y 100 to 111, the field's 12 rows, in the line colour. Its x is 8
// pixels per cell from the field's left edge.
TEST_F(DrawTest, EditCursorStandsOnTheCellOfItsIndex) {
    struct Case {
        uint8_t type;
        const char* templ;
        const char* text;
        int16_t pos;
        int column;   // cells from the field's left edge
    };
    const Case cases[] = {
        {type_edit, "Name: ____", "", 0, 6},
        {type_edit, "Name: ____", "ab", 2, 8},
        {type_edit, "Name: ____", "abcd", 4, 10},
        {type_edit, "Name: ____", "abcd", 1, 7},
        {type_edit, "Date: __/__", "1/2", 2, 9},      // after the run's closing character
        {type_scroll_edit, "____", "abcdef", 6, 3},   // on the free last placeholder
        {type_scroll_edit, "____", "abcdef", 4, 1},
        {type_scroll_edit, "____", "abcdef", 1, 0},   // in the hidden head: the window follows
        {type_edit, "___", "abcde", 5, 5},            // past the shown text, as the index says
    };
    for (const Case& c : cases) {
        fill_screen(BACKGROUND);
        std::string templ = c.templ, text = c.text;
        TextFieldInfo info{text.data(), templ.data(), 'X', 0};
        ObjectNode o = object(c.type, flag_selected, 0x01, 0, 100, 100, 200, 12);
        o.spec.field = &info;
        dialog_state->edit_cursor_pos = c.pos;
        set_line_colour(gfx->current_handle, 3);
        draw_alone(o);
        int x = 100 + 8 * c.column;
        EXPECT_EQ(
            dialog_state->edit_cursor_line,
            (std::array<int16_t, 4>{static_cast<int16_t>(x), 100, static_cast<int16_t>(x), 111}))
            << c.templ << " / " << c.text << " at " << c.pos;
        EXPECT_EQ(column_count(x, 100, 111, 3), 12);
    }
}

TEST_F(DrawTest, FramedEditFieldCentresItsTemplate) {
    char text[8] = "ab";
    char templ[] = "____";
    TextFieldInfo info{text, templ, 'X', 8};
    ObjectNode o = object(type_edit, flag_framed | flag_selected, 0x01, 0, 100, 100, 100, 21);
    o.border = 1;
    o.spec.field = &info;
    dialog_state->edit_cursor_pos = 2;
    set_line_colour(gfx->current_handle, 3);
    draw_alone(o);
    // x + (100 - 32) / 2, y + 1 + (21 - 8) / 2; the cursor runs from there h rows.
    EXPECT_TRUE(text_is_at(134, 113, "ab__", 1, 0, 0, 0, 150));
    // The cursor stands two cells into the text, at 134 + 16 = 150, and runs 21 rows from the
    // text's top at 107 down to 127.
    EXPECT_EQ(dialog_state->edit_cursor_line, (std::array<int16_t, 4>{150, 107, 150, 127}));
}

TEST_F(DrawTest, LongTextsAndTemplatesStayInTheirBuffers) {
    // Only the first 255 template characters count: 255 placeholders take
    // the first 255 of the 400 characters (a scrolling field the last 254,
    // its last placeholder left free), and the cursor stands one cell per
    // character past them.
    std::string templ(300, '_'), text(400, 'q');
    TextFieldInfo info{text.data(), templ.data(), 'X', 0};
    struct Case {
        uint8_t type;
        int ink, paper;   // a selected formatted text shows inverted
        int cursor_x;
    };
    // A formatted text draws no cursor, so it keeps the -1 set below. The edit field places its
    // cursor 400 cells in, far beyond the 640-pixel screen.
    for (Case c : {Case{type_formatted, 0, 1, -1}, Case{type_edit, 1, 0, 8 * 400},
                   Case{type_scroll_edit, 1, 0, 8 * 254}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        fill_screen(BACKGROUND);
        // Reset for each case, so a case that draws no cursor shows -1 rather than the previous
        // case's value.
        dialog_state->edit_cursor_line = {-1, -1, -1, -1};
        ObjectNode o = object(c.type, flag_selected, 0x01, 0, 0, 100, 640, 10);
        o.spec.field = &info;
        dialog_state->edit_cursor_pos = 400;
        draw_alone(o);
        // Only 80 cells of 8 pixels fit across the screen, so only they can be compared.
        EXPECT_TRUE(text_is_at(0, 106, std::string(80, 'q').c_str(), c.ink, c.paper));
        EXPECT_EQ(dialog_state->edit_cursor_line[0], c.cursor_x);
    }
    // A text buffer full to its last byte, without terminator.
    char full[4] = {'a', 'b', 'c', 'd'};
    char short_templ[] = "______";
    // A size of 4 ends the buffer after 'd'. The six placeholders show the four characters and
    // then two placeholders.
    TextFieldInfo bounded{full, short_templ, 'X', 4};
    ObjectNode o = object(type_edit, 0, 0x01, 0, 100, 200, 100, 10);
    o.spec.field = &bounded;
    fill_screen(BACKGROUND);
    draw_alone(o);
    EXPECT_TRUE(text_is_at(100, 206, "abcd__", 1, 0));
}

// Drawing and erasing use the same stored line. Erasing paints it in colour 0 and leaves the
// chosen line colour 6 as it was.
TEST_F(DrawTest, EditCursorDrawsInLineColourAndErasesInColourZero) {
    dialog_state->edit_cursor_line = {300, 100, 300, 120};
    set_line_colour(gfx->current_handle, 6);
    edit_cursor(1);
    EXPECT_EQ(column_count(300, 100, 120, 6), 21);
    edit_cursor(0);
    EXPECT_EQ(column_count(300, 100, 120, 0), 21);
    EXPECT_EQ(gfx->line_colour, 6);
}

// Zero arguments leave the root's x, y, w and h as they are, while non-zero ones overwrite them in
// the tree. The child is drawn at the root's place plus its own offset: 50 + 10 = 60 and 60 + 10 =
// 70, giving baseline 76.
TEST_F(DrawTest, RedrawReplacesRootFieldsThatAreNotZero) {
    char text[] = "AB";
    std::array<ObjectNode, 2> tree{{
        object(type_box, 0, 0x01, 2, 50, 60, 100, 80),
        object(type_string, flag_last, 0x01, 0, 10, 10, 40, 10),
    }};
    tree[0].first_child = tree[0].last_child = 1;
    tree[1].next = 0;
    tree[1].spec.string = text;

    EXPECT_EQ(redraw_object(tree.data(), 1, 1, 0, 0, 0, 0), 1);
    EXPECT_EQ(tree[0].x, 50);
    EXPECT_EQ(tree[0].y, 60);
    EXPECT_TRUE(text_is_at(60, 76, "AB", 1, 0));
    EXPECT_EQ(pixel(55, 65), BACKGROUND);   // the root itself was not drawn

    fill_screen(BACKGROUND);
    redraw_object(tree.data(), 1, 1, 200, 0, 0, 0);
    EXPECT_EQ(tree[0].x, 200);
    EXPECT_EQ(tree[0].y, 60);
    EXPECT_TRUE(text_is_at(210, 76, "AB", 1, 0));

    redraw_object(tree.data(), 0, 8, 10, 20, 30, 40);
    EXPECT_EQ(tree[0].x, 10);
    EXPECT_EQ(tree[0].y, 20);
    EXPECT_EQ(tree[0].w, 30);
    EXPECT_EQ(tree[0].h, 40);
}

// The small clip set below does not hold during the redraw, since pixel (120,101) lies outside it
// and is still filled. After the redraw, every earlier drawing setting is back, and the clip
// covers the whole screen.
TEST_F(DrawTest, RedrawPutsTheDrawingStateBackAndClippingOff) {
    char text[] = "AB";
    ObjectNode o =
        object(type_string, flag_framed | flag_disabled | flag_last, 0x9A, 7, 100, 100, 40, 20);
    o.font = 1;
    o.spec.string = text;
    set_line_colour(gfx->current_handle, 11);
    set_text_colour(gfx->current_handle, 12);
    set_fill_colour(gfx->current_handle, 13);
    set_text_effects(gfx->current_handle, EFFECT_UNDERLINE);
    select_font(gfx->current_handle, 2);
    Corners small{5, 5, 10, 10};
    set_clip(gfx->current_handle, 1, &small);

    redraw_object(&o, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(pixel(120, 101), 7);   // it was drawn
    EXPECT_EQ(gfx->line_colour, 11);
    EXPECT_EQ(gfx->text_colour, 12);
    EXPECT_EQ(gfx->fill_colour, 13);
    EXPECT_EQ(gfx->text_effects, EFFECT_UNDERLINE);
    EXPECT_EQ(gfx->current_font_index, 2);
    EXPECT_EQ(gfx->clip_x1, 0);
    EXPECT_EQ(gfx->clip_y1, 0);
    EXPECT_EQ(gfx->clip_x2, 639);
    EXPECT_EQ(gfx->clip_y2, 479);
}

}   // namespace

// With no fonts listed, every pixel of the 60x20 box keeps its fill 3, so no glyph of "Hello" was
// drawn over it.
TEST_F(DrawTest, TreeDrawnBeforeAnyFontIsListedGetsItsBoxesButNoText) {
    clear_font_list();
    char text[] = "Hello";
    ObjectNode o = object(type_string, flag_framed, 0x11, 3, 10, 10, 60, 20);
    o.spec.string = text;
    draw_alone(o);
    EXPECT_EQ(pixel(30, 20), 3);
    EXPECT_EQ(count_colour(10, 10, 69, 29, 3), 60 * 20);
}
