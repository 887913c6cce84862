// Fixture for the dialogs on the built-in trees: the headless screen with
// what start-up provides (the built-in resource and its three trees, fonts 0
// to 2) and an empty save stack; plus key steps for scripts.
#pragma once
#include <allegro.h>

#include "dialog/frame.h"
#include "dialog/tree.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "resource/resource.h"
#include "support/fake_device.h"
#include "support/headless.h"

class StartedDialogsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        reset_fonts();
        reset_save_stack();
        reset_resource();
        ASSERT_EQ(use_builtin_resource(builtin_resource), 1);
        ASSERT_EQ(get_resource_address(RES_TREE, TREE_FILE_SELECTOR, &selector_tree), 1);
        ASSERT_EQ(get_resource_address(RES_TREE, TREE_ALERT, &alert_tree), 1);
        ASSERT_EQ(get_resource_address(RES_TREE, TREE_INPUT, &input_tree), 1);
        for (int n = 0; n < 3; ++n)
            add_font(current_handle, builtin_font_image(n), builtin_font_size(n));
        select_font(current_handle, 0);
    }
    void TearDown() override {
        reset_save_stack();
        reset_resource();
        HeadlessTest::TearDown();
    }
};

inline fake_device::Step enter_key() { return fake_device::key(KEY_ENTER, 13); }
inline fake_device::Step escape_key() { return fake_device::key(KEY_ESC, 27); }
inline fake_device::Step backspace_key() { return fake_device::key(KEY_BACKSPACE, 8); }
inline fake_device::Step type_key(char c) {
    return fake_device::type_char(static_cast<unsigned char>(c));
}
