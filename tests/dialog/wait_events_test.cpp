// The general wait without a menu bar: which bits come back, when, and what
// the outputs hold.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>
#include <optional>

#include "dialog/events.h"
#include "input/input.h"
#include "device/device.h"
#include "support/fake_device.h"
#include "dialog/frame.h"
#include "support/headless.h"

namespace {

using namespace fake_device;

// Every output starts at a value wait_events never gives, so a test can tell which outputs a call
// wrote; count starts at -7 so that an unwritten count stands apart from -1.
struct Outputs {
    int16_t x = -1, y = -1, buttons = -1, shift = -1, key = -1, count = -7;
};

class WaitEventsTest : public HeadlessTest {
protected:
    // Fresh for every test: no dialog open, no menu bar.
    std::optional<Dialogs> dialogs;

    void SetUp() override {
        HeadlessTest::SetUp();
        // Each test builds a fresh Dialogs, so no dialog or menu bar state carries over from an
        // earlier test.
        dialogs.emplace();
    }
    // The editor loop's call: a key, a press of either button, or 4 ms.
    int editor_wait() {
        // The ten zeros after the mask and state turn both rectangles off, and the time-out is
        // given as a low part of 4 with a high part of 0.
        return wait_events(35, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, message, 4, 0, &out.x, &out.y,
                           &out.buttons, &out.shift, &out.key, &out.count);
    }
    // Like editor_wait, but the caller picks the events, clicks, mask, state and time-out, while
    // both rectangles stay off.
    int wait(int events, int clicks, int mask, int state, int timer_low) {
        return wait_events(events, clicks, mask, state, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, message,
                           timer_low, 0, &out.x, &out.y, &out.buttons, &out.shift, &out.key,
                           &out.count);
    }
    MessageBuffer message{};
    Outputs out;
};

// Merges two steps into one script step so that both happen before the same poll; a press made
// with a move is then reported at the new position.
Step both(Step a, Step b) {
    return [a, b] {
        a();
        b();
    };
}

TEST_F(WaitEventsTest, EditorLoopTimesOutEveryFourTicks) {
    int32_t start = input_state->ticks;
    EXPECT_EQ(editor_wait(), EV_TIMER);
    // The time-out counts from each call's own start: ticks rise by 4 per call, 4 and then 8 here.
    EXPECT_EQ(input_state->ticks - start, 4);
    EXPECT_EQ(out.key, 0);
    EXPECT_EQ(out.count, -7);   // written only with EV_BUTTON
    EXPECT_EQ(editor_wait(), EV_TIMER);
    EXPECT_EQ(input_state->ticks - start, 8);
}

TEST_F(WaitEventsTest, EditorLoopReturnsAKeyWithItsCode) {
    run_script({fake_device::key(KEY_BACKSPACE, 8)});
    EXPECT_EQ(editor_wait(), EV_KEYBOARD);
    EXPECT_EQ(out.key, KC_BACKSPACE);
}

TEST_F(WaitEventsTest, EditorLoopReturnsEitherButtonPress) {
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        // A release and an idle poll come before the press, so the wait sees the button go down at
        // (100, 60). Resetting out before each wait means every check reads what this call wrote.
        run_script({release(), nothing(), both(press(button), move(100, 60))});
        out = Outputs{};
        EXPECT_EQ(editor_wait(), EV_BUTTON);
        EXPECT_EQ(out.count, 1);
        EXPECT_EQ(out.buttons, button);
        EXPECT_EQ(out.x, 100);
        EXPECT_EQ(out.y, 60);
    }
}

TEST_F(WaitEventsTest, KeyAndTimeOutInTheSamePass) {
    // One step moves ticks past the 4-tick time-out and types Enter, so a single poll meets both
    // conditions and both bits come back.
    run_script({nothing(), both(ticks(10), fake_device::key(KEY_ENTER, 13))});
    EXPECT_EQ(editor_wait(), EV_TIMER | EV_KEYBOARD);
    EXPECT_EQ(out.key, KC_RETURN);
}

TEST_F(WaitEventsTest, TimeOutOfZeroReturnsAfterOnePass) {
    // A time-out of 0 is already due at the first poll, so exactly one poll runs.
    EXPECT_EQ(wait(EV_TIMER, 0, 0, 0, 0), EV_TIMER);
    EXPECT_EQ(poll_count(), 1);
}

TEST_F(WaitEventsTest, KeyNotAskedForIsNotReported) {
    // The 'a' key arrives on the first poll, but the wait only returns on the press in the third.
    run_script({fake_device::key(KEY_A, 'a'), nothing(), press(1)});
    EXPECT_EQ(wait(EV_BUTTON, 1, 1, 1, 0), EV_BUTTON);
    EXPECT_EQ(poll_count(), 3);
    EXPECT_EQ(out.key, 0);   // describes the last poll
}

TEST_F(WaitEventsTest, ClicksOfZeroWaitForTheFirstEvent) {
    // A clicks value of 0 or -2 acts like 1: the first matching press ends the wait on the third
    // poll with a count of 1.
    for (int clicks : {0, -2}) {
        SCOPED_TRACE(clicks);
        long before = poll_count();
        run_script({release(), nothing(), press(1)});
        EXPECT_EQ(wait(EV_BUTTON, clicks, 1, 1, 0), EV_BUTTON);
        EXPECT_EQ(poll_count() - before, 3);
        EXPECT_EQ(out.count, 1);
    }
}

TEST_F(WaitEventsTest, ReleaseMaskCountsOnlyLeftReleases) {
    // With mask 1 and state 0, the release after the right press does not end the wait. Only the
    // release after the left press, on the fifth poll, does, and buttons then reads 0.
    run_script({press(2), release(), press(1), nothing(), release()});
    EXPECT_EQ(wait(EV_BUTTON, 1, 1, 0, 0), EV_BUTTON);
    EXPECT_EQ(poll_count(), 5);
    EXPECT_EQ(out.buttons, 0);
}

TEST_F(WaitEventsTest, ButtonEventsAreCountedUpToClicks) {
    // Five polls pass before the count reaches the 3 asked for, and the wait then returns at once.
    run_script({press(3), release(), short_press(1), nothing(), press(2)});
    EXPECT_EQ(wait(EV_BUTTON, 3, 3, 3, 0), EV_BUTTON);
    EXPECT_EQ(poll_count(), 5);
    EXPECT_EQ(out.count, 3);
}

TEST_F(WaitEventsTest, ButtonAndTimeOutTogether) {
    // Jumping 50 ticks past the 20-tick time-out in the same step as a left press reports both
    // bits.
    run_script({both(ticks(50), press(1))});
    EXPECT_EQ(wait(EV_BUTTON | EV_TIMER, 1, 1, 1, 20), EV_BUTTON | EV_TIMER);
}

// Each rectangle is given as a leave flag, x, y, width and height. The result is the bits the wait
// should return.
struct RectCase {
    const char* name;
    int events, leave1, x1, y1, w1, h1, leave2, x2, y2, w2, h2;
    int result;
};

// The pointer stands at the screen centre (320, 240).
TEST_F(WaitEventsTest, Rectangles) {
    // Each case has a 3-tick time-out, so EV_TIMER alone means no rectangle condition held.
    // Rectangle 1 at (300, 200) sized 40 by 50 covers x 300 to 339 and y 200 to 249, which holds
    // (320, 240). A rectangle at (0, 0) sized 320 by 240 ends at x 319, so the pointer is outside
    // it and leave 1 reports it.
    const RectCase cases[] = {
        {"inside rectangle 1", EV_RECT1 | EV_TIMER, 0, 300, 200, 40, 50, 0, 0, 0, 0, 0, EV_RECT1},
        {"outside rectangle 1, leave", EV_RECT1 | EV_TIMER, 1, 0, 0, 320, 240, 0, 0, 0, 0, 0,
         EV_RECT1},
        {"inside rectangle 2", EV_RECT2 | EV_TIMER, 0, 0, 0, 0, 0, 0, 320, 240, 1, 1, EV_RECT2},
        {"both at once", EV_RECT1 | EV_RECT2 | EV_TIMER, 0, 320, 240, 1, 1, 1, 0, 0, 10, 10,
         EV_RECT1 | EV_RECT2},
        {"empty width is never entered", EV_RECT1 | EV_TIMER, 0, 320, 240, 0, 5, 0, 0, 0, 0, 0,
         EV_TIMER},
        {"empty height is never entered", EV_RECT2 | EV_TIMER, 0, 0, 0, 0, 0, 0, 320, 240, 5, 0,
         EV_TIMER},
        {"empty rectangle is always left", EV_RECT1 | EV_TIMER, 1, 320, 240, 0, 0, 0, 0, 0, 0, 0,
         EV_RECT1},
        {"not watched", EV_TIMER, 0, 300, 200, 40, 50, 0, 300, 200, 40, 50, EV_TIMER},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wait_events(c.events, 0, 0, 0, c.leave1, c.x1, c.y1, c.w1, c.h1, c.leave2, c.x2,
                              c.y2, c.w2, c.h2, message, 3, 0, &out.x, &out.y, &out.buttons,
                              &out.shift, &out.key, &out.count),
                  c.result);
    }
}

TEST_F(WaitEventsTest, RectangleIsEnteredByMoving) {
    run_script({move(5, 5), move(9, 9), move(10, 10)});
    // The rectangle at (10, 10) sized 5 by 5 holds x 10 to 14, so (5, 5) and (9, 9) stay outside
    // and the third poll enters it.
    EXPECT_EQ(wait_events(EV_RECT1, 0, 0, 0, 0, 10, 10, 5, 5, 0, 0, 0, 0, 0, message, 0, 0, &out.x,
                          &out.y, &out.buttons, &out.shift, &out.key, &out.count),
              EV_RECT1);
    EXPECT_EQ(poll_count(), 3);
    EXPECT_EQ(out.x, 10);
}

TEST_F(WaitEventsTest, MessageWithoutMenuBarNeverComes) {
    run_script({press(1), release(), press(1)});
    // With no menu bar, the press, release and press make the two clicks that end the wait, and
    // the message buffer stays empty.
    EXPECT_EQ(wait(EV_MESSAGE | EV_BUTTON, 2, 1, 1, 0), EV_BUTTON);
    EXPECT_EQ(message[0], 0);
}

// Polls that saw nothing pause, but never past the time-out: the pause each
// poll was allowed, seen from the script step it runs next.
TEST_F(WaitEventsTest, IdlePausesEndByTheTimeOut) {
    std::vector<int> pauses;
    Step record = [&] { pauses.push_back(last_idle_pause()); };
    run_script({record, record, record, record, record});
    EXPECT_EQ(editor_wait(), EV_TIMER);
    // Each idle poll's pause shrinks to the ticks left before the 4-tick time-out, giving 4, 3, 2
    // and 1.
    EXPECT_EQ(pauses, (std::vector<int>{4, 3, 2, 1}));

    // Outside a wait with a time-out a pause is the full one.
    pauses.clear();
    run_script({record});
    poll_input();
    EXPECT_EQ(pauses, (std::vector<int>{IDLE_PAUSE_MS}));

    // A time-out already due is not paused for.
    long idles = idle_count();
    // The time-out is due at the first poll, so no idle pause is taken and idle_count stays the
    // same.
    EXPECT_EQ(wait(EV_TIMER, 0, 0, 0, 0), EV_TIMER);
    EXPECT_EQ(idle_count(), idles);
}

TEST_F(WaitEventsTest, WaitTicksPausesNoLongerThanItsTarget) {
    std::vector<int> pauses;
    Step record = [&] { pauses.push_back(last_idle_pause()); };
    run_script({record, record, record, record});
    wait_ticks(3, 0);
    // After the full pause come 3, 2 and 1, as the three-tick target of wait_ticks draws near.
    EXPECT_EQ(pauses, (std::vector<int>{IDLE_PAUSE_MS, 3, 2, 1}));
}

}   // namespace
