// Dialogs as the owner of the dialog layer's state: made, every member is at
// its start value, whatever its storage held; a new one keeps nothing of the
// last (a save left on the stack, the edit cursor, a close target); while
// one lives, making a second stops the program.
#include <gtest/gtest.h>

#include <optional>

#include "dialog/dialog_state.h"
#include "dialog/frame.h"
#include "support/headless.h"
#include "support/scribbled.h"

namespace {

using DialogsOwner = HeadlessTest;

TEST_F(DialogsOwner, MadeOnScribbledStorageEveryMemberIsAtItsStartValue) {
    {
        const Scribbled<Dialogs> fresh;
        ASSERT_NE(dialog_state, nullptr);
        EXPECT_TRUE(*dialog_state == DialogState{});
        // The start values a reader looks for, spelled out.
        EXPECT_EQ(dialog_state->save_stack.depth, -1);
        EXPECT_EQ(dialog_state->save_stack.overflow, 0);
        EXPECT_EQ(dialog_state->close_object, -1);
        EXPECT_EQ(dialog_state->menu_tree, nullptr);
    }
    EXPECT_EQ(dialog_state, nullptr);
}

TEST_F(DialogsOwner, ANewOneKeepsNothingOfTheLastOne) {
    std::optional<Dialogs> dialogs;
    dialogs.emplace();
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 10, 10, 20, 20);
    ASSERT_NE(dialog_state->save_stack.entries[0].pixels, nullptr);
    dialog_state->edit_cursor_pos = 5;
    dialog_state->close_object = 3;
    // Gone, it frees the save it was left with (the sanitizer build sees a leak).
    dialogs.reset();
    dialogs.emplace();
    EXPECT_TRUE(*dialog_state == DialogState{});
}

using DialogsOwnerDeathTest = DialogsOwner;

TEST_F(DialogsOwnerDeathTest, ASecondWhileOneLivesStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Dialogs first;
    EXPECT_DEATH({ const Dialogs second; }, "a second Dialogs");
}

}   // namespace
