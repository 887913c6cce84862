/*
 * Checks form_frame's stack of saved screen areas, and centre_form's placement, on a 640 x 480
 * headless screen. Each test starts with an empty stack at depth -1 and a patterned screen, so any
 * pixel a restore misses or misplaces shows up. A save pushes the box grown by one pixel on every
 * side. A restore pops the top entry and copies its pixels back. snapshot compares the whole
 * screen before and after.
 */
#include "dialog/frame.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>
#include <optional>

#include "tree/tree.h"
#include "support/headless.h"

namespace {

class FrameTest : public HeadlessTest {
protected:
    // Fresh for every test: no dialog open, no menu bar.
    std::optional<Dialogs> dialogs;

    void SetUp() override {
        HeadlessTest::SetUp();
        dialogs.emplace();
        // A pattern where every pixel differs from its neighbours.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) putpixel(screen, x, y, (x * 3 + y * 7) & 0xFF);
    }
    void TearDown() override {
        dialogs.reset();
        HeadlessTest::TearDown();
    }

    // Row by row, matching the row-major order in which a saved area keeps its pixels.
    static std::vector<int> snapshot() {
        std::vector<int> pixels;
        pixels.reserve(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    }
};

TEST_F(FrameTest, CentringFloorsAndStoresIntoTheRoot) {
    struct Case {
        int16_t w, h, x, y;
    };
    // 640 - 101 = 539, and 539 / 2 = 269.5 floors to 269. The oversized 643 gives -3 / 2 = -1.5,
    // floored to -2 rather than cut to -1.
    for (Case c : {Case{100, 50, 270, 215}, Case{101, 51, 269, 214}, Case{640, 480, 0, 0},
                   Case{643, 485, -2, -3}}) {
        ObjectNode root;
        root.flags = flag_last;
        root.w = c.w;
        root.h = c.h;
        int16_t x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(centre_form(&root, &x, &y, &w, &h), 1);
        EXPECT_EQ(x, c.x) << c.w;
        EXPECT_EQ(y, c.y) << c.h;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(root.x, c.x);
        EXPECT_EQ(root.y, c.y);
    }
}

TEST_F(FrameTest, SaveTakesTheBoxAndOnePixelAround) {
    // The box (270, 215) of 100 x 50 becomes the area (269, 214) of 102 x 52.
    EXPECT_EQ(form_frame(FRAME_SAVE, 0, 0, 0, 0, 270, 215, 100, 50), 1);
    ASSERT_EQ(dialog_state->save_stack.depth, 0);
    const SavedArea& top = dialog_state->save_stack.entries[0];
    EXPECT_EQ(top.x, 269);
    EXPECT_EQ(top.y, 214);
    EXPECT_EQ(top.w, 102);
    EXPECT_EQ(top.h, 52);
    ASSERT_NE(top.pixels, nullptr);
    // Each saved row spans the area's full width: pixel (x, y) sits at y * 102 + x.
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 102; ++x)
            ASSERT_EQ(top.pixels[y * 102 + x], pixel(269 + x, 214 + y)) << x << "," << y;
}

TEST_F(FrameTest, AtTheScreenEdgeTheAreaIsNotMoved) {
    // At (0, 0) the area cannot start at -1. It stays at 0 and keeps the full width, so it reaches
    // column 101 and row 51.
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 0, 0, 100, 50);
    const SavedArea& top = dialog_state->save_stack.entries[0];
    EXPECT_EQ(top.x, 0);
    EXPECT_EQ(top.y, 0);
    EXPECT_EQ(top.w, 102);
    EXPECT_EQ(top.h, 52);
    EXPECT_EQ(top.pixels[101], pixel(101, 0));
    EXPECT_EQ(top.pixels[51 * 102 + 101], pixel(101, 51));
}

TEST_F(FrameTest, NestedSavesAndRestoresGiveBackTheScreen) {
    const std::vector<int> before = snapshot();
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 200, 100, 200, 150);
    // Fills exactly the first saved area, columns 199 to 400 and rows 99 to 250.
    rectfill(screen, 199, 99, 400, 250, 3);
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 300, 200, 100, 100);
    EXPECT_EQ(dialog_state->save_stack.depth, 1);
    rectfill(screen, 299, 199, 400, 300, 4);
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, 300, 200, 100, 100);
    EXPECT_EQ(pixel(350, 240), 3);   // the first dialog is back
    // (400, 300) lay outside the first fill but inside the second area, so the inner restore gives
    // back the pattern there.
    EXPECT_EQ(pixel(400, 300), (400 * 3 + 300 * 7) & 0xFF);
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, 200, 100, 200, 150);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrameTest, ModesUpToOneSaveAndAboveOneRestore) {
    const std::vector<int> before = snapshot();
    // Mode 1 acts as a save and mode 2 as a restore.
    form_frame(1, 0, 0, 0, 0, 10, 10, 20, 20);
    EXPECT_EQ(dialog_state->save_stack.depth, 0);
    rectfill(screen, 9, 9, 30, 30, 2);
    form_frame(2, 0, 0, 0, 0, 10, 10, 20, 20);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrameTest, RestoreOnAnEmptyStackDoesNothing) {
    const std::vector<int> before = snapshot();
    // A restore with nothing saved returns 1 and leaves depth at -1. A later save still starts at
    // entry 0.
    EXPECT_EQ(form_frame(FRAME_RESTORE, 0, 0, 0, 0, 10, 10, 20, 20), 1);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
    EXPECT_EQ(snapshot(), before);
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 10, 10, 20, 20);
    EXPECT_EQ(dialog_state->save_stack.depth, 0);
}

TEST_F(FrameTest, SavesBeyondThirtyTwoArePairedWithTheirRestores) {
    const std::vector<int> before = snapshot();
    for (int i = 0; i < SAVE_STACK_SIZE + 2; ++i) {
        // The saves at i = 32 and 33 exceed the stack: depth stops at the last entry and overflow
        // counts them.
        form_frame(FRAME_SAVE, 0, 0, 0, 0, 10 + i, 10 + i, 20, 20);
        // The dialogs past the last entry draw nothing: no restore could undo it.
        if (i < SAVE_STACK_SIZE) rectfill(screen, 10 + i, 10 + i, 29 + i, 29 + i, 100 + i);
    }
    EXPECT_EQ(dialog_state->save_stack.depth, SAVE_STACK_SIZE - 1);
    EXPECT_EQ(dialog_state->save_stack.overflow, 2);
    // The top kept entry is the save at i = SAVE_STACK_SIZE - 1, one pixel left of its box.
    EXPECT_EQ(dialog_state->save_stack.entries[SAVE_STACK_SIZE - 1].x, 10 + SAVE_STACK_SIZE - 2);
    // The two extra restores pop nothing that belongs to the kept entries.
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, 10 + 33, 10 + 33, 20, 20);
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, 10 + 32, 10 + 32, 20, 20);
    EXPECT_EQ(dialog_state->save_stack.depth, SAVE_STACK_SIZE - 1);
    EXPECT_EQ(dialog_state->save_stack.overflow, 0);
    for (int i = SAVE_STACK_SIZE - 1; i >= 0; --i)
        form_frame(FRAME_RESTORE, 0, 0, 0, 0, 10 + i, 10 + i, 20, 20);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FrameTest, SaveWithoutPixelsStillPushesAnEntryForItsRestore) {
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 10, 10, 20, 20);
    const std::vector<int> before = snapshot();
    // An empty box gives an area with no pixels to keep.
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 50, 60, -5, 4);
    ASSERT_EQ(dialog_state->save_stack.depth, 1);
    EXPECT_EQ(dialog_state->save_stack.entries[1].pixels, nullptr);
    EXPECT_EQ(dialog_state->save_stack.entries[1].x, 49);
    EXPECT_EQ(dialog_state->save_stack.entries[1].y, 59);
    // Its restore pops that entry and draws nothing. The entry below keeps its pixels.
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, 50, 60, -5, 4);
    EXPECT_EQ(dialog_state->save_stack.depth, 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(dialog_state->save_stack.entries[0].pixels, nullptr);
}

TEST_F(FrameTest, RestoreGivenALargerBoxCopiesOnlyWhatWasSaved) {
    form_frame(FRAME_SAVE, 0, 0, 0, 0, 100, 100, 10, 10);
    rectfill(screen, 90, 90, 200, 200, 7);
    // The restore copies the saved 12 x 12 area, columns and rows 99 to 110, so (111, 111) keeps
    // the fill colour.
    form_frame(FRAME_RESTORE, 0, 0, 0, 0, 100, 100, 60, 60);
    EXPECT_EQ(pixel(99, 99), (99 * 3 + 99 * 7) & 0xFF);
    EXPECT_EQ(pixel(110, 110), (110 * 3 + 110 * 7) & 0xFF);
    EXPECT_EQ(pixel(111, 111), 7);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
}

}   // namespace
