// The one seam between the program and Allegro's drivers: start-up of the
// system and its devices, the graphics mode, the keyboard, the mouse and the
// timer interrupt. device_allegro.cpp is the real implementation; the tests
// link a scripted one (tests/support/fake_device.cpp) in its place, because
// Allegro's keyboard, timer and graphics drivers cannot run headless.
//
// Drawing itself goes straight to Allegro bitmaps; only what needs a driver
// comes through here.
#pragma once

// A poll that follows one which saw nothing first pauses until input
// arrives, at most IDLE_PAUSE_MS, and never past the target of a wait's
// time-out: every polling loop then leaves the processor alone between
// events yet keeps the 1 ms resolution of its time-out.
constexpr int IDLE_PAUSE_MS = 10;

namespace device {

// install_allegro (automatic system), keyboard, mouse, timer, and `tick`
// every millisecond (through a hook that also ends idle sleeps), in that
// order. Returns null on success, else a short description of what could
// not be started.
const char* start(void (*tick)());
// set_gfx_mode(GFX_AUTODETECT, w, h, 0, 0) at 8 bits per pixel; false on failure.
bool set_mode(int width, int height);

// Called once at the start of every poll, before any of the reads below.
void begin_poll();
bool key_waiting();            // keypressed()
int read_key();                // readkey(): scancode << 8 | character
bool key_down(int scancode);   // key[scancode]

struct Mouse {
    int x, y;
    int buttons;   // bit 0 left, bit 1 right; presses released before this
                   // read still show here once, and as released at the next
};
Mouse read_mouse();
void move_pointer(int x, int y);   // position_mouse

// install_int(routine, ms): 0 on success, negative when Allegro has no room.
int install_timer_routine(void (*routine)(), int milliseconds);

// Gives the processor back until input arrives (a key, a pointer move, a
// button) or about `milliseconds` have passed. Returns at once for 0 or
// less, or when input arrived since the last begin_poll.
void idle(int milliseconds);

}  // namespace device
