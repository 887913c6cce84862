/*
 * Implements the scripted device layer and the controls tests use to drive it, all over one
 * FakeState. Each device::begin_poll runs the next script step, a closure made by move, press, key
 * and the like, and then the device reads return what that step left. set_mode makes a memory
 * bitmap as the screen, sized from the scale and the desktop. idle and the ticks step call
 * tick_routine, so time only advances when a loop idles or a script asks for it. reset must run
 * before each test, because it also frees the screen.
 */
#include "support/fake_device.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

#include "device/device.h"
#include "input/input.h"

namespace {

struct FakeState {
    int x = 0, y = 0, buttons = 0;
    int latched = 0;      // released presses the next mouse read still reports
    int wheel = 0;        // notches the next mouse read reports
    bool inside = true;   // the pointer over the window
    bool close = false;   // the close button pressed, not yet read
    int desktop_w = 0, desktop_h = 0;
    int origin_x = 0, origin_y = 0;
    int scale = 1;
    bool fullscreen = false;
    std::string title;
    // Three bytes per palette entry, for all 256 entries, as set_exact_colours last copied them.
    std::array<uint8_t, 3 * 256> exact_colours{};
    std::deque<int> keys;
    std::array<bool, KEY_MAX> held{};
    std::vector<fake_device::Step> script;
    size_t next_step = 0;
    // polls_past_end counts only polls made after the script ran out; polls counts all of them.
    long polls = 0;
    long polls_past_end = 0;
    long idles = 0;
    int last_pause = 0;
};
// The only device state, shared by both namespaces below; reset replaces it whole.
FakeState state;

constexpr long MAX_POLLS_PAST_SCRIPT = 200000;

}   // namespace

namespace fake_device {

// Besides the fields, the screen bitmap is freed, so the next set_mode makes a fresh one and no
// bitmap outlives the test that made it.
void reset() {
    state = FakeState{};
    if (screen) {
        destroy_bitmap(screen);
        screen = nullptr;
    }
}

void set_pointer(int x, int y) {
    state.x = x;
    state.y = y;
}
void set_buttons(int buttons) { state.buttons = buttons; }
void set_pointer_inside(bool inside) { state.inside = inside; }
void queue_key(int readkey_value) { state.keys.push_back(readkey_value); }
void hold_key(int scancode, bool down) {
    // Scancodes outside 0..KEY_MAX-1 are ignored here, and key_down reports them as up.
    if (scancode >= 0 && scancode < KEY_MAX) state.held[scancode] = down;
}
int pointer_x() { return state.x; }
int pointer_y() { return state.y; }

void set_desktop(int width, int height) {
    state.desktop_w = width;
    state.desktop_h = height;
}
int mode_scale() { return state.scale; }
bool mode_fullscreen() { return state.fullscreen; }

std::array<uint8_t, 3> exact_colour(int entry) {
    // Entry must lie in 0..255: it selects three consecutive bytes of the 768-byte table.
    const auto at = state.exact_colours.begin() + 3 * entry;
    return {at[0], at[1], at[2]};
}

const char* title() { return state.title.c_str(); }

Step move(int x, int y) {
    return [x, y] { set_pointer(x, y); };
}
Step press(int buttons) {
    return [buttons] { set_buttons(buttons); };
}
Step release() {
    return [] { set_buttons(0); };
}
Step short_press(int buttons) {
    // Only the left and right button bits are latched; read_mouse reports them once and then
    // clears them.
    return [buttons] { state.latched |= buttons & 3; };
}
Step key(int scancode, int character) {
    // Packs as readkey does: key(0x1C, 13) queues 0x1C0D, and characters keep only their low byte.
    return [scancode, character] { queue_key(scancode << 8 | (character & 0xFF)); };
}
Step type_char(int character) { return key(0, character); }
Step wheel(int notches) {
    return [notches] { state.wheel += notches; };
}
Step close_window() {
    return [] { state.close = true; };
}
Step nothing() {
    return [] {};
}
// Runs tick_routine count times within a single poll; a count of 0 or less makes it an empty poll.
Step ticks(int count) {
    return [count] {
        for (int i = 0; i < count; ++i) tick_routine();
    };
}

// Starting the step index and the overrun count again lets one test run several scripts in a row.
void run_script(std::vector<Step> steps) {
    state.script = std::move(steps);
    state.next_step = 0;
    state.polls_past_end = 0;
}
bool script_done() { return state.next_step >= state.script.size(); }
long poll_count() { return state.polls; }
long idle_count() { return state.idles; }
int last_idle_pause() { return state.last_pause; }

}   // namespace fake_device

namespace device {

// The callback is ignored and no error text is ever given, so start always succeeds.
const char* start(void (*)()) { return nullptr; }

bool desktop_size(int& width, int& height) {
    width = state.desktop_w;
    height = state.desktop_h;
    // An unset desktop (either side 0) reports false, though the sizes are still written.
    return width > 0 && height > 0;
}

// The memory screen is the window: scale times the asked size; a full
// screen has the desktop's size, the screen centred on it.
bool set_mode(int width, int height, int scale, bool fullscreen) {
    if (scale < 1) scale = 1;
    state.scale = scale;
    state.fullscreen = fullscreen;
    int mode_w = width * scale, mode_h = height * scale;
    // A full screen takes the desktop's size only when the scaled picture fits: 320x200 at scale 2
    // on 1024x768 gives a 1024x768 screen with its origin at (192, 184); on a smaller desktop it
    // stays 640x400 at (0, 0).
    if (fullscreen && state.desktop_w >= mode_w && state.desktop_h >= mode_h) {
        mode_w = state.desktop_w;
        mode_h = state.desktop_h;
    }
    state.origin_x = (mode_w - width * scale) / 2;
    state.origin_y = (mode_h - height * scale) / 2;
    // The old screen is freed first; when creation fails, screen stays null and false is returned.
    if (screen) destroy_bitmap(screen);
    screen = create_bitmap(mode_w, mode_h);
    if (!screen) return false;
    clear_to_color(screen, 0);
    return true;
}

void screen_origin(int& x, int& y) {
    x = state.origin_x;
    y = state.origin_y;
}

// Each poll runs at most one step, so a step's change is visible to that poll's reads and to none
// before it.
void begin_poll() {
    ++state.polls;
    if (state.next_step < state.script.size()) {
        state.script[state.next_step++]();
        return;
    }
    // An empty script never counts as overrun, so loops polled without a script run unchecked.
    if (!state.script.empty() && ++state.polls_past_end > MAX_POLLS_PAST_SCRIPT) {
        // Clearing the script first keeps later polls from throwing again while the exception
        // unwinds or in the next test.
        state.script.clear();
        throw std::runtime_error("a loop kept polling after its script ended");
    }
}

bool key_waiting() { return !state.keys.empty(); }

int read_key() {
    // An empty buffer reads as 0, as readkey would never return for a real key.
    if (state.keys.empty()) return 0;
    int value = state.keys.front();
    state.keys.pop_front();
    return value;
}

bool key_down(int scancode) { return scancode >= 0 && scancode < KEY_MAX && state.held[scancode]; }

void set_title(const char* title) { state.title = title ? title : ""; }

void set_exact_colours(const uint8_t* rgb) {
    // rgb must hold 768 bytes, the size of the whole table.
    std::copy_n(rgb, state.exact_colours.size(), state.exact_colours.begin());
}

// Reports a close press once, then reads false until close_window runs again.
bool close_pressed() { return std::exchange(state.close, false); }

Mouse read_mouse() {
    // A short press shows here as held on top of the real buttons; the latch and the wheel are
    // emptied, so each is reported by one read only.
    Mouse m{state.x, state.y, state.buttons | state.latched, state.wheel, state.inside};
    state.latched = 0;
    state.wheel = 0;
    return m;
}

void move_pointer(int x, int y) { fake_device::set_pointer(x, y); }
// As on a full screen: the scripts start with the pointer at the centre.
void start_pointer(int& x, int& y) { move_pointer(x, y); }

// Installs nothing and returns 0; ticks come only from idle and the ticks step.
int install_timer_routine(void (*)(), int) { return 0; }

// Exactly one tick per call, whatever pause was asked for; the pause is only recorded.
void idle(int milliseconds) {
    ++state.idles;
    state.last_pause = milliseconds;
    tick_routine();
}

}   // namespace device
