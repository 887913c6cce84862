// The one seam between the program and Allegro's drivers: start-up of the
// system and its devices, the graphics mode, the keyboard, the mouse and the
// timer interrupt. device_allegro.cpp is the real implementation; the tests
// link a scripted one (tests/support/fake_device.cpp) in its place, because
// Allegro's keyboard, timer and graphics drivers cannot run headless.
//
// Drawing itself goes straight to Allegro bitmaps; only what needs a driver
// comes through here.
#pragma once
#include <cstdint>

// A poll that follows one which saw nothing first pauses until input
// arrives, at most IDLE_PAUSE_MS, and never past the target of a wait's
// time-out: every polling loop then leaves the processor alone between
// events yet keeps the 1 ms resolution of its time-out.
constexpr int IDLE_PAUSE_MS = 10;

namespace device {

// install_allegro (automatic system), keyboard, mouse and timer, in that
// order; `tick` is then called once for every millisecond that passes, as
// read off the clock at each begin_poll and at the end of each idle wait
// (no timer thread wakes for it). Returns null on success, else a short
// description of what could not be started.
const char* start(void (*tick)());
// The desktop's size in pixels (get_desktop_resolution), for choosing a
// scale before the mode is set; false when the system cannot tell. After start.
bool desktop_size(int& width, int& height);
// An 8-bit mode for a width x height screen, each screen pixel shown as a
// scale x scale block (drawn by the caller into Allegro's screen at
// screen_origin): a normal window of scale times that size, or with
// fullscreen a full-screen mode of the desktop's size (where the system
// tells it and the blown-up screen fits) with the screen centred and the
// pointer kept on it. From then on the pointer is read and placed in screen
// pixels, whatever the scale. False on failure.
bool set_mode(int width, int height, int scale, bool fullscreen);
// Where the screen's top-left pixel lies in Allegro's screen: (0, 0) in a
// window, the centring margins on a full screen.
void screen_origin(int& x, int& y);
// The palette's colours at 8 bits a channel (256 entries of red, green and
// blue), given before Allegro's palette, which holds 6 bits a channel, is
// set from them: a window of 24 or 32 bits a pixel shows these exactly, any
// other display Allegro's 6 bits.
void set_exact_colours(const uint8_t* rgb);
// The window's title; before set_mode it names the window that opens.
void set_title(const char* title);
// Whether the window's close button was pressed since the last call.
bool close_pressed();

// Called once at the start of every poll, before any of the reads below.
void begin_poll();
bool key_waiting();   // keypressed()
// readkey(): scancode << 8 | character, with KEY_WITH_CONTROL added for a key
// pressed while Control was held. That is taken as the key goes into the
// buffer, so a chord typed ahead of the polls is still known as one. The
// character is the Unicode one typed when it is Latin-1 (0-255) and 0
// otherwise: readkey() itself would pass on the low byte of any other,
// typing a different letter.
int read_key();
constexpr int KEY_WITH_CONTROL = 1 << 16;
bool key_down(int scancode);   // key[scancode]

struct Mouse {
    int x, y;
    int buttons;          // bit 0 left, bit 1 right; presses released before this
                          // read still show here once, and as released at the next
    int wheel;            // notches turned since the last read, away from the user positive
    bool inside = true;   // over the window; x and y then stay where it left
};
Mouse read_mouse();
void move_pointer(int x, int y);   // position_mouse
// Where the pointer stands on a screen just opened. set_mode has already put
// it at the screen's centre if it lay in the window (Allegro does). Full-screen
// it is moved to (x, y) as well. A window takes no second move: Allegro's X
// driver makes it later, on its input thread, where it could undo a move the
// user made as the window appeared. Then x and y become where the pointer is.
void start_pointer(int& x, int& y);

// install_int(routine, ms): 0 on success, negative when Allegro has no room.
int install_timer_routine(void (*routine)(), int milliseconds);

// Gives the processor back until input arrives (a key, a pointer move, a
// button) or `milliseconds` have passed, the ticks of the time slept given
// as it ends. Returns at once for 0 or less, or when input arrived since the
// last begin_poll.
void idle(int milliseconds);

}   // namespace device
