// Resource files: the loader, then everything the program does with what it
// accepts. Every tree is walked, drawn, run as a form, and installed as a
// menu bar under the general wait, all driven by the input's script.
//
// Input: script (see FuzzInput::script), the wait's parameters (7 bytes),
// then the resource file.
#include <array>

#include "dialog/draw.h"
#include "dialog/events.h"
#include "dialog/form.h"
#include "fuzz_support.h"
#include "resource/resource.h"
#include "tree/tree.h"

namespace {

// Trees taken from one file: each costs a form and a wait.
constexpr int MAX_TREES = 8;

struct WaitParameters {
    int events, clicks, mask, state;
    int rect_x, rect_y, rect_size;
    int timer;
};

WaitParameters read_wait(FuzzInput& in) {
    WaitParameters w;
    w.events = in.byte() & 0x3F;
    w.clicks = in.byte() & 3;
    const uint8_t buttons = in.byte();
    w.mask = buttons & 3;
    w.state = buttons >> 2 & 3;
    w.rect_x = in.byte() * 5 / 2;
    w.rect_y = in.byte() * 15 / 8;
    w.rect_size = in.byte();
    w.timer = in.byte() * 4;
    return w;
}

void walk(ObjectNode* tree) {
    const int16_t size = tree_size(tree);
    for (int16_t i = 0; i < size; ++i) {
        int16_t x = 0, y = 0;
        if (object_offset(tree, i, &x, &y)) {
            FUZZ_CHECK(find_object(tree, 0, 8, x, y) >= -1);
            int16_t index = 0;
            hit_test(tree, &index, x, y);
        }
    }
    redraw_object(tree, 0, 8, 0, 0, 0, 0);
}

// The general wait, over and over until the script runs out, with the tree
// as the menu bar.
void wait_with_menu(ObjectNode* tree, const WaitParameters& w) {
    menu_show(tree, 1);
    for (;;) {
        MessageBuffer message{};
        int16_t x, y, buttons, shift, key, count;
        wait_events(w.events | EV_MESSAGE, w.clicks, w.mask, w.state, 0, w.rect_x, w.rect_y,
                    w.rect_size, w.rect_size, 1, w.rect_x, w.rect_y, w.rect_size / 2,
                    w.rect_size / 2, message, w.timer, 0, &x, &y, &buttons, &shift, &key, &count);
        if (message[0] == MENU_CHOSEN) {
            menu_highlight(tree, message[3], 1);
            menu_check(tree, message[4], 1);
            menu_enable(tree, message[4], 0);
        }
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const auto script = in.script();
    const WaitParameters wait = read_wait(in);
    fuzz_begin();
    MemoryFile file(in.rest());
    if (!load_resource_file(file.path())) return 0;

    for (int i = 0; i < MAX_TREES; ++i) {
        ObjectNode* tree = nullptr;
        if (!get_resource_address(RES_TREE, i, &tree)) break;
        walk(tree);
        scripted(script, [tree] {
            const int16_t result = do_form(tree, 0);
            FUZZ_CHECK(result >= 0 && result < tree_size(tree));
        });
        scripted(script, [tree, &wait] { wait_with_menu(tree, wait); });
    }
    // The built-in trees are not touched by loading a file.
    walk(resource_state->alert_tree);
    free_resource();
    return 0;
}
