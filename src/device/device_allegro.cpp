// The Allegro side of the device seam.
#include "device/device.h"

#include <allegro.h>
#include <xalleg.h>
#include <poll.h>
#include <time.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "device/window_icon.h"

// The X driver's icon, XPM data read when it makes the window. Allegro's
// manual gives this declaration; no header of it does.
extern "C" void* allegro_icon;
// The window's colour for each palette entry, which Allegro's colour
// conversion of an 8-bit screen to a 24 or 32-bit window reads; Allegro
// exports it, no header declares it.
extern "C" int* _colorconv_indexed_palette;

namespace {

// Presses seen by Allegro's mouse handler since the last read. X delivers
// input in batches, so a short click can go down and up between two polls;
// the latch makes such a press show as down in one read and up in the next.
std::atomic<int> latched_presses{0};
// Set by Allegro's close-button callback, on its own thread.
std::atomic<bool> close_button{false};

// Idle waits sleep on wake_fd until input arrives or their time is up.
// Allegro's input handlers run on threads of their own: they count the
// change (input_changes) and then write to wake_fd if `sleeping` is set. The
// sleeper sets `sleeping` and then checks the count, and does not sleep when
// input came since the last poll began. With sequentially consistent
// atomics one side always sees the other, so no wake-up is lost.
int wake_fd = -1;
std::atomic<unsigned> input_changes{0};
std::atomic<bool> sleeping{false};
unsigned changes_at_poll = 0;

// The millisecond tick is read off the clock rather than counted by a
// timer thread, which would wake the machine a thousand times a second even
// while the program waits for the user: each poll, and each idle wait as it
// ends, gives `tick` one call for every millisecond passed since the last.
struct Ticks {
    void (*handler)() = nullptr;
    int64_t start_ms = 0;
    int64_t given = 0;
};
Ticks ticks;

int64_t clock_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void catch_up_ticks() {
    const int64_t due = clock_ms() - ticks.start_ms;
    for (; ticks.given < due; ++ticks.given) ticks.handler();
}

// Screen pixels are pointer_scale window pixels wide and high; the screen
// starts at origin_x, origin_y of Allegro's screen.
int pointer_scale = 1;
int origin_x = 0, origin_y = 0;
bool full_screen = false;
// Allegro's wheel position at the last read.
int wheel_read = 0;

void wake_sleeper() {
    uint64_t one = 1;
    while (write(wake_fd, &one, sizeof one) < 0 && errno == EINTR) {}
}

void input_arrived() {
    input_changes.fetch_add(1);
    if (sleeping.load()) wake_sleeper();
}

void mouse_handler(int flags) {
    int pressed = 0;
    if (flags & MOUSE_FLAG_LEFT_DOWN) pressed |= 1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) pressed |= 2;
    if (pressed) latched_presses.fetch_or(pressed);
    input_arrived();
}

void key_handler(int) { input_arrived(); }

// Allegro's scancodes stay below KEY_MAX (127), so the buffer's scancode byte
// has its top bit free to carry Control from the press to read_key.
constexpr int CONTROL_MARK = 0x80;
static_assert(KEY_MAX <= CONTROL_MARK);

int mark_control(int character, int* scancode) {
    if (key_shifts & KB_CTRL_FLAG) *scancode |= CONTROL_MARK;
    return character;
}

void close_handler() {
    close_button.store(true);
    input_arrived();
}

// Allegro's palette has 6 bits a channel, and its X driver spreads them
// over 8 ((v << 2) | (v >> 4)) for a window of more colours than 256. The
// driver's own palette step is wrapped so that the window's colour of each
// entry becomes the 8-bit colour it was set from.
constexpr int PALETTE_ENTRIES = 256;
std::array<uint8_t, 3 * PALETTE_ENTRIES> exact_colours{};
void (*allegro_set_colours)(AL_CONST PALETTE, int, int) = nullptr;

unsigned long window_pixel(int r, int g, int b) {
    return static_cast<unsigned long>(r) << _xwin.rshift |
           static_cast<unsigned long>(g) << _xwin.gshift |
           static_cast<unsigned long>(b) << _xwin.bshift;
}
int spread(int six_bit) { return six_bit << 2 | six_bit >> 4; }

void set_colours_exactly(AL_CONST PALETTE p, int from, int to) {
    allegro_set_colours(p, from, to);
    for (int i = std::max(from, 0); i <= std::min(to, PALETTE_ENTRIES - 1); ++i) {
        const auto entry = static_cast<size_t>(i);
        // Only an entry the driver spread as expected is replaced, so that
        // another build of the driver is left showing its own colours.
        const unsigned long allegros = window_pixel(spread(p[i].r), spread(p[i].g), spread(p[i].b));
        if (static_cast<unsigned long>(static_cast<unsigned>(_colorconv_indexed_palette[i])) !=
            allegros)
            continue;
        _colorconv_indexed_palette[i] = static_cast<int>(window_pixel(
            exact_colours[3 * entry], exact_colours[3 * entry + 1], exact_colours[3 * entry + 2]));
    }
}

// After a mode is set: a window with 8 bits a channel gets the wrapped step.
void show_exact_colours() {
    allegro_set_colours = _xwin.set_colors;
    if (!allegro_set_colours || !_colorconv_indexed_palette || _xwin.matching_formats ||
        !_xwin.visual_is_truecolor || _xwin.rsize != 256 || _xwin.gsize != 256 ||
        _xwin.bsize != 256)
        return;
    _xwin.set_colors = set_colours_exactly;
}

}   // namespace

namespace device {

const char* start(void (*tick)()) {
    ticks = {tick, clock_ms(), 0};
    // The X driver makes its window as it starts, with this icon and class;
    // the class is what a desktop matches with caption.desktop.
    allegro_icon = const_cast<char**>(window_icon_xpm);
    xwin_set_window_name("caption", "Caption");
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        return "Allegro could not start (is DISPLAY set to a running X server?)";
    // Allegro's handler for the signals that ask a program to end shuts its
    // drivers down inside the handler, and calls abort() when its X driver
    // is locked at that moment (its input thread takes the lock many times a
    // second): SIGTERM ended the program with SIGABRT about one time in
    // fifteen. The system's own ending needs none of it; the X server tidies
    // up after a client that is gone.
    for (int ending : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(ending, SIG_DFL);
    if (install_keyboard() != 0) return "the keyboard could not be installed";
    if (install_mouse() < 0) return "the mouse could not be installed";
    if (install_timer() != 0) return "the timer could not be installed";
    // Without the descriptor idle sleeps simply run their time.
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    mouse_callback = mouse_handler;
    keyboard_lowlevel_callback = key_handler;
    keyboard_ucallback = mark_control;
    set_close_button_callback(close_handler);
    return nullptr;
}

bool desktop_size(int& width, int& height) {
    return get_desktop_resolution(&width, &height) == 0 && width > 0 && height > 0;
}

bool set_mode(int width, int height, int scale, bool fullscreen) {
    if (scale < 1) scale = 1;
    set_color_depth(8);
    int mode_w = width * scale, mode_h = height * scale;
    int desktop_w = 0, desktop_h = 0;
    // The desktop's own size needs no change of video mode.
    if (fullscreen && desktop_size(desktop_w, desktop_h) && desktop_w >= mode_w &&
        desktop_h >= mode_h) {
        mode_w = desktop_w;
        mode_h = desktop_h;
    }
    // The windowed X driver leaves the pointer free to leave the window; the
    // full-screen one keeps it inside.
    const int card = fullscreen ? GFX_AUTODETECT : GFX_AUTODETECT_WINDOWED;
    if (set_gfx_mode(card, mode_w, mode_h, 0, 0) != 0) return false;
    pointer_scale = scale;
    origin_x = std::max(0, (SCREEN_W - width * scale) / 2);
    origin_y = std::max(0, (SCREEN_H - height * scale) / 2);
    full_screen = fullscreen;
    if (fullscreen)
        set_mouse_range(origin_x, origin_y, origin_x + width * scale - 1,
                        origin_y + height * scale - 1);
    wheel_read = mouse_z;
    show_exact_colours();
    return true;
}

void screen_origin(int& x, int& y) {
    x = origin_x;
    y = origin_y;
}

void set_exact_colours(const uint8_t* rgb) {
    std::copy_n(rgb, exact_colours.size(), exact_colours.begin());
}

void set_title(const char* title) { set_window_title(title); }

bool close_pressed() { return close_button.exchange(false); }

void begin_poll() {
    catch_up_ticks();
    changes_at_poll = input_changes.load();
    if (keyboard_needs_poll()) poll_keyboard();
    if (mouse_needs_poll()) poll_mouse();
}

bool key_waiting() { return keypressed(); }
int read_key() {
    int scancode = 0;
    const int character = ureadkey(&scancode);
    const int value =
        (scancode & ~CONTROL_MARK) << 8 | (character >= 0 && character <= 0xFF ? character : 0);
    return scancode & CONTROL_MARK ? value | KEY_WITH_CONTROL : value;
}
bool key_down(int scancode) { return scancode >= 0 && scancode < KEY_MAX && key[scancode]; }

Mouse read_mouse() {
    int held = mouse_b & 3;
    int presses = latched_presses.exchange(0);
    const int wheel = mouse_z;
    const int turned = wheel - wheel_read;
    wheel_read = wheel;
    return {(mouse_x - origin_x) / pointer_scale, (mouse_y - origin_y) / pointer_scale,
            held | presses, turned, full_screen || mouse_on_screen() != 0};
}

void move_pointer(int x, int y) {
    position_mouse(origin_x + x * pointer_scale, origin_y + y * pointer_scale);
}

void start_pointer(int& x, int& y) {
    if (full_screen) {
        move_pointer(x, y);
        return;
    }
    x = (mouse_x - origin_x) / pointer_scale;
    y = (mouse_y - origin_y) / pointer_scale;
}

int install_timer_routine(void (*routine)(), int milliseconds) {
    return install_int(routine, milliseconds);
}

void idle(int milliseconds) {
    if (milliseconds <= 0) return;
    sleeping.store(true);
    if (input_changes.load() == changes_at_poll) {
        pollfd wake{wake_fd, POLLIN, 0};
        poll(&wake, 1, milliseconds);
    }
    sleeping.store(false);
    uint64_t count;
    while (read(wake_fd, &count, sizeof count) > 0) {}
    catch_up_ticks();
}

}   // namespace device
