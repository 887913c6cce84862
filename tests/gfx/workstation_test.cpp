// The Workstation as the owner of the graphics and input layers' state: made,
// every member is at its start value, whatever its storage held; while one
// lives, making a second stops the program; gone, nothing reaches the state.
#include <gtest/gtest.h>

#include <optional>

#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/gfx_state.h"
#include "gfx/workstation.h"
#include "input/input.h"
#include "support/headless.h"
#include "support/scribbled.h"

namespace {

class WorkstationTest : public HeadlessTest {};

void expect_input_at_start(const InputState& s) {
    EXPECT_EQ(s.key_code, 0);
    EXPECT_EQ(s.shift_state, 0);
    EXPECT_EQ(s.pointer_x, 0);
    EXPECT_EQ(s.pointer_y, 0);
    EXPECT_EQ(s.buttons, 0);
    EXPECT_EQ(s.wheel, 0);
    EXPECT_EQ(s.events, 0);
    EXPECT_EQ(s.ticks, 0);
    EXPECT_EQ(s.tick_counter.load(), 0);
    EXPECT_EQ(s.user_timer_routine, nullptr);
    EXPECT_FALSE(s.deadline_active);
    EXPECT_EQ(s.deadline_tick, 0);
    EXPECT_FALSE(s.close_waiting);
}

TEST_F(WorkstationTest, MadeOnScribbledStorageEveryMemberIsAtItsStartValue) {
    workstation.reset();
    {
        const Scribbled<Workstation> fresh;
        ASSERT_NE(gfx, nullptr);
        EXPECT_TRUE(*gfx == GfxState{});
        // The design's start values, spelled out where a reader looks for them.
        EXPECT_EQ(gfx->text_effects, 0);
        EXPECT_EQ(gfx->window_scale, 1);
        EXPECT_EQ(gfx->system_colours, INITIAL_SYSTEM_COLOURS);
        EXPECT_EQ(selected_font().image, nullptr);
        ASSERT_NE(input_state, nullptr);
        expect_input_at_start(*input_state);
    }
    EXPECT_EQ(gfx, nullptr);
    EXPECT_EQ(input_state, nullptr);
    workstation.emplace();
}

TEST_F(WorkstationTest, ANewWorkstationKeepsNothingOfTheLastOne) {
    list_builtin_fonts();
    select_font(gfx->current_handle, 2);
    set_text_effects(gfx->current_handle, 5);
    const Corners small{1, 2, 3, 4};
    set_clip(gfx->current_handle, 1, &small);
    set_display_title("a.pcx");
    input_state->close_waiting = true;
    workstation.reset();
    workstation.emplace();
    EXPECT_TRUE(*gfx == GfxState{});
    expect_input_at_start(*input_state);
}

using WorkstationDeathTest = WorkstationTest;

TEST_F(WorkstationDeathTest, ASecondWhileOneLivesStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ const Workstation second; }, "a second Workstation");
}

}   // namespace
