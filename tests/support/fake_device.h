// Scripted stand-in for the Allegro device layer (src/device/device.h): a
// memory screen in place of the graphics mode, and a keyboard, mouse and
// timer that tests drive. A script is a list of steps; every poll runs the
// next step before it samples the devices, so a modal loop can be driven
// from start to end. Each device::idle call (a poll after one that saw
// nothing) advances time by one tick, however long it was allowed to last.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace fake_device {

// No keys, pointer at (0, 0), no buttons, empty script, no screen.
void reset();

// Immediate changes, seen by the next poll.
void set_pointer(int x, int y);
void set_buttons(int buttons);
// The pointer leaves the window (false) or comes back; its position stays.
void set_pointer_inside(bool inside);
void queue_key(int readkey_value);   // scancode << 8 | character
void hold_key(int scancode, bool down);

int pointer_x();
int pointer_y();

// The desktop that device::desktop_size reports; 0 x 0: none known.
void set_desktop(int width, int height);
// What the last device::set_mode was asked for, and the last title set.
int mode_scale();
bool mode_fullscreen();
const char* title();
// The 8-bit colour of a palette entry as device::set_exact_colours last gave it.
std::array<uint8_t, 3> exact_colour(int entry);

using Step = std::function<void()>;
Step move(int x, int y);
Step press(int buttons);   // buttons down (1 left, 2 right, 3 both)
Step release();            // all buttons up
// Buttons pressed and released again before the next poll, as the real
// device layer reports them: down at the next read, up at the one after.
Step short_press(int buttons);
Step key(int scancode, int character);   // one key into the buffer
Step type_char(int character);           // a key whose scancode is irrelevant (0)
Step wheel(int notches);                 // turned away from the user when positive
Step close_window();                     // the window's close button pressed
Step nothing();                          // a poll without change
Step ticks(int count);                   // time passes

// Replaces the script. Polls past its end fail the test after a while (a
// modal loop that never ends would otherwise hang the suite).
void run_script(std::vector<Step> steps);
bool script_done();
long poll_count();
long idle_count();       // device::idle calls since reset
int last_idle_pause();   // the milliseconds the last of them was allowed

}   // namespace fake_device
