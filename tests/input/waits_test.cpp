// The simple waits: keys, counted button events, time, and the pointer
// entering or leaving a rectangle.
#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gfx/display.h"
#include "input/input.h"
#include "support/fake_device.h"
#include "support/headless.h"

namespace {

using namespace fake_device;

class WaitTest : public HeadlessTest {
protected:
    // Each case of a table starts from still devices and a fresh input state.
    void fresh_case() {
        set_pointer(0, 0);
        set_buttons(0);
        // A new workstation and a reopened display give the case a fresh input state.
        workstation.emplace();
        open_display(-1, 1);
        // Taken after reopening, so polls() counts only the wait under test.
        polls_before = poll_count();
    }
    long polls() const { return poll_count() - polls_before; }
    long polls_before = 0;
};

// The empty poll and the move do not end the wait; the third poll's Delete does, and the second
// key stays queued.
TEST_F(WaitTest, WaitKeyReturnsTheFirstKey) {
    run_script(
        {nothing(), move(3, 4), fake_device::key(KEY_DEL, 127), fake_device::key(KEY_A, 'a')});
    EXPECT_EQ(wait_key(), KC_DELETE);
    EXPECT_EQ(poll_count(), 3);
}

// mask picks the buttons watched and state whether a press (bit set) or a release (bit clear)
// counts. In the "left releases only" case (mask 1, state 0), the right press, right release and
// left press are ignored, and the left release at poll 4 ends the wait.
struct ClickCase {
    const char* name;
    int count, mask, state;
    std::vector<Step> script;
    int polls;   // the poll that ends the wait
    // What wait_clicks returns: the number of events counted.
    int result;
};

TEST_F(WaitTest, WaitClicksCountsWantedEvents) {
    const ClickCase cases[] = {
        {"both buttons in one poll count once", 2, 3, 3, {press(3), release(), press(1)}, 3, 2},
        {"left releases only", 1, 1, 0, {press(2), release(), press(1), release()}, 4, 1},
        {"right presses only", 1, 2, 2, {press(1), press(3)}, 2, 1},
        {"a short press counts", 1, 1, 1, {nothing(), short_press(1)}, 2, 1},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        run_script(c.script);
        int16_t x = -1, y = -1, b = -1, s = -1;
        EXPECT_EQ(wait_clicks(c.count, c.mask, c.state, &x, &y, &b, &s), c.result);
        EXPECT_EQ(polls(), c.polls);
        // The buttons written out are those of the poll that ended the wait.
        EXPECT_EQ(b, input_state->buttons);
    }
}

// Pointer, buttons and shift state are written from the ending poll; Left Shift is shift bit 2.
TEST_F(WaitTest, WaitClicksWritesTheLastPoll) {
    run_script({[] {
        set_pointer(77, 88);
        set_buttons(1);
        hold_key(KEY_LSHIFT, true);
    }});
    int16_t x = 0, y = 0, b = 0, s = 0;
    EXPECT_EQ(wait_clicks(1, 1, 1, &x, &y, &b, &s), 1);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 88);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s, 2);
}

// A count of 0 or less returns 0 at once, without polling, and writes the state of the last poll:
// 10, 20, no buttons, no shift.
TEST_F(WaitTest, WaitClicksOfNoneReturnsWithoutPolling) {
    run_script({move(10, 20)});
    poll_input();
    for (int count : {0, -3}) {
        int16_t x = 0, y = 0, b = -1, s = -1;
        EXPECT_EQ(wait_clicks(count, 3, 3, &x, &y, &b, &s), 0);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(s, 0);
    }
    EXPECT_EQ(poll_count(), 1);
}

// The wait is high * 65536 + low ticks: {0, 1} is 65536 and {1, 1} is 65537, and a zero or
// negative total waits no ticks.
struct TickCase {
    int low, high;
    int32_t waited;   // ticks between the first poll and the last
};

TEST_F(WaitTest, WaitTicksKeepsOneTickResolution) {
    const TickCase cases[] = {{4, 0, 4}, {0, 1, 65536}, {1, 1, 65537}, {0, 0, 0}, {-5, 0, 0}};
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ", " << c.high);
        fresh_case();
        int32_t start = tick_count();
        EXPECT_EQ(wait_ticks(c.low, c.high), 1);
        // Each poll after an empty one waits for one tick, the first included.
        int32_t first = start + 1;
        // For {4, 0}: the first poll is at start + 1 and the last at start + 5, four ticks later,
        // after five polls.
        EXPECT_EQ(input_state->ticks - first, c.waited);
        EXPECT_EQ(polls(), c.waited + 1);
    }
}

// The 100-tick jump reaches the wanted 4 ticks within one poll, so the wait ends at the second
// poll.
TEST_F(WaitTest, WaitTicksEndsOnAJumpOfTime) {
    run_script({nothing(), ticks(100)});
    wait_ticks(4, 0);
    EXPECT_EQ(poll_count(), 2);
}

// leave 0 waits for the pointer to enter the rectangle and 1 for it to leave. The rectangle covers
// x to x + w - 1 and y to y + h - 1, so 15 is outside when x is 10 and w is 5.
struct RectCase {
    const char* name;
    int leave, x, y, w, h;
    std::vector<std::pair<int, int>> pointer;   // one position per poll
    int polls;
};

TEST_F(WaitTest, WaitPointerRect) {
    const RectCase cases[] = {
        {"enter: below, then inside", 0, 10, 10, 5, 5, {{12, 100}, {12, 12}}, 2},
        {"enter: already inside", 0, 10, 10, 5, 5, {{10, 14}}, 1},
        {"enter: right and bottom edges are outside",
         0,
         10,
         10,
         5,
         5,
         {{15, 12}, {12, 15}, {14, 14}},
         3},
        {"leave: last column, then past it", 1, 10, 10, 5, 5, {{14, 14}, {15, 14}}, 2},
        {"leave: out through the rows", 1, 10, 10, 5, 5, {{14, 14}, {14, 9}}, 2},
        {"leave: an empty rectangle is always left", 1, 10, 10, 0, 5, {{10, 10}}, 1},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        std::vector<Step> script;
        // One move per position, so each poll sees the next position in the list.
        for (auto [px, py] : c.pointer) script.push_back(move(px, py));
        run_script(script);
        int16_t px = -1, py = -1, b = -1, s = -1;
        EXPECT_EQ(wait_pointer_rect(c.leave, c.x, c.y, c.w, c.h, &px, &py, &b, &s), 1);
        EXPECT_EQ(polls(), c.polls);
        // The position written out is that of the poll that ended the wait.
        EXPECT_EQ(px, c.pointer[c.polls - 1].first);
        EXPECT_EQ(py, c.pointer[c.polls - 1].second);
    }
}

// Keys typed while the program samples the pointer or waits on something
// else stay queued for the poll that takes keys.
TEST_F(WaitTest, WaitsOnAnythingButKeysLeaveTypedKeysQueued) {
    const struct {
        const char* name;
        std::function<void()> wait;
    } cases[] = {
        {"mouse_state", [] { mouse_state(0, nullptr, nullptr, nullptr); }},
        {"get_shift_state", [] { get_shift_state(0, nullptr); }},
        {"wait_clicks", [] { wait_clicks(1, 1, 1, nullptr, nullptr, nullptr, nullptr); }},
        {"wait_ticks", [] { wait_ticks(1, 0); }},
        {"wait_pointer_rect",
         [] { wait_pointer_rect(1, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_case();
        // Pointer 20, 20 already lies outside the 5 by 5 rectangle, press(1) ends wait_clicks and
        // ticks(5) ends wait_ticks, so every wait ends early with the key still queued. Null
        // output pointers are accepted.
        run_script({[] {
                        queue_key('a');
                        set_pointer(20, 20);
                    },
                    press(1), ticks(5), nothing()});
        c.wait();
        EXPECT_EQ(wait_key(), 'a');
    }
}

}   // namespace
