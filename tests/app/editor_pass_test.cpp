// What every editor pass leaves behind is checked at its end: a pass that
// leaves a dialog's save on the stack, the pointer hidden, buffered drawing
// on or the clip outside the screen stops the program there, naming it.
#include <gtest/gtest.h>

#include <functional>

#include "app/editor.h"
#include "app/editor_fixture.h"
#include "dialog/frame.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "support/fake_device.h"

namespace {

using EditorPassDeathTest = EditorFixture;

struct Breakage {
    const char* name;
    std::function<void()> act;
    const char* message;
};

TEST_F(EditorPassDeathTest, APassThatLeavesTheStateUnbalancedStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Corners too_wide{0, 0, static_cast<int16_t>(gfx->screen_width), 10};
    const Breakage breakages[] = {
        {"a save", [] { form_frame(FRAME_SAVE, 0, 0, 0, 0, 10, 10, 20, 20); }, "a dialog's save"},
        {"a hide", [] { set_cursor(CURSOR_HIDE); }, "pointer hidden"},
        {"buffering", [] { begin_buffered(); }, "buffered drawing on"},
        {"a clip", [&] { set_clip(gfx->current_handle, 1, &too_wide); }, "clip outside"},
    };
    for (const Breakage& b : breakages) {
        SCOPED_TRACE(b.name);
        fake_device::run_script({fake_device::ticks(10)});
        EXPECT_DEATH(
            {
                b.act();
                editor_pass(editor);
            },
            b.message);
    }
    // Undisturbed, the same pass goes on.
    fake_device::run_script({fake_device::ticks(10)});
    EXPECT_TRUE(editor_pass(editor));
}

}   // namespace
