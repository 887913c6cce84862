// The Allegro side of the device seam.
#include "input/device.h"

#include <allegro.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "input/input.h"

namespace {

// Presses seen by Allegro's mouse handler since the last read. X delivers
// input in batches, so a short click can go down and up between two polls;
// the latch makes such a press show as down in one read and up in the next.
std::atomic<int> latched_presses{0};

void mouse_handler(int flags) {
    int pressed = 0;
    if (flags & MOUSE_FLAG_LEFT_DOWN) pressed |= 1;
    if (flags & MOUSE_FLAG_RIGHT_DOWN) pressed |= 2;
    if (pressed) latched_presses.fetch_or(pressed);
}

}  // namespace

namespace device {

const char* start() {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return "Allegro could not start";
    if (install_keyboard() != 0) return "the keyboard could not be installed";
    if (install_mouse() < 0) return "the mouse could not be installed";
    if (install_timer() != 0) return "the timer could not be installed";
    if (install_int(tick_routine, 1) != 0) return "the millisecond timer could not be installed";
    mouse_callback = mouse_handler;
    return nullptr;
}

bool set_mode(int width, int height) {
    set_color_depth(8);
    return set_gfx_mode(GFX_AUTODETECT, width, height, 0, 0) == 0;
}

void begin_poll() {
    if (keyboard_needs_poll()) poll_keyboard();
    if (mouse_needs_poll()) poll_mouse();
}

bool key_waiting() { return keypressed(); }
int read_key() { return readkey(); }
bool key_down(int scancode) { return scancode >= 0 && scancode < KEY_MAX && key[scancode]; }

Mouse read_mouse() {
    int held = mouse_b & 3;
    int presses = latched_presses.exchange(0);
    return {mouse_x, mouse_y, held | presses};
}

void move_pointer(int x, int y) { position_mouse(x, y); }

int install_timer_routine(void (*routine)(), int milliseconds) {
    return install_int(routine, milliseconds);
}

void idle() { rest(1); }

}  // namespace device
