// Fixture for the editor's own modules: the headless screen plus what
// start-up provides (the built-in resource and its trees, fonts 0 to 2 with
// font 0 selected), and the editor's modules back at their start values.
#pragma once
#include "app/caption_line.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "resource/resource.h"
#include "support/headless.h"

class StartedEditorTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        reset_fonts();
        reset_panels();
        reset_caption_line();
        reset_picture();
        reset_resource();
        use_builtin_resource(builtin_resource);
        get_resource_address(RES_TREE, TREE_FILE_SELECTOR, &selector_tree);
        get_resource_address(RES_TREE, TREE_ALERT, &alert_tree);
        get_resource_address(RES_TREE, TREE_INPUT, &input_tree);
        for (int n = 0; n < 3; ++n)
            add_font(current_handle, builtin_font_image(n), builtin_font_size(n));
        select_font(current_handle, 0);
    }
};
