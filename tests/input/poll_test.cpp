// Polling: key translation, shift state, event bits, pointer re-display, the
// pause between idle polls and the user timer.
#include <allegro.h>
#include <gtest/gtest.h>

#include "device/device.h"
#include "gfx/cursor.h"
#include "input/input.h"
#include "support/fake_device.h"
#include "support/headless.h"

namespace {

using namespace fake_device;

// Adds nothing to HeadlessTest, so every test here starts from the state that fixture leaves; the
// first-poll test shows this puts the pointer at 320, 240 with no event pending.
class PollTest : public HeadlessTest {};

// Or'ed into a queued readkey value to mark a key read with Control held; unlike the bits above it
// (the 0x60000 case), it changes the translation.
constexpr int CONTROL = device::KEY_WITH_CONTROL;

// readkey_value packs the scancode in its high byte and the character in its low byte, as
// Allegro's readkey returns them; code is the key_code the poll must report.
struct KeyCase {
    const char* name;
    int readkey_value;
    int held_scancode;   // a modifier held during the poll, or 0
    int16_t code;
};

// Function keys and arrows map to fixed numbers (F1 323, F12 334; Up 354, Left 356, Right 358,
// Down 360), Backspace and Delete become 127 and 128, and Shift does not change a function key.
// Other keys give their character as an unsigned byte. With Control, a letter gives control_key of
// itself and any other key gives KC_CONTROL plus its scancode, even when its character is 27.
constexpr KeyCase key_cases[] = {
    {"F1", KEY_F1 << 8, 0, 323},
    {"Shift+F1", KEY_F1 << 8, KEY_LSHIFT, 323},
    {"F12", KEY_F12 << 8, 0, 334},
    {"keypad 9 below the function keys", KEY_9_PAD << 8 | '9', 0, '9'},
    {"Escape above the function keys", KEY_ESC << 8 | 27, 0, 27},
    {"Tab", KEY_TAB << 8 | 9, 0, 9},
    {"Backspace", KEY_BACKSPACE << 8 | 8, 0, 127},
    {"Delete", KEY_DEL << 8 | 127, 0, 128},
    {"Enter", KEY_ENTER << 8 | 13, 0, 13},
    {"keypad Enter keeps its character", KEY_ENTER_PAD << 8 | 13, 0, 13},
    {"Shift+Space", KEY_SPACE << 8 | ' ', KEY_RSHIFT, 32},
    {"Up", KEY_UP << 8, 0, 354},
    {"Left", KEY_LEFT << 8, 0, 356},
    {"Right", KEY_RIGHT << 8, 0, 358},
    {"Down", KEY_DOWN << 8, 0, 360},
    {"keypad arrow is not translated", KEY_8_PAD << 8 | '8', 0, '8'},
    {"letter with Shift applied", KEY_A << 8 | 'A', KEY_LSHIFT, 'A'},
    {"character above 127 is unsigned", KEY_E << 8 | 0xE9, 0, 0xE9},
    {"character 255", KEY_Y << 8 | 0xFF, 0, 0xFF},
    {"bits above the Control mark are ignored", 0x60000 | KEY_F2 << 8, 0, 324},
    // A key pressed with Control held types nothing, whatever key it is.
    {"Control+[ is not Escape", CONTROL | KEY_OPENBRACE << 8 | 27, 0, KC_CONTROL + KEY_OPENBRACE},
    {"Control+3 is not Escape", CONTROL | KEY_3 << 8 | 27, 0, KC_CONTROL + KEY_3},
    {"Control+1", CONTROL | KEY_1 << 8 | '1', 0, KC_CONTROL + KEY_1},
    {"Control+comma", CONTROL | KEY_COMMA << 8 | ',', 0, KC_CONTROL + KEY_COMMA},
    {"Control+O", CONTROL | KEY_O << 8 | 15, 0, control_key('O')},
    {"Control+Shift+S", CONTROL | KEY_S << 8 | 19, KEY_LSHIFT, control_key('S')},
    {"Control+Space", CONTROL | KEY_SPACE << 8 | ' ', 0, KC_CONTROL + KEY_SPACE},
    {"Control+Escape", CONTROL | KEY_ESC << 8 | 27, 0, KC_CONTROL + KEY_ESC},
    {"Control+F1", CONTROL | KEY_F1 << 8, 0, KC_CONTROL + KEY_F1},
};

TEST_F(PollTest, TranslatesKeys) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        // Held keys persist between cases within one test, so both shifts are released first; a
        // Shift left from an earlier case would otherwise still be down.
        hold_key(KEY_LSHIFT, false);
        hold_key(KEY_RSHIFT, false);
        if (c.held_scancode) hold_key(c.held_scancode, true);
        queue_key(c.readkey_value);
        poll_input();
        EXPECT_EQ(input_state->key_code, c.code);
        EXPECT_EQ(input_state->events & POLL_KEY, POLL_KEY);
    }
}

// Right Shift is bit 1, Left Shift 2, either Control 4, Alt 8; AltGr sets no bit.
TEST_F(PollTest, ShiftStateFromHeldModifiers) {
    struct Case {
        int scancode;
        int16_t bit;
    } cases[] = {{KEY_RSHIFT, 1},   {KEY_LSHIFT, 2}, {KEY_LCONTROL, 4},
                 {KEY_RCONTROL, 4}, {KEY_ALT, 8},    {KEY_ALTGR, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scancode);
        hold_key(c.scancode, true);
        poll_input();
        EXPECT_EQ(input_state->shift_state, c.bit);
        // Released after each case so that the next case sees only its own modifier.
        hold_key(c.scancode, false);
    }
    hold_key(KEY_RSHIFT, true);
    hold_key(KEY_LCONTROL, true);
    hold_key(KEY_ALT, true);
    poll_input();
    // Held together, the modifiers OR their bits: 1 | 4 | 8 is 13.
    EXPECT_EQ(input_state->shift_state, 1 | 4 | 8);
}

// F3 reads as 325, two past F1's 323. The next poll takes no key and sets key_code back to 0
// instead of repeating the last key.
TEST_F(PollTest, KeyCodeIsClearedByThePollThatTakesNoKey) {
    run_script({fake_device::key(KEY_F3, 0), nothing()});
    poll_input();
    EXPECT_EQ(input_state->key_code, 325);
    poll_input();
    EXPECT_EQ(input_state->key_code, 0);
    EXPECT_EQ(input_state->events, 0);
}

// Both keys are queued before the first poll, yet each poll takes only one, so the third poll
// finds the queue empty and reports nothing.
TEST_F(PollTest, TwoKeysComeOnePerPoll) {
    run_script({[] {
                    queue_key('a');
                    queue_key('b');
                },
                nothing(), nothing()});
    poll_input();
    EXPECT_EQ(input_state->events, POLL_KEY);
    EXPECT_EQ(input_state->key_code, 'a');
    poll_input();
    EXPECT_EQ(input_state->events, POLL_KEY);
    EXPECT_EQ(input_state->key_code, 'b');
    poll_input();
    EXPECT_EQ(input_state->events, 0);
}

// Each row: the devices' state before a poll, and the bits that poll reports.
struct PollRow {
    int x, y, buttons;
    int16_t events;
};

// Sets the pointer and buttons before each poll, then checks the reported bits and that the state
// mirrors the devices.
void expect_polls(std::initializer_list<PollRow> rows) {
    int n = 0;
    for (const PollRow& r : rows) {
        SCOPED_TRACE(n++);
        set_pointer(r.x, r.y);
        set_buttons(r.buttons);
        poll_input();
        EXPECT_EQ(input_state->events, r.events);
        // Only the left (1) and right (2) bits reach the state, so buttons 5 reads as 1.
        EXPECT_EQ(input_state->buttons, r.buttons & 3);
        EXPECT_EQ(input_state->pointer_x, static_cast<int16_t>(r.x));
        EXPECT_EQ(input_state->pointer_y, static_cast<int16_t>(r.y));
    }
}

// Events are changes, not levels: the second poll sees the same position and buttons and reports
// nothing.
TEST_F(PollTest, MoveWithLeftPressThenNothing) {
    expect_polls({{100, 50, 1, POLL_MOVED | POLL_LEFT_DOWN}, {100, 50, 1, 0}});
}

// 320, 240 is where the pointer starts, so no POLL_MOVED here; both buttons going down or up in
// one poll set both bits in that poll.
TEST_F(PollTest, BothButtonsTogether) {
    expect_polls({{320, 240, 3, POLL_LEFT_DOWN | POLL_RIGHT_DOWN},
                  {320, 240, 0, POLL_LEFT_UP | POLL_RIGHT_UP}});
}

// Swapping buttons in one poll reports the right going down and the left going up together. A
// one-pixel move with the button still held reports only POLL_MOVED.
TEST_F(PollTest, OneButtonSwappedForTheOther) {
    expect_polls({{320, 240, 1, POLL_LEFT_DOWN},
                  {320, 240, 2, POLL_RIGHT_DOWN | POLL_LEFT_UP},
                  {321, 240, 2, POLL_MOVED}});
}

// Button value 4 is neither left nor right and gives no event; 5 is 4 | 1 and reports only the
// left going down.
TEST_F(PollTest, OtherMouseButtonsAreIgnored) {
    expect_polls({{320, 240, 4, 0}, {320, 240, 5, POLL_LEFT_DOWN}});
}

TEST_F(PollTest, FirstPollAfterOpeningTheDisplaySeesNoMove) {
    poll_input();
    EXPECT_EQ(input_state->events, 0);
    EXPECT_EQ(input_state->pointer_x, 320);
    EXPECT_EQ(input_state->pointer_y, 240);
}

// A press released before the next poll is still reported in two steps, down with buttons 1 and
// then up with buttons 0, so the press is not lost.
TEST_F(PollTest, ShortPressIsSeenDownThenUp) {
    run_script({short_press(1), nothing(), short_press(2), nothing()});
    poll_input();
    EXPECT_EQ(input_state->events, POLL_LEFT_DOWN);
    EXPECT_EQ(input_state->buttons, 1);
    poll_input();
    EXPECT_EQ(input_state->events, POLL_LEFT_UP);
    EXPECT_EQ(input_state->buttons, 0);
    poll_input();
    EXPECT_EQ(input_state->events, POLL_RIGHT_DOWN);
    poll_input();
    EXPECT_EQ(input_state->events, POLL_RIGHT_UP);
}

// ticks(7) advances time by at least 7 before the poll. The value returned is the state's ticks,
// which equals the current tick_count.
TEST_F(PollTest, ReturnsTheTicksOfThePoll) {
    run_script({ticks(7)});
    int32_t before = tick_count();
    int32_t t = poll_input();
    EXPECT_EQ(t, input_state->ticks);
    EXPECT_GE(t, before + 7);
    EXPECT_EQ(t, tick_count());
}

// A poll after one that saw nothing waits for the next tick first; after a
// poll that saw something the next one comes at once.
TEST_F(PollTest, PausesOnlyAfterAPollThatSawNothing) {
    run_script({nothing(), move(5, 5), type_char('x'), nothing(), nothing()});
    long idles[5];
    for (long& n : idles) {
        poll_input();
        n = idle_count();
    }
    EXPECT_EQ(idles[0], 1);   // the fixture's start: no event yet
    EXPECT_EQ(idles[1], 2);   // after the empty first poll
    EXPECT_EQ(idles[2], 2);   // after the move
    EXPECT_EQ(idles[3], 2);   // after the key
    // The fourth poll saw nothing, so the fifth pauses once more.
    EXPECT_EQ(idles[4], 3);
}

// While cursor_hide_count is nonzero a poll leaves the pointer hidden; once it is 0, the next poll
// shows it.
TEST_F(PollTest, PointerComesBackWhenNotHiddenByCount) {
    ASSERT_EQ(gfx->cursor_shown, 0);
    gfx->cursor_hide_count = 1;
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 0);
    gfx->cursor_hide_count = 0;
    poll_input();
    EXPECT_EQ(gfx->cursor_shown, 1);
}

int calls_a = 0;
void routine_a() { ++calls_a; }
void routine_b() {}

// previous starts as routine_b, so the check that follows proves it was overwritten with the
// routine installed before. A null previous pointer is accepted on the first call.
TEST_F(PollTest, UserTimerRemembersThePreviousRoutine) {
    TimerRoutine previous = routine_b;
    EXPECT_EQ(set_user_timer(0, routine_a, nullptr, 10), 0);
    EXPECT_EQ(set_user_timer(0, routine_b, &previous, 10), 0);
    EXPECT_EQ(previous, routine_a);
    EXPECT_EQ(set_user_timer(0, routine_a, &previous, 10), 0);
    EXPECT_EQ(previous, routine_b);
}

// The script steps act one per poll, in order. Alt's 8 persists into the second query, and F5
// reads as 327.
TEST_F(PollTest, SinglePollQueries) {
    run_script({[] {
                    set_pointer(30, 40);
                    set_buttons(2);
                    hold_key(KEY_ALT, true);
                },
                nothing(), fake_device::key(KEY_F5, 0), nothing()});
    int16_t b = -1, x = -1, y = -1;
    mouse_state(0, &b, &x, &y);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    int16_t shift = -1;
    get_shift_state(0, &shift);
    EXPECT_EQ(shift, 8);
    int16_t code = -1;
    get_key_code(0, &code);
    EXPECT_EQ(code, 327);
    get_key_code(0, &code);
    EXPECT_EQ(code, 0);   // does not wait
    // Four queries make four polls, so each query polls exactly once.
    EXPECT_EQ(poll_count(), 4);
}

// POLL_CLOSE is reported only by the poll that sees the close, but the request stays pending until
// take_close_request consumes it. That call returns true once and false after, and a later poll
// does not raise the request again.
TEST_F(PollTest, ACloseButtonPressWaitsUntilTheProgramTakesIt) {
    run_script({close_window(), nothing(), nothing()});
    poll_input();
    EXPECT_EQ(input_state->events, POLL_CLOSE);
    poll_input();
    EXPECT_EQ(input_state->events, 0);
    EXPECT_TRUE(close_requested());
    EXPECT_TRUE(take_close_request());
    EXPECT_FALSE(close_requested());
    EXPECT_FALSE(take_close_request());
    poll_input();
    EXPECT_FALSE(close_requested());
}

TEST_F(PollTest, WheelTurnsComeWithThePollThatSeesThem) {
    // Notches are not accumulated: the -1 and -2 turns are reported by separate polls as -1 and
    // -2, not -3, and a poll with no turn reports 0.
    run_script({wheel(2), nothing(), wheel(-1), wheel(-2)});
    const std::pair<int16_t, int16_t> polls[] = {
        {POLL_WHEEL, 2}, {0, 0}, {POLL_WHEEL, -1}, {POLL_WHEEL, -2}};
    for (auto [events, notches] : polls) {
        poll_input();
        EXPECT_EQ(input_state->events, events);
        EXPECT_EQ(input_state->wheel, notches);
    }
}

}   // namespace
