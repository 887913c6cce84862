// Input polling: one InputState sampled from the keyboard, the mouse and the
// millisecond tick counter by poll_input, with the program's own key codes
// and poll event bits, and the simple waits built on repeated polling.
#pragma once
#include <atomic>
#include <cstdint>

using TimerRoutine = void (*)();

// The input layer's state, every member at its start value. A Workstation
// (gfx/workstation.h) holds the one InputState and points input_state at it
// while it lives.
struct InputState {
    int16_t key_code = 0;      // translated key of this poll, 0 if none
    int16_t shift_state = 0;   // 1 right Shift, 2 left Shift, 4 Control, 8 Alt
    int16_t pointer_x = 0, pointer_y = 0;
    // False while the pointer is off the window, pointer_x and pointer_y
    // then being where it left; a change counts as a move.
    bool pointer_inside = true;
    int16_t buttons = 0;   // 1 left, 2 right
    int16_t wheel = 0;     // notches turned in this poll, away from the user positive
    int16_t events = 0;    // POLL_ bits of this poll
    int32_t ticks = 0;     // tick counter at the end of the poll

    // Written by the timer's thread, read whole by every poll.
    std::atomic<int32_t> tick_counter{0};
    TimerRoutine user_timer_routine = nullptr;
    // The time-out of the wait that is polling, if it has one.
    bool deadline_active = false;
    int32_t deadline_tick = 0;
    bool close_waiting = false;
};
// The state of the living Workstation; null while none lives.
extern InputState* input_state;

constexpr int16_t POLL_MOVED = 0x01, POLL_LEFT_DOWN = 0x02, POLL_LEFT_UP = 0x04,
                  POLL_RIGHT_DOWN = 0x08, POLL_RIGHT_UP = 0x10, POLL_WHEEL = 0x20,
                  POLL_CLOSE = 0x40, POLL_KEY = 0x80;

constexpr int16_t KC_TAB = 9, KC_RETURN = 13, KC_ESCAPE = 27, KC_SPACE = 32, KC_BACKSPACE = 127,
                  KC_DELETE = 128, KC_F1 = 323, KC_F12 = 334, KC_UP = 354, KC_LEFT = 356,
                  KC_RIGHT = 358, KC_DOWN = 360;
// A key pressed with Control held, whatever key it is, arrives as
// KC_CONTROL + its scancode: never as a character (Control+[ is not
// Escape, Control+1 types nothing), and Control+letter as control_key.
constexpr int16_t KC_CONTROL = 0x400;
// Allegro numbers the letter keys A to Z from 1.
constexpr int16_t control_key(char letter) {
    return static_cast<int16_t>(KC_CONTROL + (letter - 'A' + 1));
}

// Pauses between empty polls as IDLE_PAUSE_MS says (device/device.h), never
// past the target of a wait's time-out (PollDeadline).
int32_t poll_input();
// A poll that leaves typed keys queued for a later poll_input: for sampling
// the pointer and for waits on anything but keys, so that what the user
// types meanwhile is not lost.
int32_t poll_leaving_keys();

// A press of the window's close button (POLL_CLOSE in the poll that saw it)
// waits until the program takes it, however many polls later: a dialog open
// at the time may end first and leave the answer to the program's main loop.
bool close_requested();
bool take_close_request();

// Held by a wait with a time-out while it polls: the target tick ends idle
// pauses in time. Inactive (a time-out held back), it does not.
class PollDeadline {
public:
    PollDeadline(int32_t target, bool active);
    ~PollDeadline();
    PollDeadline(const PollDeadline&) = delete;
    PollDeadline& operator=(const PollDeadline&) = delete;
    void set_active(bool active);

private:
    bool outer_active;
    int32_t outer_target;
};

// Counts one tick; nothing while no Workstation lives.
void tick_routine();
int32_t tick_count();   // the counter as the timer left it

int set_user_timer(int32_t handle, TimerRoutine routine, TimerRoutine* previous,
                   int32_t milliseconds);
void mouse_state(int32_t handle, int16_t* buttons, int16_t* x, int16_t* y);
void get_shift_state(int32_t handle, int16_t* state);
void get_key_code(int32_t handle, int16_t* code);
int wait_key();
int wait_clicks(int count, int mask, int state, int16_t* x, int16_t* y, int16_t* buttons,
                int16_t* shift);
int wait_ticks(int low, int high);
int wait_pointer_rect(int leave, int x, int y, int w, int h, int16_t* px, int16_t* py,
                      int16_t* buttons, int16_t* shift);

// The POLL_ button bits that a wait counts for a button mask (1 left, 2 right)
// and state (a set bit wants the press, a clear one the release).
int16_t wanted_button_bits(int mask, int state);
// Whether the last polled pointer lies in the columns x..x+w-1 and rows y..y+h-1.
bool pointer_in_rect(int x, int y, int w, int h);
