/*
 * Brings the program up in a fixed order: failure handlers first, then the devices, the display,
 * the mouse pointer's sprite, the random seed, the built-in resource's trees and the built-in
 * fonts. A failure before the display is up cannot be shown in an alert, so give_up writes it to
 * standard error and exits with status 1. shut_down gives Allegro back its own pointer sprite
 * before freeing ours, then exits with status 0.
 */
#include "app/startup.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "device/device.h"
#include "dialog/alert.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "input/input.h"
#include "resource/resource.h"
#include "tree/tree.h"

namespace {

[[noreturn]] void give_up(const char* what) {
    std::fprintf(stderr, "caption: %s\n", what);
    // Only when Allegro's system was installed; a failure inside device::start may leave it unset.
    if (system_driver) allegro_exit();
    std::exit(1);
}

void scratch_bitmap_failed() { show_message("Uh Oh"); }

void resource_file_unopenable(const char*) {
    show_alert(1, "[1][Can't open resource!][Bummer]", "Resource problem");
}

}   // namespace

void install_failure_handlers() {
    set_scratch_failure_handler(scratch_bitmap_failed);
    set_resource_open_failure_handler(resource_file_unopenable);
}

int start_up(int32_t mode) {
    install_failure_handlers();
    if (const char* failure = device::start(tick_routine)) give_up(failure);
    open_display(-1, mode);
    if (!display_is_open())
        give_up("the 8-bit graphics mode could not be set (is there an X display?)");

    // The pointer's shape goes into this 16x16 bitmap, so it must exist before apply_cursor_shape.
    gfx->cursor_sprite = create_bitmap(16, 16);
    if (!gfx->cursor_sprite) give_up("out of memory for the mouse pointer");
    apply_cursor_shape(builtin_cursor_shapes[CURSOR_ARROW]);

    // Seeded from the clock, so each run draws a different sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    use_builtin_resource(resource_state->builtin_resource.data());
    // The dialogs' trees are looked up once the built-in resource is in use, and kept in
    // resource_state.
    get_resource_address(RES_TREE, TREE_FILE_SELECTOR, &resource_state->selector_tree);
    get_resource_address(RES_TREE, TREE_ALERT, &resource_state->alert_tree);
    get_resource_address(RES_TREE, TREE_INPUT, &resource_state->input_tree);

    // Added in order, so index 0, selected next, is the first built-in font.
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        add_font(gfx->current_handle, builtin_font_image(n), builtin_font_size(n));
    select_font(gfx->current_handle, 0);
    return 1;
}

void shut_down() {
    // Allegro keeps drawing the installed sprite until it is given back its own.
    show_mouse(nullptr);
    set_mouse_sprite(nullptr);
    destroy_bitmap(gfx->cursor_sprite);
    gfx->cursor_sprite = nullptr;
    allegro_exit();
    std::exit(0);
}
