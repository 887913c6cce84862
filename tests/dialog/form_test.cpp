/*
 * Drives the modal form loop do_form with scripted keyboard and pointer input from fake_device,
 * and checks its return value, its text editing, where its hit test lands and what it leaves on
 * screen. Each test builds a Dialog: six linked ObjectNodes plus TextFieldInfo records that point
 * into the Dialog's own buffers. run saves the area under the root with form_frame, draws the
 * tree, loads the script and calls do_form, then restores the area. The save must come first,
 * because the hit test measures from the saved corner. A script left unread fails the run, which
 * catches a form that ended too early.
 */
#include "dialog/form.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>
#include <optional>

#include "dialog/draw.h"
#include "dialog/frame.h"
#include "tree/tree.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "input/input.h"
#include "support/fake_device.h"
#include "support/headless.h"

namespace {

using fake_device::Step;

// Each key step pairs an Allegro scan code with the character code the form reads. The arrows
// carry code 0, so the form acts on their scan code alone.
Step enter() { return fake_device::key(KEY_ENTER, 13); }
Step tab() { return fake_device::key(KEY_TAB, 9); }
Step escape() { return fake_device::key(KEY_ESC, 27); }
Step backspace() { return fake_device::key(KEY_BACKSPACE, 8); }
Step del() { return fake_device::key(KEY_DEL, 127); }
Step left() { return fake_device::key(KEY_LEFT, 0); }
Step right() { return fake_device::key(KEY_RIGHT, 0); }
// The cast keeps characters above 127 from turning negative before they reach type_char.
Step type(char c) { return fake_device::type_char(static_cast<unsigned char>(c)); }

// A dialog with the root at (100, 100): edit fields 1 ("____"), 2 (hidden)
// and 3 (scrolling, 7 characters), "OK" (exit, default) and "Cancel" (exit,
// last in the array).
struct Dialog {
    // Eight bytes each, matching the length 8 in every TextFieldInfo. Value-initialised so each
    // field starts empty.
    std::array<char, 8> text_a{}, text_b{}, text_c{};
    char templ_a[5] = "____";
    char templ_b[5] = "____";
    char templ_c[7] = "______";
    char ok[3] = "OK";
    char cancel[7] = "Cancel";
    // The arguments are the text buffer, the template, the validation character and the buffer
    // length.
    TextFieldInfo a{text_a.data(), templ_a, 'X', 8};
    TextFieldInfo b{text_b.data(), templ_b, 'X', 8};
    TextFieldInfo c{text_c.data(), templ_c, 'X', 8};
    std::array<ObjectNode, 6> tree{};

    Dialog(const Dialog&) = delete;   // the records point into the buffers
    Dialog& operator=(const Dialog&) = delete;
    // Links the root's children 1 to 5 through next, with -1 meaning no child. Object 5's next is
    // 0, the root, and it carries flag_last. Child positions are relative to the root, which sits
    // at (100, 100).
    Dialog() {
        set(0, -1, 1, 5, type_box, 0, 100, 100, 300, 150);
        set(1, 2, -1, -1, type_edit, 0, 10, 10, 100, 10);
        set(2, 3, -1, -1, type_edit, flag_hidden, 10, 30, 100, 10);
        set(3, 4, -1, -1, type_scroll_edit, 0, 10, 50, 100, 10);
        set(4, 5, -1, -1, type_string, flag_exit | flag_default | flag_framed, 150, 70, 40, 12);
        set(5, 0, -1, -1, type_string, flag_exit | flag_framed | flag_last, 200, 70, 60, 12);
        // Edit objects find their record through spec.field and string objects find their label
        // through spec.string.
        tree[1].spec.field = &a;
        tree[2].spec.field = &b;
        tree[3].spec.field = &c;
        tree[4].spec.string = ok;
        tree[5].spec.string = cancel;
    }
    void set(int i, int16_t next, int16_t first, int16_t last, uint8_t type, uint8_t flags,
             int16_t x, int16_t y, int16_t w, int16_t h) {
        ObjectNode& o = tree[i];
        o.next = next;
        o.first_child = first;
        o.last_child = last;
        o.type = type;
        o.flags = flags;
        o.colours = 0x11;
        o.x = x;
        o.y = y;
        o.w = w;
        o.h = h;
    }
    // Where to put the pointer to hit object i: the hit test takes the saved
    // area's corner, one pixel up and left of the root, as the root's corner.
    Step over(int i, int dx = 2, int dy = 2) const {
        int16_t x = 0, y = 0;
        // object_offset gives where object i is drawn on screen, (300, 170) for Cancel. The
        // default step therefore moves to (301, 171).
        object_offset(tree.data(), static_cast<int16_t>(i), &x, &y);
        return fake_device::move(x - 1 + dx, y - 1 + dy);
    }
};

class FormTest : public HeadlessTest {
protected:
    // Fresh for every test: no dialog open, no menu bar.
    std::optional<Dialogs> dialogs;

    Dialog d;

    // Fonts and a 16 x 16 cursor sprite are set up for each test, and TearDown frees them in
    // reverse order so none outlives it.
    void SetUp() override {
        HeadlessTest::SetUp();
        list_builtin_fonts();
        dialogs.emplace();
        gfx->cursor_sprite = create_bitmap(16, 16);
    }
    void TearDown() override {
        dialogs.reset();
        clear_font_list();
        destroy_bitmap(gfx->cursor_sprite);
        gfx->cursor_sprite = nullptr;
        HeadlessTest::TearDown();
    }

    // Runs the dialog as every modal dialog does, with the scripted input.
    static int16_t run(Dialog& dialog, std::vector<Step> script, int16_t start = 0) {
        // Buttons up, as a new dialog normally finds them.
        fake_device::set_buttons(0);
        // Polling once makes the released buttons current before the form starts reading input.
        poll_input();
        ObjectNode& root = dialog.tree[0];
        // Saving before drawing lets the restore put back what lay under the dialog. It also fixes
        // the corner the hit test measures from.
        form_frame(FRAME_SAVE, 0, 0, 0, 0, root.x, root.y, root.w, root.h);
        redraw_object(dialog.tree.data(), 0, 8, 0, 0, 0, 0);
        fake_device::run_script(std::move(script));
        int16_t result = do_form(dialog.tree.data(), start);
        // An unconsumed script means do_form returned before reading all of its steps.
        EXPECT_TRUE(fake_device::script_done());
        form_frame(FRAME_RESTORE, 0, 0, 0, 0, root.x, root.y, root.w, root.h);
        return result;
    }
    int16_t run(std::vector<Step> script, int16_t start = 0) {
        return run(d, std::move(script), start);
    }
};

TEST_F(FormTest, TheCloseButtonEndsOnlyTheFormHoldingItsTree) {
    {
        // While this holder lives, a close event on d's tree answers with object 5.
        const FormClose close(d.tree.data(), 5);
        // The close ends the form with 5, and the 'x' typed before it is kept.
        EXPECT_EQ(run({type('x'), fake_device::close_window()}), 5);
        EXPECT_STREQ(d.text_a.data(), "x");
        EXPECT_TRUE(close_requested());   // left for the program to take
    }
    // Not held, or held for another tree: the form runs on until answered.
    EXPECT_EQ(run({fake_device::close_window(), fake_device::nothing(), enter()}), 4);
    // A holder for another Dialog's tree does not count for d, so enter again answers 4.
    Dialog other;
    const FormClose close(other.tree.data(), 5);
    EXPECT_EQ(run({fake_device::close_window(), fake_device::nothing(), enter()}), 4);
    // The closes that went unanswered leave a request pending for the program.
    EXPECT_TRUE(take_close_request());
}

TEST_F(FormTest, EnterEndsWithTheDefaultObjectSelected) {
    std::strcpy(d.text_a.data(), "ab");
    // Editing starts at the end of field 1, so 'x' follows "ab". Enter selects OK, the default,
    // and clears the field's selection.
    EXPECT_EQ(run({type('x'), enter()}), 4);
    EXPECT_STREQ(d.text_a.data(), "abx");
    EXPECT_TRUE(d.tree[4].flags & flag_selected);
    EXPECT_FALSE(d.tree[1].flags & flag_selected);
}

TEST_F(FormTest, EnterWithoutDefaultObjectIsIgnored) {
    d.tree[4].flags &= ~flag_default;
    // With no default object enter changes nothing, so only the press on Cancel ends the form.
    EXPECT_EQ(run({enter(), d.over(5), fake_device::press(1)}), 5);
}

TEST_F(FormTest, WithoutEditFieldOnlyEnterActs) {
    for (int i : {1, 2, 3}) d.tree[i].type = type_box;
    // Typing, tab and backspace find no field to act on, while enter still returns the default
    // object 4.
    EXPECT_EQ(run({type('x'), tab(), backspace(), enter()}), 4);
    EXPECT_FALSE(d.tree[1].flags & flag_selected);
}

// One edit row: starting text, validation character, keys sent before a closing enter, and the
// text expected after.
struct EditCase {
    const char* initial;
    int16_t validation;
    std::vector<Step> keys;
    const char* expected;
};

TEST_F(FormTest, KeysEditTheActiveField) {
    // Worked rows. In "abcd", two lefts put the cursor at 2, so 'y' is inserted there and 'd'
    // falls off the full field. Del, like backspace, removes the character left of the cursor, so
    // at position 0 both leave "abc". Escape empties the field. With '9', a '-' is kept only at
    // position 0, so "" becomes "-5". With 'A', the characters 0, a and F are kept and g is
    // dropped.
    const std::vector<EditCase> cases = {
        {"abcd", 'X', {type('x')}, "abcx"},   // full, at the end: replaces
        {"abcd", 'X', {type('x'), type('y')}, "abcy"},
        {"abcd", 'X', {left(), left(), type('y')}, "abyc"},   // full, in the middle: inserts
        {"ab", 'X', {left(), type('y')}, "ayb"},
        {"abc", 'X', {backspace()}, "ab"},
        {"abc", 'X', {del()}, "ab"},
        {"abc", 'X', {left(), del(), type('z')}, "azc"},
        {"abc", 'X', {left(), left(), left(), backspace(), del()}, "abc"},
        {"abc", 'X', {right(), type('d')}, "abcd"},
        {"abc", 'X', {escape(), type('z')}, "z"},
        {"", '9', {type('-'), type('-'), type('a'), type('5')}, "-5"},
        {"5", '9', {left(), type('-'), left(), type('-')}, "--5"},
        {"", 'A', {type('0'), type('a'), type('F'), type('g')}, "0aF"},
        {"", 'x', {type('g'), type('!')}, "g!"},
        {"ab", 'X', {fake_device::key(KEY_A, 0)}, "ab"},   // code 0 would end the text
    };
    for (const EditCase& c : cases) {
        // A new Dialog for each row, so no text or cursor carries over between rows.
        Dialog dialog;
        std::strcpy(dialog.text_a.data(), c.initial);
        dialog.a.validation = c.validation;
        std::vector<Step> script = c.keys;
        script.push_back(enter());
        run(dialog, script);
        EXPECT_STREQ(dialog.text_a.data(), c.expected)
            << c.initial << " (" << char(c.validation) << ")";
    }
}

TEST_F(FormTest, FieldThatFillsItsBufferIsCutToFit) {
    // A buffer of 4 bytes for a template of 4 places: at most 3 characters.
    std::array<char, 4> small = {'a', 'b', 'c', 'd'};
    d.a.text = small.data();
    d.a.length = 4;
    // "abcd" has no terminator and is cut to "abc". 'x' at the full end replaces 'c', giving
    // "abx". Left then 'y' inserts at 2 and pushes 'x' out, leaving "aby".
    run({type('x'), left(), type('y'), enter()});
    EXPECT_EQ(std::string(small.data(), 3), "aby");
    // The fourth byte is written as the terminator.
    EXPECT_EQ(small[3], '\0');
}

TEST_F(FormTest, TabSkipsHiddenFieldsAndWrapsFromTheLastObject) {
    std::strcpy(d.text_a.data(), "a");
    std::strcpy(d.text_c.data(), "c");
    // Field 1 starts active. Tab skips hidden field 2 to field 3, which gets '1'. The next tab
    // wraps from the last object back to field 1 for '2', and the third returns to field 3 for
    // '3'.
    run({tab(), type('1'), tab(), type('2'), tab(), type('3'), enter()});
    EXPECT_STREQ(d.text_a.data(), "a2");
    EXPECT_STREQ(d.text_b.data(), "");
    EXPECT_STREQ(d.text_c.data(), "c13");
}

TEST_F(FormTest, TabWithASingleFieldKeepsItsCursor) {
    d.tree[3].type = type_box;
    std::strcpy(d.text_a.data(), "ab");
    // With field 3 turned into a box, tab finds no other field and leaves the cursor where left
    // put it, so 'q' lands between a and b.
    run({left(), tab(), type('q'), enter()});
    EXPECT_STREQ(d.text_a.data(), "aqb");
}

TEST_F(FormTest, StartNamesTheFirstActiveField) {
    std::strcpy(d.text_c.data(), "c");
    // A start of 3 makes field 3 the one edited. Field 1 is never touched, and no field stays
    // selected after enter.
    run({type('q'), enter()}, 3);
    EXPECT_STREQ(d.text_c.data(), "cq");
    EXPECT_STREQ(d.text_a.data(), "");
    EXPECT_FALSE(d.tree[3].flags & flag_selected);
}

TEST_F(FormTest, PressOnAnotherFieldEditsItFromItsEnd) {
    std::strcpy(d.text_a.data(), "abc");
    std::strcpy(d.text_c.data(), "xyz");
    // The left only moves field 1's cursor. The press moves editing to field 3 with its cursor at
    // the end, so the next left puts '1' before 'z'.
    run({left(), d.over(3), fake_device::press(1), fake_device::release(), left(), type('1'),
         enter()});
    EXPECT_STREQ(d.text_c.data(), "xy1z");
    EXPECT_STREQ(d.text_a.data(), "abc");
    EXPECT_FALSE(d.tree[1].flags & flag_selected);
    EXPECT_FALSE(d.tree[3].flags & flag_selected);
}

TEST_F(FormTest, PressOnTheActiveFieldKeepsItsCursor) {
    std::strcpy(d.text_a.data(), "abc");
    // Two lefts put the cursor at 1. Pressing field 1 itself keeps it there, so 'z' lands after
    // 'a'.
    run({left(), left(), d.over(1), fake_device::press(1), fake_device::release(), type('z'),
         enter()});
    EXPECT_STREQ(d.text_a.data(), "azbc");
}

TEST_F(FormTest, PressOutsideTheDialogActsOnNothing) {
    // Whatever the pointer crossed on its way out: an exit object, another
    // field, nothing at all; either button; one pixel past the dialog's corner.
    std::strcpy(d.text_c.data(), "c");
    const std::vector<Step> ways_out[] = {
        {fake_device::move(5, 5), fake_device::press(1)},
        {d.over(5), fake_device::move(5, 5), fake_device::press(1)},
        {d.over(4), fake_device::move(639, 479), fake_device::press(2)},
        {d.over(3), fake_device::move(5, 5), fake_device::press(1)},
        {d.over(5), fake_device::move(100 + 300, 100 + 150), fake_device::press(1)},
    };
    for (const auto& way : ways_out) {
        std::vector<Step> script = way;
        script.insert(script.end(), {fake_device::release(), type('x'), enter()});
        // d is shared by every run, so field 1 is emptied each time. Field 3 keeps "c" throughout,
        // since nothing may reach it.
        d.text_a.fill(0);
        // Each way ends on enter, so a press outside neither ended the form nor selected an exit.
        EXPECT_EQ(run(script), 4);
        // The typing still went to the first field, not to the one crossed.
        EXPECT_STREQ(d.text_a.data(), "x");
        EXPECT_STREQ(d.text_c.data(), "c");
    }
    // Back inside, hovering works as before.
    EXPECT_EQ(run({fake_device::move(5, 5), d.over(5), fake_device::press(1)}), 5);
}

TEST_F(FormTest, AFillGivesWayToTheFirstCharacterTyped) {
    struct Case {
        const char* before;
        std::vector<Step> keys;
        const char* after;
    };
    // Any text containing '*' counts as a fill.
    auto is_fill = [](const char* text) { return std::strchr(text, '*') != nullptr; };
    // Traces: "*.pc" followed by 'l' and 'a' becomes "la". A backspace first turns the fill into
    // ordinary text, so 'x' follows "*.p". Two tabs leave field 3 and come back, and the fill
    // still gives way.
    const Case cases[] = {
        {"*.pc", {type('l'), type('a')}, "la"},
        {"*.pc", {backspace(), type('x')}, "*.px"},   // editing the fill itself
        {"*.pc", {escape(), type('x')}, "x"},
        {"*.pc", {left(), type('x')}, "*.pxc"},
        {"*.pc", {tab(), tab(), type('x')}, "x"},   // back to it, still holding the fill
        {"ab", {type('c')}, "abc"},                 // not a fill
    };
    for (const Case& c : cases) {
        Dialog dialog;
        std::strcpy(dialog.text_c.data(), c.before);
        std::vector<Step> script = c.keys;
        script.push_back(enter());
        // The same setup as run, minus drawing the tree. do_form starts in field 3 with a fill
        // rule for object 3.
        fake_device::set_buttons(0);
        poll_input();
        ObjectNode& root = dialog.tree[0];
        form_frame(FRAME_SAVE, 0, 0, 0, 0, root.x, root.y, root.w, root.h);
        fake_device::run_script(std::move(script));
        EXPECT_EQ(do_form(dialog.tree.data(), 3, FormFill{3, is_fill}), 4);
        form_frame(FRAME_RESTORE, 0, 0, 0, 0, root.x, root.y, root.w, root.h);
        EXPECT_STREQ(dialog.text_c.data(), c.after) << c.before;
    }
}

TEST_F(FormTest, PointerIsMeasuredAgainstTheTopSavedArea) {
    struct Case {
        int16_t root_x, root_y;
        int px, py;
        int16_t expected;
    };
    // Cancel lies at (200, 70) in the root, 60 x 12.
    const Case cases[] = {
        {100, 100, 299, 169, 5},   // one pixel left of and above where it is drawn
        {100, 100, 358, 180, 5},
        {100, 100, 359, 180, 4},   // its drawn right column is not part of
                                   // it
        {100, 100, 358, 181, 4},
        {0, 100, 199, 169, 4},   // at the screen edge the corner is not
                                 // moved
        {0, 100, 200, 169, 5},
        {0, 0, 259, 81, 5},
        {0, 0, 259, 82, 4},
    };
    // With the root at (100, 100) the saved corner is (99, 99), so Cancel covers x 299 to 358 and
    // y 169 to 180. With the root at x 0 the corner stays at 0, so Cancel starts at x 200. With
    // the root at (0, 0) its rows run from 70 to 81.
    for (const Case& c : cases) {
        Dialog dialog;
        dialog.tree[0].x = c.root_x;
        dialog.tree[0].y = c.root_y;
        std::vector<Step> script = {fake_device::move(c.px, c.py), fake_device::press(1)};
        // A miss must not end the form, so release and enter end it with the default 4.
        if (c.expected != 5) script.insert(script.end(), {fake_device::release(), enter()});
        EXPECT_EQ(run(dialog, script), c.expected)
            << c.root_x << "," << c.root_y << " at " << c.px << "," << c.py;
    }
}

TEST_F(FormTest, TextBeamOverEditFieldsAndTheShapeRestoredAtTheEnd) {
    // The busy shape is set first so the last check can see that the form put back the shape it
    // found.
    set_cursor(CURSOR_BUSY);
    std::vector<int> shapes;
    // A step that runs code instead of sending input, recording the pointer shape at that point in
    // the script.
    Step record = [&] { shapes.push_back(gfx->current_cursor_shape); };
    run({d.over(1), record, d.over(4), record, d.over(3), record, fake_device::move(5, 5), record,
         d.over(2), record, d.over(5), record, fake_device::press(1)});
    // Over a field, over OK, over another field, outside (the arrow), over
    // the hidden field (the root: arrow), over Cancel.
    EXPECT_EQ(shapes, (std::vector<int>{CURSOR_TEXT_BEAM, CURSOR_ARROW, CURSOR_TEXT_BEAM,
                                        CURSOR_ARROW, CURSOR_ARROW, CURSOR_ARROW}));
    // After the form ends, the shape set before it is shown again.
    EXPECT_EQ(gfx->current_cursor_shape, CURSOR_BUSY);
}

TEST_F(FormTest, ExitPressEndsTheFormWhileEditing) {
    std::strcpy(d.text_a.data(), "ab");
    // Pressing Cancel while field 1 is being edited ends the form at once and keeps the 'c' typed.
    EXPECT_EQ(run({type('c'), d.over(5), fake_device::press(1)}), 5);
    EXPECT_STREQ(d.text_a.data(), "abc");
    EXPECT_TRUE(d.tree[5].flags & flag_selected);
    EXPECT_FALSE(d.tree[1].flags & flag_selected);
}

TEST_F(FormTest, EveryKeyRedrawsTheFieldWithItsCursor) {
    ObjectNode& root = d.tree[0];
    form_frame(FRAME_SAVE, 0, 0, 0, 0, root.x, root.y, root.w, root.h);
    redraw_object(d.tree.data(), 0, 8, 0, 0, 0, 0);
    // After 'x', 'y' and left, field 1 holds "xy" with its cursor at 1.
    fake_device::run_script({type('x'), type('y'), left(), enter()});
    do_form(d.tree.data(), 0);
    // A copy of the whole screen as the form left it.
    BITMAP* shown = create_bitmap(640, 480);
    blit(screen, shown, 0, 0, 0, 0, 640, 480);

    // The same field drawn afresh, being edited with the cursor after 'x'.
    d.tree[1].flags |= flag_selected;
    dialog_state->edit_cursor_pos = 1;
    redraw_object(d.tree.data(), 1, 1, 0, 0, 0, 0);
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (getpixel(screen, x, y) != getpixel(shown, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    destroy_bitmap(shown);
    // Puts back the area saved before the form, as run does.
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, root.x, root.y, root.w, root.h);
}

}   // namespace
