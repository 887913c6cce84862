// Opening the display in each mode, failure to open it, buffered drawing and
// the drawing handle rule, the drawing-state setters and the clip; the
// window: its scale, a scaled window showing the screen blown up, the
// pointer blown up with it, and the title.
#include <allegro.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/raster.h"
#include "input/input.h"
#include "support/bitmap_failure.h"
#include "support/fake_device.h"
#include "support/headless.h"

namespace {

// Adds nothing to HeadlessTest; tests that index the shadow buffer by 640 and draw up to 639,479
// rely on the display it leaves open being 640x480.
class DisplayTest : public HeadlessTest {};

// One expected outcome per value passed to open_display as the mode.
struct ModeCase {
    int32_t mode;
    int width, height;
    int colour0, colour1;   // 6-bit grey level of palette entries 0 and 1
    uint8_t system0;        // 8-bit grey level of system colour 0
};

// Modes 5 and -1 match neither size, so open 320x200, and are not 0, so take the white-first
// palette; 0x10001 keeps only 1 and opens 640x480.
constexpr ModeCase mode_cases[] = {
    {0, 320, 200, 0, 63, 0},
    {1, 640, 480, 63, 0, 255},
    {2, 800, 600, 63, 0, 255},
    // The size test looks for 1 and 2, the colour test for 0.
    {5, 320, 200, 63, 0, 255},
    {-1, 320, 200, 63, 0, 255},
    // Only the low 16 bits count.
    {0x10001, 640, 480, 63, 0, 255},
};

// Modes are opened in turn on one display, so each open must also undo the previous mode's size
// and buffer.
TEST_F(DisplayTest, OpensEachMode) {
    for (const ModeCase& c : mode_cases) {
        SCOPED_TRACE(c.mode);
        // State that opening must put back.
        set_colour(40, Rgb8{1, 2, 3}.data());
        gfx->cursor_shown = 1;
        set_fill_colour(0, 9);
        const Corners small{1, 2, 3, 4};
        set_clip(0, 1, &small);
        open_display(-1, c.mode);

        ASSERT_TRUE(display_is_open());
        // The mode reads back as 16 bits, so 0x10001 reads as 1 and -1 as -1.
        EXPECT_EQ(get_display_mode(), static_cast<int16_t>(c.mode));
        EXPECT_EQ(gfx->screen_width, c.width);
        EXPECT_EQ(gfx->screen_height, c.height);
        EXPECT_EQ(screen->w, c.width);
        EXPECT_EQ(screen->h, c.height);
        // The screen form carries only the size, with a null pixel pointer.
        EXPECT_EQ(gfx->screen_form.pixels, nullptr);
        EXPECT_EQ(gfx->screen_form.width, c.width);
        EXPECT_EQ(gfx->screen_form.height, c.height);
        // Handle 4 names the shadow buffer, which must be remade at each mode's size.
        EXPECT_EQ(target_bitmap(4)->w, c.width);
        EXPECT_EQ(target_bitmap(4)->h, c.height);

        EXPECT_EQ(gfx->clip_x1, 0);
        EXPECT_EQ(gfx->clip_y1, 0);
        EXPECT_EQ(gfx->clip_x2, c.width - 1);
        EXPECT_EQ(gfx->clip_y2, c.height - 1);

        // The pointer starts centred in both the input state and the fake device: 160,100 in mode
        // 0, 320,240 in mode 1.
        EXPECT_EQ(input_state->pointer_x, c.width / 2);
        EXPECT_EQ(input_state->pointer_y, c.height / 2);
        EXPECT_EQ(fake_device::pointer_x(), c.width / 2);
        EXPECT_EQ(fake_device::pointer_y(), c.height / 2);

        PALETTE hardware;
        get_palette(hardware);
        // Hardware levels are 6-bit and system colours 8-bit: mode 0 has entry 0 black and entry 1
        // white, every other mode the reverse, and system colour 1 is always the inverse of 0.
        EXPECT_EQ(hardware[0].r, c.colour0);
        EXPECT_EQ(hardware[0].b, c.colour0);
        EXPECT_EQ(hardware[1].g, c.colour1);
        EXPECT_EQ(gfx->system_colours[0], (Rgb8{c.system0, c.system0, c.system0}));
        EXPECT_EQ(gfx->system_colours[1][0], 255 - c.system0);

        EXPECT_EQ(gfx->line_colour, 1);
        EXPECT_EQ(gfx->text_colour, 1);
        EXPECT_EQ(gfx->fill_colour, 0);
        // After opening, 16 colours are in use, and asking for 256 still gives 16.
        EXPECT_EQ(colours_used(), 16);
        EXPECT_EQ(set_colours_used(256), 16);
        EXPECT_EQ(gfx->cursor_shown, 0);
    }
}

TEST_F(DisplayTest, OpeningLeavesHandleEffectsAndHideCountAlone) {
    gfx->current_handle = -7;
    gfx->saved_handle = 12;
    set_text_effects(0, 5);
    gfx->cursor_hide_count = 2;
    open_display(-1, 2);
    EXPECT_EQ(gfx->current_handle, -7);
    EXPECT_EQ(gfx->saved_handle, 12);
    EXPECT_EQ(gfx->text_effects, 5);
    EXPECT_EQ(gfx->cursor_hide_count, 2);
}

// clear_target(4) fills the mode 0 buffer with fill colour 7, checked at its last byte 320 * 200 -
// 1; reopening at 800x600 must replace the buffer rather than keep 320x200.
TEST_F(DisplayTest, ReopeningMakesAShadowBufferOfTheNewSize) {
    open_display(-1, 0);
    set_fill_colour(0, 7);
    clear_target(4);
    const uint8_t* pixels = shadow_pixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[320 * 200 - 1], 7);
    open_display(-1, 2);
    EXPECT_EQ(target_bitmap(4)->w, 800);
    EXPECT_EQ(target_bitmap(4)->h, 600);
}

// BitmapFailure lets this many bitmap creations through before refusing one, so 0 fails the screen
// and 1 fails the shadow buffer.
struct FailureCase {
    const char* name;
    int bitmaps_that_succeed;   // the screen is the first bitmap, the shadow buffer the second
};

// Either failure leaves the display closed with no targets and no shadow pixels, and a single
// refusal shows open_display stops at the first failure.
TEST_F(DisplayTest, StaysClosedWhenModeOrShadowBufferFails) {
    for (FailureCase c :
         {FailureCase{"mode cannot be set", 0}, FailureCase{"no shadow buffer", 1}}) {
        SCOPED_TRACE(c.name);
        {
            // The failure lives only in this block, so the reopen at the end of each case
            // succeeds.
            BitmapFailure failing(c.bitmaps_that_succeed);
            open_display(-1, 1);
            EXPECT_EQ(failing.refused(), 1);
        }
        EXPECT_FALSE(display_is_open());
        EXPECT_EQ(target_bitmap(0), nullptr);
        EXPECT_EQ(target_bitmap(4), nullptr);
        EXPECT_EQ(shadow_pixels(), nullptr);

        // Nothing that draws may crash on a closed display.
        uint8_t pixels[16] = {};
        // A 4 x 4 form over 16 bytes, used as both source and destination of copies to and from
        // the closed screen.
        const RasterForm memory{pixels, 4, 4};
        const CopyCorners corners{{0, 0, 3, 3}, {0, 0, 3, 3}};
        fill_rect(0, Corners{0, 0, 9, 9});
        clear_target(4);
        xor_box(0, 0, 9, 9);
        const int16_t points[] = {0, 0, 5, 5};
        draw_polyline(0, 2, points);
        copy_raster(0, COPY_REPLACE, corners, memory, gfx->screen_form);
        copy_raster(4, COPY_REPLACE, corners, gfx->screen_form, memory);
        begin_buffered();
        end_buffered();

        open_display(-1, 1);
        EXPECT_TRUE(display_is_open());
    }
}

// begin_buffered saves handle -1, switches to 4 and copies the screen in; drawing on 4 and a
// direct write at row 20, column 30 stay off the screen until end_buffered copies the buffer out,
// giving 10 x 10 = 100 pixels of 9.
TEST_F(DisplayTest, BufferedDrawingGoesToTheShadowBufferUntilItEnds) {
    fill_screen(3);
    gfx->current_handle = -1;
    begin_buffered();
    EXPECT_EQ(gfx->current_handle, 4);
    EXPECT_EQ(gfx->saved_handle, -1);
    EXPECT_EQ(shadow_pixels()[0], 3) << "begin copies the screen into the buffer";

    set_fill_colour(gfx->current_handle, 9);
    fill_rect(gfx->current_handle, Corners{10, 10, 19, 19});
    shadow_pixels()[20 * 640 + 30] = 11;
    EXPECT_EQ(count_colour(0, 0, 639, 479, 9), 0);
    EXPECT_EQ(pixel(30, 20), 3);

    end_buffered();
    EXPECT_EQ(gfx->current_handle, -1);
    EXPECT_EQ(count_colour(10, 10, 19, 19, 9), 100);
    EXPECT_EQ(pixel(30, 20), 11);
}

// A second begin while buffering keeps saved handle 2 and skips the copy, so the 5s painted on the
// screen meanwhile never enter the buffer and the first end paints over them; the second end finds
// nothing to end.
TEST_F(DisplayTest, BufferingDoesNotNest) {
    gfx->current_handle = 2;
    begin_buffered();
    fill_screen(5);
    begin_buffered();   // must neither save 4 as the handle to return to nor copy the screen again
    EXPECT_EQ(gfx->saved_handle, 2);
    EXPECT_NE(shadow_pixels()[0], 5);
    end_buffered();
    EXPECT_EQ(gfx->current_handle, 2);
    EXPECT_NE(pixel(0, 0), 5) << "the end shows the buffer";
    end_buffered();
    EXPECT_EQ(gfx->current_handle, 2);
}

// open_display(0, ...) ends buffering; with none begun, the stale saved handle 9 is not taken and
// the screen keeps its 6s.
TEST_F(DisplayTest, EndWithoutBeginDoesNothing) {
    fill_screen(6);
    gfx->saved_handle = 9;
    open_display(0, 0);
    EXPECT_EQ(gfx->current_handle, 0);
    EXPECT_EQ(pixel(100, 100), 6);
}

// With op 1 the mode argument 7 is ignored: buffering begins and the display stays 640 wide.
TEST_F(DisplayTest, OpenDisplayOpsOneAndZeroAreBeginAndEnd) {
    open_display(1, 7);
    EXPECT_EQ(gfx->current_handle, 4);
    EXPECT_EQ(gfx->screen_width, 640) << "op 1 opens nothing";
    open_display(0, 7);
    EXPECT_EQ(gfx->current_handle, 0);
}

// Handles below 4, -1 included, draw on the screen and 4 or more on the shadow buffer; both are
// cleared to 0 first so an 8 can only come from this case's fill.
TEST_F(DisplayTest, HandleRuleChoosesScreenOrShadowBuffer) {
    struct Case {
        int32_t handle;
        bool on_screen;
    };
    for (Case c : {Case{-1, true}, Case{0, true}, Case{3, true}, Case{4, false}, Case{5, false}}) {
        SCOPED_TRACE(c.handle);
        fill_screen(0);
        set_fill_colour(0, 0);
        clear_target(4);
        set_fill_colour(0, 8);
        fill_rect(c.handle, Corners{0, 0, 9, 9});
        EXPECT_EQ(pixel(5, 5) == 8, c.on_screen);
        EXPECT_EQ(shadow_pixels()[5 * 640 + 5] == 8, !c.on_screen);
        EXPECT_EQ(target_bitmap(c.handle) == screen, c.on_screen);
    }
}

// Each setter takes 32 bits, keeps the low byte and returns it: 256 gives 0, 257 gives 1, 300
// gives 44 and -1 gives 255.
TEST_F(DisplayTest, SettersKeepTheLowByte) {
    using Setter = int16_t (*)(int32_t, int32_t);
    struct Case {
        const char* name;
        Setter set;
        int16_t* variable;
    };
    const Case setters[] = {{"line", set_line_colour, &gfx->line_colour},
                            {"fill", set_fill_colour, &gfx->fill_colour},
                            {"text", set_text_colour, &gfx->text_colour},
                            {"effects", set_text_effects, &gfx->text_effects}};
    const std::pair<int32_t, int16_t> values[] = {{5, 5},   {255, 255}, {256, 0},
                                                  {257, 1}, {300, 44},  {-1, 255}};
    for (const Case& s : setters)
        for (auto [value, stored] : values) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(value));
            EXPECT_EQ(s.set(0, value), stored);
            EXPECT_EQ(*s.variable, stored);
        }
}

// With flag 1 the corners are stored as given, even reversed, and then nothing draws; with flag 0
// the clip returns to the whole 640x480 screen whatever the pointer, null included.
TEST_F(DisplayTest, ClipIsTakenAsGivenOrReset) {
    const Corners reversed{50, 40, 10, 5};
    set_clip(0, 1, &reversed);
    EXPECT_EQ(gfx->clip_x1, 50);
    EXPECT_EQ(gfx->clip_y1, 40);
    EXPECT_EQ(gfx->clip_x2, 10);
    EXPECT_EQ(gfx->clip_y2, 5);
    set_fill_colour(0, 4);
    // The fill covers the whole screen, so any pixel the reversed clip let through would be
    // counted.
    fill_rect(0, Corners{0, 0, 639, 479});
    EXPECT_EQ(count_colour(0, 0, 639, 479, 4), 0) << "corners out of order draw nothing";

    set_clip(0, 0, &reversed);
    EXPECT_EQ(gfx->clip_x1, 0);
    EXPECT_EQ(gfx->clip_y1, 0);
    EXPECT_EQ(gfx->clip_x2, 639);
    EXPECT_EQ(gfx->clip_y2, 479);
    set_clip(0, 1, &reversed);
    set_clip(0, 0, nullptr);
    EXPECT_EQ(gfx->clip_x2, 639);
}

// The scale s is the largest whole number with 640s within the desktop width and 480s within the
// height less 64 rows: 1024 - 64 = 960 fits scale 2, 1023 - 64 = 959 does not, and 3840x2160 gives
// min(6, 2096 / 480) = 4.
TEST(WindowScaleTest, LargestWholeScaleThatFitsWithRoomForATitleBar) {
    struct Case {
        int desktop_w, desktop_h;
        int scale;
    };
    const Case cases[] = {
        {1920, 1080, 2},
        {640, 480, 1},
        {800, 600, 1},
        {1280, 1024, 2},
        {1280, 1023, 1},
        {2560, 1440, 2},
        {3840, 2160, 4},
        {1000, 3000, 1},
        // Unknown, or past the largest scale.
        {0, 0, 1},
        {100000, 100000, MAX_DISPLAY_SCALE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h));
        EXPECT_EQ(fitting_scale(c.desktop_w, c.desktop_h, 640, 480), c.scale);
    }
    // At 320x200 the width allows 1920 / 320 = 6 and the height 1016 / 200 = 5, so the answer is
    // 5.
    EXPECT_EQ(fitting_scale(1920, 1080, 320, 200), 5) << "the mode's own size counts";
}

// The display opened again on a 1920x1080 desktop.
class ScaledDisplayTest : public HeadlessTest {
protected:
    // The desktop is set before the display is opened again, so that the scale is worked out from
    // 1920x1080.
    void SetUp() override {
        HeadlessTest::SetUp();
        fake_device::set_desktop(1920, 1080);
        open_display(-1, 1);
    }

    // Whether every window pixel shows its screen pixel, as a block of `scale`.
    static bool window_shows_screen(int scale) {
        // screen_bitmap is the 640x480 surface the program draws on and screen is the window, so
        // window pixel x,y must equal surface pixel x / scale, y / scale.
        BITMAP* shown = screen_bitmap();
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x)
                if (getpixel(screen, x, y) != getpixel(shown, x / scale, y / scale)) return false;
        return true;
    }
};

// 1920x1080 fits scale 2, so the window is 1280x960 while target 0 is the separate 640x480
// surface.
TEST_F(ScaledDisplayTest, WindowIsTheScreenAtTheScaleThatFits) {
    EXPECT_EQ(display_scale(), 2);
    EXPECT_EQ(fake_device::mode_scale(), 2);
    EXPECT_EQ(screen->w, 1280);
    EXPECT_EQ(screen->h, 960);
    ASSERT_NE(screen_bitmap(), nullptr);
    EXPECT_EQ(screen_bitmap()->w, 640);
    EXPECT_EQ(screen_bitmap()->h, 480);
    EXPECT_EQ(target_bitmap(0), screen_bitmap());
    EXPECT_EQ(gfx->screen_width, 640) << "the program still draws a 640x480 screen";
}

TEST_F(ScaledDisplayTest, AnAskedScaleNoLargerThanFitsAndAFullScreenCoveringTheDesktop) {
    struct Case {
        int scale;
        bool fullscreen;
        int opened;
        int mode_w, mode_h;
    };
    // 1920x1080 leaves 1016 rows under a title bar: scale 2 at most for a
    // window, and for a full screen too (1080 / 480).
    const Case cases[] = {{3, false, 2, 1280, 960}, {8, false, 2, 1280, 960},
                          {1, false, 1, 640, 480},  {2, false, 2, 1280, 960},
                          {0, true, 2, 1920, 1080}, {4, true, 2, 1920, 1080}};
    // An asked scale is cut to the fitting 2, a full screen takes the desktop's size, and screen
    // is the drawing surface itself only in a window at scale 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + (c.fullscreen ? " full screen" : ""));
        choose_window(c.scale, c.fullscreen);
        open_display(-1, 1);
        EXPECT_EQ(display_scale(), c.opened);
        EXPECT_EQ(fake_device::mode_fullscreen(), c.fullscreen);
        EXPECT_EQ(screen->w, c.mode_w);
        EXPECT_EQ(screen->h, c.mode_h);
        EXPECT_EQ(screen_bitmap() == screen, c.opened == 1 && !c.fullscreen);
    }
}

// 1920x1080 at scale 2 puts the screen's corner at 320,60; 1000x700 fits only scale 1 and puts it
// at 180,110.
TEST_F(ScaledDisplayTest, AFullScreenShowsTheScreenCentredOnBlack) {
    for (auto [desktop_w, desktop_h, scale] :
         {std::array{1920, 1080, 2}, std::array{1000, 700, 1}}) {
        SCOPED_TRACE(desktop_w);
        fake_device::set_desktop(desktop_w, desktop_h);
        choose_window(0, true);
        open_display(-1, 1);
        ASSERT_EQ(display_scale(), scale);
        const int left = (desktop_w - 640 * scale) / 2, top = (desktop_h - 480 * scale) / 2;
        set_fill_colour(0, 5);
        fill_rect(0, Corners{0, 0, 639, 479});
        poll_input();
        // The screen blown up in the middle, the mode's black (colour 1) around it.
        EXPECT_EQ(getpixel(screen, left, top), 5);
        EXPECT_EQ(getpixel(screen, left + 640 * scale - 1, top + 480 * scale - 1), 5);
        EXPECT_EQ(getpixel(screen, left - 1, top), 1);
        EXPECT_EQ(getpixel(screen, left, top - 1), 1);
        EXPECT_EQ(getpixel(screen, left + 640 * scale, top + 480 * scale), 1);
        EXPECT_EQ(getpixel(screen, 0, 0), 1);
    }
}

// Drawing reaches the window only through poll_input or present_display; the first poll copies the
// whole screen, so its corner 639,479 lands at 1279,959.
TEST_F(ScaledDisplayTest, PollShowsWhatWasDrawnBlownUpAndOnlyWhatChanged) {
    set_fill_colour(0, 5);
    fill_rect(0, Corners{10, 20, 109, 59});
    xor_box(200, 200, 300, 260);
    begin_buffered();
    set_fill_colour(gfx->current_handle, 9);
    fill_rect(gfx->current_handle, Corners{600, 440, 639, 479});
    end_buffered();
    EXPECT_EQ(getpixel(screen, 30, 50), 0) << "nothing reaches the window before a poll";

    poll_input();
    EXPECT_TRUE(window_shows_screen(2));
    EXPECT_EQ(getpixel(screen, 1279, 959), 9);

    // A mark the next poll must leave alone: it lies outside what changes.
    putpixel(screen, 0, 959, 77);
    // The fill at 300..319 x 100..109 comes out at 600..639 x 200..219, and 640,219 just to the
    // right of it stays 0.
    set_fill_colour(0, 6);
    fill_rect(0, Corners{300, 100, 319, 109});
    present_display();
    EXPECT_EQ(getpixel(screen, 0, 959), 77);
    EXPECT_EQ(getpixel(screen, 600, 200), 6);
    EXPECT_EQ(getpixel(screen, 639, 219), 6);
    EXPECT_EQ(getpixel(screen, 640, 219), 0);

    // Two changes far apart (a preview and the status line under the
    // picture): the rows between them are left alone.
    putpixel(screen, 100, 600, 78);
    fill_rect(0, Corners{40, 20, 59, 29});
    fill_rect(0, Corners{40, 400, 59, 409});
    // Window row 600 is source row 300, between the changes at rows 20..29 and 400..409, so its
    // mark surviving shows the two changes are copied separately.
    present_display();
    EXPECT_EQ(getpixel(screen, 100, 600), 78);
    EXPECT_EQ(getpixel(screen, 80, 40), 6);
    EXPECT_EQ(getpixel(screen, 80, 800), 6);
}

// At scale 2 pointer_sprite is a separate 32 x 32 sprite with each cursor pixel doubled in both
// directions.
TEST_F(ScaledDisplayTest, PointerIsBlownUpWithItsFocus) {
    gfx->cursor_sprite = create_bitmap(16, 16);
    ASSERT_NE(gfx->cursor_sprite, nullptr);
    CursorShape shape = builtin_cursor_shapes[CURSOR_THIN_CROSS];
    apply_cursor_shape(shape);
    BITMAP* sprite = pointer_sprite();
    ASSERT_NE(sprite, gfx->cursor_sprite);
    ASSERT_EQ(sprite->w, 32);
    ASSERT_EQ(sprite->h, 32);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (getpixel(sprite, x, y) != getpixel(gfx->cursor_sprite, x / 2, y / 2)) ++differing;
    EXPECT_EQ(differing, 0);

    BITMAP* made = gfx->cursor_sprite;
    workstation.reset();   // frees the blown-up sprite before the one it was made from
    destroy_bitmap(made);
}

// The title is the program's name alone or joined to the picture's name with " - ", it survives
// reopening, and a null name goes back to the program's name alone.
TEST_F(ScaledDisplayTest, TitleNamesTheProgramAndThePicture) {
    EXPECT_STREQ(fake_device::title(), "caption") << "the window opens with the program's name";
    set_display_title("lake.pcx");
    EXPECT_STREQ(fake_device::title(), "caption - lake.pcx");
    open_display(-1, 1);
    EXPECT_STREQ(fake_device::title(), "caption - lake.pcx") << "a window opened again keeps it";
    set_display_title(nullptr);
    EXPECT_STREQ(fake_device::title(), "caption");
    // The longest file name the system takes is named whole, extension and all.
    const std::string longest = std::string(NAME_MAX - 4, 'n') + ".pcx";
    set_display_title(longest.c_str());
    EXPECT_EQ(fake_device::title(), "caption - " + longest);
}

// Under a PaletteHold, set_colours does not reach Allegro until the outer hold ends; the inner
// hold ending sends nothing, and the 8-bit 255s arrive as 6-bit 63.
TEST_F(DisplayTest, ColoursSetUnderAHoldReachAllegroOnceItEnds) {
    const Rgb8 green{0, 255, 0}, blue{0, 0, 255};
    PALETTE before;
    get_palette(before);
    {
        const PaletteHold outer;
        set_colours(20, 1, green.data());
        {
            const PaletteHold inner;
            set_colours(21, 1, blue.data());
        }
        PALETTE during;
        get_palette(during);
        EXPECT_EQ(during[20].g, before[20].g) << "not while a hold lives";
        EXPECT_EQ(during[21].b, before[21].b);
    }
    PALETTE after;
    get_palette(after);
    EXPECT_EQ(after[20].g, 63);
    EXPECT_EQ(after[21].b, 63);
}

}   // namespace
