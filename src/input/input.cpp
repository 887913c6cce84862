// Input polling: samples the keyboard, the mouse and the tick counter into
// input_state, translating keys and button changes on the way.
#include "input/input.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "device/device.h"

// tick_routine alone tests this for null, since the timer can fire while no Workstation lives; the
// other functions here that use it read it unchecked.
InputState* input_state = nullptr;

namespace {

int16_t translate_key(int value) {
    int scancode = (value >> 8) & 0xFF;
    // Control is tested first, so Control+F1 arrives as KC_CONTROL plus F1's scancode, not as a
    // function key.
    if (value & device::KEY_WITH_CONTROL) return static_cast<int16_t>(KC_CONTROL + scancode);
    if (scancode >= KEY_F1 && scancode <= KEY_F12) return static_cast<int16_t>(scancode + 276);
    switch (scancode) {
    case KEY_BACKSPACE: return KC_BACKSPACE;
    case KEY_ENTER: return KC_RETURN;
    case KEY_SPACE: return KC_SPACE;
    case KEY_DEL: return KC_DELETE;
    case KEY_LEFT: return KC_LEFT;
    case KEY_RIGHT: return KC_RIGHT;
    case KEY_UP: return KC_UP;
    case KEY_DOWN: return KC_DOWN;
    // Keys outside the switch give the value's low byte, the character Allegro's readkey packs
    // there.
    default: return static_cast<int16_t>(value & 0xFF);
    }
}

int16_t read_shift_state() {
    int16_t state = 0;
    if (device::key_down(KEY_RSHIFT)) state |= 1;
    if (device::key_down(KEY_LSHIFT)) state |= 2;
    // Each Shift key keeps its own bit while both Control keys share one.
    if (device::key_down(KEY_LCONTROL) || device::key_down(KEY_RCONTROL)) state |= 4;
    if (device::key_down(KEY_ALT)) state |= 8;
    return state;
}

// Each button yields at most one of its down or up bits. A press and release between two reads
// shows no change here; it shows only because read_mouse ORs latched presses into the held
// buttons.
int16_t button_changes(int now, int before) {
    int16_t events = 0;
    if ((now & 2) && !(before & 2))
        events |= POLL_RIGHT_DOWN;
    else if (!(now & 2) && (before & 2))
        events |= POLL_RIGHT_UP;
    if ((now & 1) && !(before & 1))
        events |= POLL_LEFT_DOWN;
    else if (!(now & 1) && (before & 1))
        events |= POLL_LEFT_UP;
    return events;
}

// How long a poll may pause before sampling: not at all once a time-out
// is due.
int idle_pause() {
    if (!input_state->deadline_active) return IDLE_PAUSE_MS;
    // The 64-bit difference cannot overflow. Deadline tick 1000 with the counter at 997 gives a 3
    // ms pause; a counter past the target gives a negative remainder, clamped to 0 so the poll
    // does not pause.
    int64_t remaining = int64_t{input_state->deadline_tick} -
                        input_state->tick_counter.load(std::memory_order_relaxed);
    return static_cast<int>(std::clamp<int64_t>(remaining, 0, IDLE_PAUSE_MS));
}

void store_pointer(int16_t* x, int16_t* y, int16_t* buttons, int16_t* shift) {
    if (x) *x = input_state->pointer_x;
    if (y) *y = input_state->pointer_y;
    if (buttons) *buttons = input_state->buttons;
    if (shift) *shift = input_state->shift_state;
}

}   // namespace

// Mask 3 with state 1 wants POLL_LEFT_DOWN | POLL_RIGHT_UP, so a wait counts a poll that shows
// either a left press or a right release.
int16_t wanted_button_bits(int mask, int state) {
    int16_t wanted = 0;
    if (mask & 1) wanted |= (state & 1) ? POLL_LEFT_DOWN : POLL_LEFT_UP;
    if (mask & 2) wanted |= (state & 2) ? POLL_RIGHT_DOWN : POLL_RIGHT_UP;
    return wanted;
}

bool pointer_in_rect(int x, int y, int w, int h) {
    int64_t px = input_state->pointer_x, py = input_state->pointer_y;
    // The 64-bit sums keep x + w from overflowing near INT_MAX; a zero or negative w or h leaves
    // no pixel inside.
    return px >= x && px < int64_t{x} + w && py >= y && py < int64_t{y} + h;
}

namespace {

int32_t poll(bool take_key) {
    // What was drawn since the last poll reaches the window before any pause.
    present_display();
    // Loops that wait for input poll back to back. A press shorter than the
    // pause is held by the device layer and still seen.
    if (input_state->events == 0) {
        // events still holds the previous poll's bits here, so the pause is skipped while input
        // keeps arriving.
        int pause = idle_pause();
        if (pause > 0) device::idle(pause);
    }
    device::begin_poll();

    // Cleared every poll, so key_code is nonzero only in the poll that took a key; with take_key
    // false a typed key stays queued.
    input_state->key_code = 0;
    input_state->shift_state = read_shift_state();

    if (gfx->cursor_hide_count == 0 && gfx->cursor_shown == 0) show_pointer();

    int16_t events = 0;
    if (take_key && device::key_waiting()) {
        events |= POLL_KEY;
        input_state->key_code = translate_key(device::read_key());
    }

    device::Mouse mouse = device::read_mouse();
    auto mx = static_cast<int16_t>(mouse.x), my = static_cast<int16_t>(mouse.y);
    // A change of pointer_inside alone, at unchanged coordinates, still counts as a move.
    if (mx != input_state->pointer_x || my != input_state->pointer_y ||
        mouse.inside != input_state->pointer_inside) {
        input_state->pointer_x = mx;
        input_state->pointer_y = my;
        input_state->pointer_inside = mouse.inside;
        events |= POLL_MOVED;
    }

    if (device::close_pressed()) {
        events |= POLL_CLOSE;
        input_state->close_waiting = true;
    }

    // Clamped to plus or minus INT16_MAX so the store into int16_t cannot overflow.
    input_state->wheel = static_cast<int16_t>(std::clamp(mouse.wheel, -INT16_MAX, int{INT16_MAX}));
    if (input_state->wheel != 0) events |= POLL_WHEEL;

    int buttons = mouse.buttons & 3;
    if (buttons != input_state->buttons) {
        // The changes are computed against the old buttons before they are overwritten.
        events |= button_changes(buttons, input_state->buttons);
        input_state->buttons = static_cast<int16_t>(buttons);
    }

    // Replaced, not merged: a wait must test events after each poll, or that poll's bits are gone.
    input_state->events = events;
    input_state->ticks = input_state->tick_counter.load(std::memory_order_relaxed);
    return input_state->ticks;
}

}   // namespace

int32_t poll_input() { return poll(true); }

int32_t poll_leaving_keys() { return poll(false); }

// Saves the enclosing wait's deadline and installs this one; the destructor puts it back, so
// nested waits restore in reverse order.
PollDeadline::PollDeadline(int32_t target, bool active)
    : outer_active(input_state->deadline_active), outer_target(input_state->deadline_tick) {
    input_state->deadline_tick = target;
    input_state->deadline_active = active;
}

PollDeadline::~PollDeadline() {
    input_state->deadline_active = outer_active;
    input_state->deadline_tick = outer_target;
}

void PollDeadline::set_active(bool active) { input_state->deadline_active = active; }

bool close_requested() { return input_state->close_waiting; }

bool take_close_request() { return std::exchange(input_state->close_waiting, false); }

void tick_routine() {
    // input_state is read once, so the null test and the add act on the same pointer.
    if (InputState* state = input_state)
        state->tick_counter.fetch_add(1, std::memory_order_relaxed);
}

int32_t tick_count() { return input_state->tick_counter.load(std::memory_order_relaxed); }

int set_user_timer(int32_t, TimerRoutine routine, TimerRoutine* previous, int32_t milliseconds) {
    // The old routine is handed back before the new one is stored; the device's result is returned
    // unchanged.
    if (previous) *previous = input_state->user_timer_routine;
    input_state->user_timer_routine = routine;
    return device::install_timer_routine(routine, milliseconds);
}

void mouse_state(int32_t, int16_t* buttons, int16_t* x, int16_t* y) {
    poll_leaving_keys();
    store_pointer(x, y, buttons, nullptr);
}

void get_shift_state(int32_t, int16_t* state) {
    poll_leaving_keys();
    if (state) *state = input_state->shift_state;
}

void get_key_code(int32_t, int16_t* code) {
    poll_input();
    if (code) *code = input_state->key_code;
}

// Only a poll that takes a key ends the loop; mouse events seen meanwhile are dropped.
int wait_key() {
    do poll_input();
    while (!(input_state->events & POLL_KEY));
    return input_state->key_code;
}

int wait_clicks(int count, int mask, int state, int16_t* x, int16_t* y, int16_t* buttons,
                int16_t* shift) {
    int16_t wanted = wanted_button_bits(mask, state);
    int counted = 0;
    while (counted < count) {
        poll_leaving_keys();
        // One poll counts at most once, however many wanted bits it shows.
        if (input_state->events & wanted) ++counted;
    }
    store_pointer(x, y, buttons, shift);
    return counted;
}

int wait_ticks(int low, int high) {
    poll_leaving_keys();
    // The wait is high·65536 + low ticks, summed unsigned so it wraps rather than overflowing a
    // signed int: high 1 and low 500 wait 66036 ticks past the current poll.
    auto target =
        static_cast<int32_t>(static_cast<uint32_t>(input_state->ticks) +
                             (static_cast<uint32_t>(high) << 16) + static_cast<uint32_t>(low));
    PollDeadline deadline(target, true);
    while (target > input_state->ticks) poll_leaving_keys();
    return 1;
}

int wait_pointer_rect(int leave, int x, int y, int w, int h, int16_t* px, int16_t* py,
                      int16_t* buttons, int16_t* shift) {
    for (;;) {
        poll_leaving_keys();
        bool inside = pointer_in_rect(x, y, w, h);
        // A nonzero leave waits for the pointer to be outside, zero for inside; a pointer already
        // there ends the wait after one poll.
        if (leave ? !inside : inside) break;
    }
    store_pointer(px, py, buttons, shift);
    return 1;
}
