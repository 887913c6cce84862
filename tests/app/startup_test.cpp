#include <allegro.h>

#include "app/startup.h"
#include "tree/tree.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "resource/resource.h"
#include "support/fake_device.h"
#include "support/headless.h"
#include "support/started.h"

namespace {

// Start-up on the scripted devices, from nothing listed or looked up.
class StartUp : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        clear_font_list();
        resources.emplace();
    }
    void TearDown() override {
        set_mouse_sprite(nullptr);
        if (gfx->cursor_sprite) destroy_bitmap(gfx->cursor_sprite);
        gfx->cursor_sprite = nullptr;
        clear_font_list();
        resources.reset();
        HeadlessTest::TearDown();
    }

    std::optional<Resources> resources;
};

TEST_F(StartUp, ListsTheBuiltInFontsLooksUpTheTreesAndLeavesThePointerHidden) {
    ASSERT_EQ(start_up(1), 1);

    ASSERT_EQ(font_list_count(), 3);
    for (int16_t n = 0; n < 3; ++n)   // 8x8, 8x16, 6x6 in that order
        EXPECT_EQ(listed_font(n).image, builtin_font_image(n)) << n;
    EXPECT_EQ(gfx->current_font_index, 0);

    const std::pair<int, ObjectNode*> trees[] = {
        {TREE_FILE_SELECTOR, resource_state->selector_tree},
        {TREE_ALERT, resource_state->alert_tree},
        {TREE_INPUT, resource_state->input_tree}};
    for (const auto& [index, tree] : trees) {
        ObjectNode* looked_up = nullptr;
        ASSERT_EQ(get_resource_address(RES_TREE, index, &looked_up), 1);
        EXPECT_NE(tree, nullptr) << index;
        EXPECT_EQ(tree, looked_up) << index;
    }

    ASSERT_NE(gfx->cursor_sprite, nullptr);
    EXPECT_EQ(gfx->cursor_sprite->w, 16);
    EXPECT_EQ(gfx->cursor_sprite->h, 16);
    // The shape is applied directly: no hide is counted and the first poll
    // is what shows the pointer.
    EXPECT_EQ(gfx->cursor_hide_count, 0);
    EXPECT_EQ(gfx->cursor_shown, 0);
    EXPECT_TRUE(display_is_open());
    EXPECT_EQ(get_display_mode(), 1);
}

// The screen, fonts and trees as start-up leaves them, so an alert can show.
using FailureHandlers = StartedTest;

// The user is told, and the loader's 0 leaves what follows to its caller:
// no handler ends the program from inside a loader.
TEST_F(FailureHandlers, AnUnopenableResourceFileIsReportedAndTheLoaderReturns) {
    install_failure_handlers();
    std::string shown, title;
    fake_device::run_script({fake_device::nothing(),
                             [&] {
                                 shown = resource_state->alert_tree[2].spec.string;
                                 title = resource_state->alert_tree[1].spec.string;
                             },
                             fake_device::type_char('\r')});
    EXPECT_EQ(load_resource_file("/nonexistent/dir/none.rsc"), 0);
    EXPECT_EQ(shown, "Can't open resource!");
    EXPECT_EQ(title, "Resource problem");
    EXPECT_TRUE(fake_device::script_done());
}

}   // namespace
