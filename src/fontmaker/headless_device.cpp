// The device seam without drivers, for drawing fonts where no display is:
// the graphics mode is a memory bitmap, and there is no input and no timer.
#include <allegro.h>

#include "device/device.h"

namespace device {

const char* start(void (*)()) { return nullptr; }

bool desktop_size(int&, int&) { return false; }

bool set_mode(int width, int height, int, bool) {
    if (screen) destroy_bitmap(screen);
    screen = create_bitmap(width, height);
    return screen != nullptr;
}

void set_title(const char*) {}
void set_exact_colours(const uint8_t*) {}
// The screen fills the bitmap: no margins.
void screen_origin(int& x, int& y) { x = y = 0; }
bool close_pressed() { return false; }

void begin_poll() {}
bool key_waiting() { return false; }
int read_key() { return 0; }
bool key_down(int) { return false; }
Mouse read_mouse() { return {0, 0, 0, 0}; }
void move_pointer(int, int) {}
void start_pointer(int&, int&) {}
int install_timer_routine(void (*)(), int) { return 0; }
void idle(int) {}

}   // namespace device
