/*
 * Drives the editor through scripted fake-device steps and checks what it leaves in the picture
 * buffer, on the screen and in the directories. Each test builds a list of Steps (pointer moves,
 * presses, keys, Shift holds and checks that run mid-loop), hands it to the fake device and then
 * runs run_editor or run_session, which consume it until Quit. EditorTest adds colour range
 * 16..19, selector helpers and the list of selector titles seen. SessionTest starts from a black
 * screen inside the temporary directory. The script must be set before the loop runs, and each
 * loop's final press must be let go before the next script starts.
 */
#include "app/editor.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editor_fixture.h"
#include "app/startup.h"
#include "device/device.h"
#include "dialog/frame.h"
#include "tree/tree.h"
#include "gfx/text.h"
#include "input/input.h"
#include "support/fake_device.h"

namespace {

using fake_device::Step;
using Steps = std::vector<Step>;

// Takes `a` by value and appends `b`, so chained `+` builds a script left to right without
// changing either operand.
Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pointer onto (x, y), then the buttons down and up again.
Steps click(int x, int y, int buttons = 1) {
    // `buttons` is a mask for the press; the zone cases use 1, 2 and 3, and only 2 changes the
    // last colour.
    return {fake_device::move(x, y), fake_device::press(buttons), fake_device::release()};
}

// Time for the editor's 4 ms wait to end at least once.
Steps settle() { return {fake_device::ticks(5), fake_device::ticks(5)}; }

// Casting each char through unsigned char keeps bytes above 127 from becoming negative character
// codes.
Steps keys(const std::string& text) {
    Steps steps;
    for (char c : text) steps.push_back(fake_device::type_char(static_cast<unsigned char>(c)));
    return steps;
}

// Enter carries character 13 along with its scancode, as the selector and alerts read it.
Step enter() { return fake_device::key(KEY_ENTER, 13); }

// "Quit", the last thing every script of the editor loop does.
Steps quit() { return {fake_device::move(320, 408), fake_device::press(1)}; }

// Copies the Allegro screen row by row through its line pointers into one 640 by 480 buffer
// (307200 bytes) so whole screens can be compared for equality.
std::vector<uint8_t> whole_screen() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 480; ++y)
        pixels.insert(pixels.end(), screen->line[y], screen->line[y] + 640);
    return pixels;
}

std::string working_directory() {
    char cwd[PATH_MAX];
    // Gives an empty string when getcwd fails, so a path comparison fails instead of reading an
    // unset buffer.
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

class EditorTest : public EditorFixture {
protected:
    // The zone cases reset to this same range of 16..19, and the text colour is set to the first
    // colour so drawing starts from it.
    void SetUp() override {
        EditorFixture::SetUp();
        editor.panels.first_colour = 16;
        editor.panels.last_colour = 19;
        set_text_colour(gfx->current_handle, editor.panels.first_colour);
    }

    // Notes the title of the file selector that is open when this step runs.
    Step note_selector() {
        // Reads the title from the selector tree at the moment this step runs, so `dialogs`
        // records each selector in the order it opened.
        return [this] {
            dialogs.emplace_back(resource_state->selector_tree[selector_node::title].spec.string);
        };
    }
    // Presses a button of the open file selector.
    Steps selector_button(int16_t node) {
        Step aim = [node] {
            int16_t x = 0, y = 0;
            // object_offset gives the node's position on screen, and the pointer lands 4 pixels
            // inside its top-left corner so the press falls on the button.
            object_offset(resource_state->selector_tree, node, &x, &y);
            fake_device::set_pointer(x + 4, y + 4);
        };
        // The title is noted first, while the selector is still open, and then the pointer is
        // aimed, pressed and released.
        return {note_selector(), aim, fake_device::press(1), fake_device::release()};
    }
    Steps cancel_selector() { return selector_button(selector_node::cancel); }
    // Types a file name into the open selector and confirms it (Enter applies
    // the typed name, a second Enter takes it). After each Enter the selector
    // reads the buttons once, which takes a poll of its own.
    Steps choose_in_selector(const std::string& name) {
        // Escape goes first, before the name is typed; each Enter is followed by an empty step for
        // the selector's button poll.
        return Steps{note_selector(), fake_device::key(KEY_ESC, 27)} + keys(name) +
               Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    }
    Step check(std::function<void()> f) {
        // The wrapped function runs only when the device reaches this step, so it sees the loop's
        // state at that point.
        return [f] { f(); };
    }

    // Runs the editor loop on the script, which must end with "Quit".
    void run_editor_on(const Steps& steps) {
        // The script has to be queued before run_editor starts, because the loop reads its input
        // from it.
        fake_device::run_script(steps);
        run_editor(editor);
        // If the script is unused at the end, the loop stopped before its final Quit.
        EXPECT_TRUE(fake_device::script_done());
        release_buttons();
    }
    // The press that ended a loop is let go, so the next script's press is new.
    static void release_buttons() {
        // An empty script with no buttons down, read by one poll, makes the input layer see the
        // release, so the next script's first press counts as new.
        fake_device::run_script({});
        fake_device::set_buttons(0);
        poll_input();
    }

    // A PCX file of the patterned picture in the temporary directory.
    void write_picture_file(const char* name) {
        // The name buffer is cleared and then replaced, and the directory is changed to tmp before
        // save_picture writes the file there.
        editor.folders.picture_name[0] = '\0';
        std::strcpy(editor.folders.picture_name, name);
        ASSERT_EQ(chdir(tmp.c_str()), 0);
        ASSERT_TRUE(save_picture(editor));
    }

    // Selector titles in the order they opened, filled by note_selector.
    std::vector<std::string> dialogs;
};

// One press and what it must cause; `expect` runs after the loop has ended.
struct ZoneCase {
    const char* name;
    int x, y, buttons;
    const char* dialog;      // title of the file selector the press opens, or null
    bool screen_unchanged;   // nothing drawn, or all of it taken away again
    std::function<void()> expect;
};

// The cases sit on both sides of zone borders: (479, 360) loads and (480, 360) saves, and (447,
// 380) is Undo Text while (448, 380) switches the mode.
TEST_F(EditorTest, APressActsByTheZoneItFallsIn) {
    auto nothing_else = [] {};
    const ZoneCase cases[] = {
        {"(479, 360) loads a picture", 479, 360, 1, "Pick image", true, nothing_else},
        {"(480, 360) saves the picture", 480, 360, 1, "Saving", true, nothing_else},
        {"(540, 380) loads a font", 540, 380, 1, "Pick a font", true, nothing_else},
        {"(639, 369) loads a font", 639, 369, 1, "Pick a font", true, nothing_else},
        {"(448, 380) switches the mode", 448, 380, 1, nullptr, false,
         [this] { EXPECT_EQ(editor.caption.spotted, 1); }},
        {"(539, 380) switches the mode", 539, 380, 1, nullptr, false,
         [this] { EXPECT_EQ(editor.caption.spotted, 1); }},
        {"(447, 380) is Undo Text", 447, 380, 1, nullptr, true,
         [this] { EXPECT_EQ(editor.caption.spotted, 0); }},
        {"(320, 409) is nothing", 320, 409, 1, nullptr, true, nothing_else},
        {"(100, 223) is nothing", 100, 223, 1, nullptr, true, nothing_else},
        {"(100, 404) is nothing", 100, 404, 1, nullptr, true, nothing_else},
        {"(319, 200) is nothing", 319, 200, 1, nullptr, true, nothing_else},
        {"(100, 208) on the status line is nothing", 100, 208, 1, nullptr, true, nothing_else},
        {"(400, 20) on the caption font's sample", 400, 20, 1, nullptr, true,
         [this] { EXPECT_EQ(editor.panels.current_font, 1); }},
        {"(400, 348) below the last sample", 400, 348, 1, nullptr, true,
         [this] { EXPECT_EQ(editor.panels.current_font, 1); }},
        {"(320, 36) chooses font 2", 320, 36, 1, nullptr, false,
         [this] { EXPECT_EQ(editor.panels.current_font, 2); }},
        {"(639, 0) chooses font 0", 639, 0, 1, nullptr, false,
         [this] { EXPECT_EQ(editor.panels.current_font, 0); }},
        {"(319, 224) picks colour 31 first", 319, 224, 1, nullptr, false,
         [this] { EXPECT_EQ(editor.panels.first_colour, 31); }},
        {"(0, 403) picks colour 240 first", 0, 403, 1, nullptr, false,
         [this] { EXPECT_EQ(editor.panels.first_colour, 240); }},
        {"both buttons pick the first colour", 0, 403, 3, nullptr, false,
         [this] { EXPECT_EQ(editor.panels.first_colour, 240); }},
        {"the right button picks the last colour", 100, 300, 2, nullptr, false,
         [this] {
             // The right button moves only the last colour of the range to 117, and the first
             // colour stays at 16.
             EXPECT_EQ(editor.panels.first_colour, 16);
             EXPECT_EQ(editor.panels.last_colour, 117);
         }},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Colours, mode, font and noted titles are reset each time so that one case's press cannot
        // change what the next case sees.
        editor.panels.first_colour = 16;
        editor.panels.last_colour = 19;
        editor.caption.spotted = 0;
        choose_font(editor, 1);
        dialogs.clear();
        const std::vector<uint8_t> before = whole_screen();
        Steps steps = click(c.x, c.y, c.buttons);
        // A cancel is scripted only when a selector opens; otherwise the cancel's steps would be
        // left over and script_done would fail.
        if (c.dialog) steps = steps + cancel_selector();
        run_editor_on(steps + quit());
        if (c.dialog) {
            EXPECT_EQ(dialogs, std::vector<std::string>{c.dialog});
        } else {
            EXPECT_TRUE(dialogs.empty());
        }
        // Cases that draw (a colour pick, a font choice, a mode switch) leave the screen changed,
        // so the screen is compared only where nothing should remain.
        if (c.screen_unchanged) {
            EXPECT_EQ(whole_screen(), before);
        }
        c.expect();
    }
}

TEST_F(EditorTest, QuitEndsTheLoopAtOnce) {
    // Quit is tried at two positions; the click at (0, 403) after it would pick colour 240 if the
    // loop went on.
    for (auto [x, y] : {std::pair{320, 408}, std::pair{543, 389}}) {
        fake_device::run_script(click(x, y) + click(0, 403));
        run_editor(editor);
        // The unread click shows the loop ended at the Quit press.
        EXPECT_FALSE(fake_device::script_done());
        EXPECT_EQ(editor.panels.first_colour, 16);
        release_buttons();
    }
}

// "Hi" is typed and the pointer rests at (50, 50): the preview hides the pointer and sits at the
// pointer, and the buffer is untouched. A click stamps the caption into the buffer. Moving to
// (400, 300) gives the pointer back with the stamp still shown. The press at (400, 380) undoes the
// stamp.
TEST_F(EditorTest, TheCaptionFollowsThePointerAndAPressStampsItUntilUndone) {
    // Filled inside a check by reference, so it holds the buffer as it was right after the stamp.
    std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> stamped{};
    run_editor_on(
        keys("Hi") + settle() + Steps{fake_device::move(50, 50)} + settle() + Steps{check([this] {
            EXPECT_EQ(gfx->cursor_hide_count, 1);
            EXPECT_EQ(editor.caption.preview.dest.x1, 50);
            EXPECT_EQ(editor.caption.preview.dest.y1, 50);
            // The preview is drawn only on the screen; the picture buffer still holds the original
            // pattern.
            EXPECT_TRUE(editor.picture.pixels == original);
        })} +
        click(50, 50) + settle() +
        Steps{check([&] { stamped = editor.picture.pixels; }), fake_device::move(400, 300)} +
        settle() + Steps{check([this, &stamped] {
            EXPECT_EQ(gfx->cursor_hide_count, 0);
            EXPECT_TRUE(picture_is(stamped));
        })} +
        // Undoing the only stamp leaves nothing to ask about.
        click(400, 380) + settle() + quit());
    // The stamp changed the picture, and Undo Text restored both the buffer and the screen.
    EXPECT_NE(stamped, original);
    EXPECT_TRUE(picture_is(original));
}

// With an empty caption, moving over the picture hides nothing and draws nothing.
TEST_F(EditorTest, WithoutACaptionThePointerStaysOverThePicture) {
    run_editor_on(Steps{fake_device::move(50, 50)} + settle() + Steps{fake_device::move(60, 70)} +
                  settle() + Steps{check([this] {
                      EXPECT_EQ(gfx->cursor_hide_count, 0);
                      EXPECT_TRUE(picture_is(original));
                  })} +
                  quit());
}

// Escape and then Backspace empty the caption while the pointer is over the picture. Each time the
// preview must leave the screen and the hide count must drop back to 0, and typing again brings
// the preview back.
TEST_F(EditorTest, ACaptionEmptiedOverThePictureTakesItsPreviewAwayAndGivesThePointerBack) {
    auto no_preview = [this] {
        EXPECT_EQ(gfx->cursor_hide_count, 0);
        EXPECT_TRUE(picture_is(original));
    };
    run_editor_on(keys("Hi") + Steps{fake_device::move(50, 50)} + settle() +
                  Steps{fake_device::key(KEY_ESC, 27)} + settle() + Steps{check(no_preview)} +
                  Steps{fake_device::move(80, 90)} + settle() + Steps{check(no_preview)} +
                  // Typed again over the picture: the next move shows the editor.caption.preview.
                  keys("A") + Steps{fake_device::move(70, 70)} + settle() + Steps{check([this] {
                      EXPECT_EQ(gfx->cursor_hide_count, 1);
                      // The screen differs from the original while the buffer does not, so the
                      // difference is only the preview.
                      EXPECT_FALSE(picture_is(original));
                      EXPECT_TRUE(editor.picture.pixels == original);
                  })} +
                  Steps{fake_device::move(400, 300)} + settle() + Steps{check(no_preview)} +
                  // Emptied by Backspace this time.
                  Steps{fake_device::move(70, 70)} + settle() +
                  Steps{fake_device::key(KEY_BACKSPACE, 8)} + settle() + Steps{check(no_preview)} +
                  quit());
    // Backspace removed the single "A", leaving the caption empty.
    EXPECT_STREQ(editor.caption.text, "");
}

// Latin-1 letters typed on the keyboard reach the caption as their codes and
// count in its width; C1 control codes add nothing; Backspace takes one
// character. Every glyph of the font is 2 pixels wide but é, 5.
TEST_F(EditorTest, TypedLatin1LettersJoinTheCaptionAndCountInItsWidth) {
    // One width for each code from 32 to 255 (224 entries); é sits at index 0xE9 - 32 = 201 and is
    // given width 5.
    std::vector<int> widths(256 - 32, 2);
    widths[0xE9 - 32] = 5;
    std::vector<uint8_t> latin1 = build_font(solid_font(widths, 6, 5));
    // The start-up fonts take indices 0 to 2, so the next font added must get index 3.
    ASSERT_EQ(add_font(gfx->current_handle, latin1.data(), latin1.size()), 3);
    choose_font(editor, 3);
    // 0x85 lies in the C1 range and must be dropped; 0xA0, 0xDF and 0xFF are kept, and the last
    // two keys have no scancode.
    run_editor_on(Steps{fake_device::key(KEY_C, 'C'), fake_device::key(KEY_A, 'a'),
                        fake_device::key(KEY_F, 'f'), fake_device::key(KEY_E, 0xE9),
                        fake_device::key(KEY_A, 0x85), fake_device::key(0, 0xA0),
                        fake_device::key(KEY_S, 0xDF), fake_device::key(0, 0xFF)} +
                  settle() + Steps{check([this] {
                      EXPECT_STREQ(editor.caption.text, "Caf\xE9\xA0\xDF\xFF");
                      // Six glyphs of width 2 (C, a, f, 0xA0, 0xDF, 0xFF) plus é at 5 give 17.
                      EXPECT_EQ(editor.caption.width, 2 * 6 + 5);
                  })} +
                  Steps{fake_device::key(KEY_BACKSPACE, 8), fake_device::key(KEY_BACKSPACE, 8),
                        fake_device::key(KEY_BACKSPACE, 8)} +
                  settle() + quit());
    // The three Backspaces remove 0xFF, 0xDF and 0xA0 in turn, leaving "Café" of width 3 * 2 + 5 =
    // 11.
    EXPECT_STREQ(editor.caption.text, "Caf\xE9");
    EXPECT_EQ(editor.caption.width, 2 * 3 + 5);
}

TEST_F(EditorTest, TheModeButtonChangesItsLabelAndTheCaptionAtOnce) {
    // Reads the label area (x 452 to 507, y 375 to 390), draws `text` there in font 1 and colour
    // 1, and reads the area again. The two readings are equal when the text's ink is already
    // there. The screen is saved to a bitmap and put back, so the check leaves no trace.
    auto label_shows = [](const char* text) {
        std::vector<int> shown;
        for (int y = 375; y < 391; ++y)
            for (int x = 452; x < 452 + 56; ++x) shown.push_back(pixel(x, y));
        BITMAP* saved = create_bitmap(640, 480);
        blit(screen, saved, 0, 0, 0, 0, 640, 480);
        select_font(gfx->current_handle, 1);
        set_text_colour(gfx->current_handle, 1);
        draw_text(gfx->current_handle, 452, 388, text);
        std::vector<int> expected;
        for (int y = 375; y < 391; ++y)
            for (int x = 452; x < 452 + 56; ++x) expected.push_back(pixel(x, y));
        blit(saved, screen, 0, 0, 0, 0, 640, 480);
        destroy_bitmap(saved);
        return shown == expected;
    };
    std::vector<int> caption_line;
    // A 16 by 16 sample at the left end of the caption line, where "Hi" is shown.
    auto caption_pixels = [] {
        std::vector<int> pixels;
        for (int y = 455; y < 471; ++y)
            for (int x = 0; x < 16; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    };
    // The static screen is drawn first so that the mode button's label exists to be checked.
    draw_static_screen(editor);
    // A run of many colours: stripes one colour a column, spots at random.
    pick_colour(editor, 52, true);
    // The range 52..92 holds 41 colours, so stripes and spots give different pixels.
    pick_colour(editor, 92, false);
    run_editor_on(keys("Hi") + settle() + Steps{check([&] { caption_line = caption_pixels(); })} +
                  click(500, 380) + settle() + Steps{check([&] {
                      EXPECT_EQ(editor.caption.spotted, 1);
                      EXPECT_TRUE(label_shows("Spotted"));
                      // Switching the mode redraws the caption line at once, before any other
                      // input.
                      EXPECT_NE(caption_pixels(), caption_line);
                      EXPECT_EQ(gfx->cursor_hide_count, 0);
                  })} +
                  click(500, 380) + settle() + quit());
    EXPECT_EQ(editor.caption.spotted, 0);
    EXPECT_TRUE(label_shows("Striped"));
    // Switching back reproduces the striped pixels exactly.
    EXPECT_EQ(caption_pixels(), caption_line);
}

// A key pressed with Control held, as the device layer reports it.
Step control(int scancode, int character) {
    return [scancode, character] {
        // Packs the Control flag, the scancode shifted left by 8 and the character in the low byte
        // into one queued key.
        fake_device::queue_key(device::KEY_WITH_CONTROL | scancode << 8 | character);
    };
}

TEST_F(EditorTest, KeysStandForTheButtonsAndTypeNothing) {
    std::string caption_before;
    auto caption_kept = [this, &caption_before] {
        return check([this, &caption_before] {
            EXPECT_EQ(std::string(editor.caption.text), caption_before);
        });
    };
    bool helped = false;
    std::vector<std::string> pages;
    // Records whether the dialog save stack is empty at the moment this step runs.
    auto help_open = check([&helped] { helped = dialog_state->save_stack.depth == 0; });
    run_editor_on(
        keys("Hi") + click(100, 80) + settle() +
        Steps{check([this, &caption_before] { caption_before = editor.caption.text; })} +
        // Control+Z is Undo Text; the preview stands again over
        // the picture as it was.
        Steps{control(KEY_Z, 26)} + settle() +
        Steps{check([this] { EXPECT_EQ(editor.picture.pixels, original); }), caption_kept()} +
        // Control+O and Control+S open their selectors.
        Steps{control(KEY_O, 15)} + settle() + cancel_selector() + settle() +
        Steps{control(KEY_S, 19)} + settle() + cancel_selector() + settle() +
        // F1 shows the help in pages: Enter turns to the next, Escape closes.
        Steps{fake_device::key(KEY_F1, 0)} + settle() + Steps{help_open, enter()} +
        Steps{check([&pages] { pages.push_back(resource_state->alert_tree[2].spec.string); }),
              fake_device::key(KEY_ESC, 27)} +
        settle() +
        // Chords standing for nothing type nothing.
        Steps{control(KEY_1, '1'), control(KEY_OPENBRACE, 27), control(KEY_A, 1)} + settle() +
        Steps{caption_kept()} +
        // Control+Q is Quit.
        Steps{control(KEY_Q, 17)});
    // Only Control+O and Control+S opened selectors; F1 and the other chords opened none.
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Pick image", "Saving"}));
    EXPECT_TRUE(helped);
    // The help text noted after Enter is the second page.
    EXPECT_EQ(pages, std::vector<std::string>{"With the pointer on the picture"});
    // None of the control chords added a character to the caption.
    EXPECT_EQ(std::string(editor.caption.text), "Hi");
}

// Shift held across the chord, as the editor reads it when the key arrives.
Steps with_shift(const Step& step) {
    // The empty step lets the key be read while Shift is still held; Shift is let go only after
    // that.
    return {[] { fake_device::hold_key(KEY_LSHIFT, true); }, step, fake_device::nothing(),
            [] { fake_device::hold_key(KEY_LSHIFT, false); }};
}

TEST_F(EditorTest, ControlZUndoesAndControlYOrControlShiftZRedoes) {
    std::vector<std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT>> seen;
    const Step note = check([this, &seen] { seen.push_back(editor.picture.pixels); });
    // There are two stamps, at (100, 80) and (20, 150). A snapshot is taken before each undo or
    // redo and one at the end. `changed` is cleared before Quit so that Quit has nothing to ask
    // about.
    run_editor_on(keys("Hi") + click(100, 80) + settle() + click(20, 150) + settle() +
                  Steps{note, control(KEY_Z, 26)} + settle() + Steps{note, control(KEY_Z, 26)} +
                  settle() + Steps{note, control(KEY_Y, 25)} + settle() + Steps{note} +
                  with_shift(control(KEY_Z, 26)) + settle() +
                  Steps{note, check([this] { editor.picture.changed = false; })} + quit());
    ASSERT_EQ(seen.size(), 5u);
    // seen[0] holds both stamps and seen[1] only the first.
    EXPECT_NE(seen[0], seen[1]) << "the second stamp taken back";
    EXPECT_EQ(seen[2], original) << "the first stamp taken back";
    EXPECT_EQ(seen[3], seen[1]) << "Control+Y put the first back";
    EXPECT_EQ(seen[4], seen[0]) << "Control+Shift+Z put the second back";
}

// An arrow key arrives as a scancode with character 0.
Step arrow(int scancode) { return fake_device::key(scancode, 0); }

// The box of picture pixels that differ from `before`, or an empty box.
Corners changed_box(const std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT>& before,
                    const std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT>& after) {
    // The box starts inverted, so with no changed pixel x1 stays above x2; the "Enter stamped"
    // check depends on that.
    Corners box{PICTURE_WIDTH, PICTURE_HEIGHT, -1, -1};
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x)
            if (before[y * PICTURE_WIDTH + x] != after[y * PICTURE_WIDTH + x]) {
                box.x1 = static_cast<int16_t>(std::min<int>(box.x1, x));
                box.y1 = static_cast<int16_t>(std::min<int>(box.y1, y));
                box.x2 = static_cast<int16_t>(std::max<int>(box.x2, x));
                box.y2 = static_cast<int16_t>(std::max<int>(box.y2, y));
            }
    return box;
}

TEST_F(EditorTest, ArrowsMoveThePreviewUntilThePointerMovesAndEnterStampsThere) {
    // Checks the preview's top-left corner and that the pointer is still hidden; `what` names the
    // step in any failure.
    const auto preview_at = [this](int x, int y, const char* what) {
        return check([this, x, y, what] {
            EXPECT_EQ(editor.caption.preview.dest.x1, x) << what;
            EXPECT_EQ(editor.caption.preview.dest.y1, y) << what;
            EXPECT_EQ(gfx->cursor_hide_count, 1) << what;
        });
    };
    std::vector<int> status;
    // Samples the status line strip (x 30 to 229, y 202 to 209) after the Shift move, so it holds
    // the position reported there.
    const Step note_status = check([&status] {
        status.clear();
        for (int y = 202; y < 210; ++y)
            for (int x = 30; x < 230; ++x) status.push_back(pixel(x, y));
    });
    // Three rights and an up move (50, 50) to (53, 49), and Shift+Down adds 8 to reach (53, 57).
    // Two settles with the pointer at rest keep the preview there. Control+E centres it: (320 -
    // 16) / 2 = 152. From (2, 198), three lefts and a down stop at (0, 199).
    run_editor_on(
        keys("Hi") + Steps{fake_device::move(50, 50)} + settle() +
        Steps{arrow(KEY_RIGHT), arrow(KEY_RIGHT), arrow(KEY_RIGHT), arrow(KEY_UP)} + settle() +
        Steps{preview_at(53, 49, "a pixel a key")} + with_shift(arrow(KEY_DOWN)) + settle() +
        Steps{preview_at(53, 57, "eight with Shift"), note_status} + settle() + settle() +
        Steps{preview_at(53, 57, "held while the pointer rests"), enter()} + settle() +
        Steps{check([this] {
            // "Hi" in font 1 is 16x16.
            const Corners box = changed_box(original, editor.picture.pixels);
            EXPECT_GE(box.x1, 53);
            EXPECT_GE(box.y1, 57);
            EXPECT_LE(box.x2, 53 + 15);
            EXPECT_LE(box.y2, 57 + 15);
            EXPECT_LE(box.x1, box.x2) << "Enter stamped";
        })} +
        Steps{fake_device::move(100, 120)} + settle() +
        Steps{preview_at(100, 120, "the pointer moved"), control(KEY_E, 5)} + settle() +
        Steps{preview_at((320 - 16) / 2, 120, "Ctrl+E centres it")} +
        Steps{fake_device::move(2, 198)} + settle() +
        Steps{arrow(KEY_LEFT), arrow(KEY_LEFT), arrow(KEY_LEFT), arrow(KEY_DOWN)} + settle() +
        Steps{preview_at(0, 199, "held inside the picture"),
              check([this] { editor.picture.changed = false; })} +
        quit());
    // Stamping with Enter does not clear the caption.
    EXPECT_STREQ(editor.caption.text, "Hi");
    // The status line said where the preview stood.
    std::vector<int> expected;
    // The expected status line is drawn on a black strip in font 0 and colour 1 and read back the
    // same way as the sampled one.
    rectfill(screen, 30, 202, 230, 209, 0);
    select_font(gfx->current_handle, 0);
    set_text_colour(gfx->current_handle, 1);
    draw_text(gfx->current_handle, 30, 208, "x  53 y  57 h 152 v 92");
    for (int y = 202; y < 210; ++y)
        for (int x = 30; x < 230; ++x) expected.push_back(pixel(x, y));
    EXPECT_EQ(status, expected);
}

TEST_F(EditorTest, ArrowsAndEnterOffThePictureDoNothing) {
    std::vector<uint8_t> before;
    run_editor_on(keys("A") + Steps{fake_device::move(400, 300)} + settle() +
                  Steps{check([&] { before = whole_screen(); }), arrow(KEY_LEFT), enter(),
                        control(KEY_E, 5)} +
                  settle() + Steps{check([&] { EXPECT_EQ(whole_screen(), before); })} + quit());
    EXPECT_STREQ(editor.caption.text, "A");
    EXPECT_EQ(editor.picture.pixels, original);
}

TEST_F(EditorTest, TheFirstSaveOffersThePictureDirectoryAndLaterOnesTheLastSaveDirectory) {
    // Both folders are made inside tmp, and the picture directory is also the working directory
    // when the loop starts.
    const std::string pictures = tmp + "/pictures/", saves = tmp + "/saves/";
    ASSERT_EQ(mkdir(pictures.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(saves.c_str(), 0755), 0);
    std::strcpy(editor.folders.picture_dir, pictures.c_str());
    ASSERT_EQ(chdir(pictures.c_str()), 0);

    run_editor_on(click(480, 360) + choose_in_selector("first.pcx") + settle() + Steps{check([&] {
                      // The first save takes the picture directory as the save directory and
                      // leaves the working directory there.
                      EXPECT_EQ(std::string(editor.folders.save_dir), pictures);
                      EXPECT_EQ(working_directory() + "/", pictures);
                      // Moving save_dir lets the second save show that later saves offer the last
                      // save directory.
                      std::strcpy(editor.folders.save_dir, saves.c_str());
                  })} +
                  click(480, 360) + choose_in_selector("second.pcx") + settle() + quit());
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Saving", "Saving"}));
    EXPECT_TRUE(std::filesystem::exists(pictures + "first.pcx"));
    EXPECT_TRUE(std::filesystem::exists(saves + "second.pcx"));
    // Saving into another directory does not change the working directory.
    EXPECT_EQ(working_directory() + "/", pictures);
}

TEST_F(EditorTest, LoadPictureReadsTheChosenFileFromItsDirectory) {
    write_picture_file("other.pcx");
    // The buffer and the screen are filled with 20 so that a load of the patterned file shows in
    // both.
    editor.picture.pixels.fill(20);
    copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                gfx->screen_form);
    // The working directory is set to home, so the file is found only if the loader goes to
    // picture_dir.
    ASSERT_EQ(chdir(home.c_str()), 0);
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    // What the status line said was about the picture before.
    show_status(editor, "Saved earlier.pcx");
    run_editor_on(click(479, 349) + choose_in_selector("other.pcx") + settle() + quit());
    EXPECT_EQ(dialogs, std::vector<std::string>{"Pick image"});
    EXPECT_TRUE(picture_is(original));
    EXPECT_EQ(working_directory(), tmp);
    // After the load the status line has no colour-1 ink, so the earlier save message is gone.
    EXPECT_EQ(count_colour(0, STATUS_TOP, PICTURE_WIDTH - 1, STATUS_BOTTOM, 1), 0);
    EXPECT_FALSE(editor.caption.status_shown);
}

class SessionTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // A black screen lets count_colour show that nothing was drawn, and tmp becomes the start
        // directory.
        fill_screen(0);
        ASSERT_EQ(chdir(tmp.c_str()), 0);
    }
};

TEST_F(SessionTest, CancellingTheFirstSelectorEndsAtOnceWithoutDrawingTheEditor) {
    fake_device::run_script(cancel_selector());
    run_session(editor);
    EXPECT_EQ(dialogs, std::vector<std::string>{"Pick image"});
    // Every pixel is still 0, so the editor screen was never drawn.
    EXPECT_EQ(count_colour(0, 0, 639, 479, 0), 640 * 480);
    EXPECT_EQ(std::string(editor.folders.start_dir), tmp);
    // The picture directory is the start directory with a trailing slash.
    EXPECT_EQ(std::string(editor.folders.picture_dir), tmp + "/");
}

TEST_F(SessionTest, APictureThatCannotBeLoadedSendsTheUserBackToTheSelector) {
    // The alert after the failed load is dismissed with Enter.
    fake_device::run_script(choose_in_selector("missing.pcx") + Steps{enter()} + cancel_selector());
    run_session(editor);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Pick image", "Pick image"}));
    EXPECT_EQ(count_colour(0, 0, 639, 479, 0), 640 * 480);
}

// The buffer and screen are blanked after the file is written, so a match at the end shows that
// the session loaded the file.
TEST_F(SessionTest, TheChosenPictureIsShownWithTheEditorUntilQuit) {
    write_picture_file("start.pcx");
    editor.picture.pixels.fill(0);
    fill_screen(0);
    fake_device::run_script(choose_in_selector("start.pcx") + settle() + quit());
    run_session(editor);
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_TRUE(picture_is(original));
    EXPECT_EQ(editor.panels.current_font, 1);
    // The labels of the static screen are there, "Quit" among them.
    EXPECT_GT(count_colour(464, 395, 495, 410, 1), 0);
    EXPECT_GT(count_colour(320, 0, 639, 40, 1), 0);
}

}   // namespace
