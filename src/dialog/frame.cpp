/*
 * Keeps a stack of screen areas saved behind modal dialogs: form_frame's save mode pushes an entry
 * holding a copy of the pixels under a box, and its restore mode pops the top entry and copies it
 * back. OpenDialog centres a tree, saves the area and then draws it, and its destructor restores
 * the area. run_dialog wraps do_form in an OpenDialog. Saves and restores must pair in reverse
 * order, because a restore pops the top entry whatever box it is given. Dialogs points the global
 * dialog_state at its own state.
 */
#include "dialog/frame.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "dialog/draw.h"
#include "dialog/form.h"
#include "tree/tree.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/raster.h"

DialogState* dialog_state = nullptr;

namespace {

void save_area(int x, int y, int w, int h) {
    if (dialog_state->save_stack.depth + 1 >= SAVE_STACK_SIZE) {
        ++dialog_state->save_stack.overflow;
        return;
    }
    // The depth is raised before indexing, so the new entry is entries[depth + 1] and the check
    // above keeps that index below SAVE_STACK_SIZE.
    SavedArea& top = dialog_state->save_stack.entries[++dialog_state->save_stack.depth];
    top = SavedArea{nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<int16_t>(w), static_cast<int16_t>(h)};
    if (w <= 0 || h <= 0) return;
    // One byte per pixel: a 100 by 50 area takes a 5000-byte buffer.
    top.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h));
    if (!top.pixels) return;
    // The first box is the source on the screen and the second is the destination in the buffer: x
    // 10 and w 4 copy screen columns 10 to 13 into buffer columns 0 to 3.
    CopyCorners corners{{static_cast<int16_t>(x), static_cast<int16_t>(y),
                         static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1)},
                        {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)}};
    copy_raster(gfx->current_handle, COPY_REPLACE, corners, gfx->screen_form,
                RasterForm{top.pixels, top.w, top.h});
}

void restore_area(int x, int y, int w, int h) {
    if (dialog_state->save_stack.overflow > 0) {
        --dialog_state->save_stack.overflow;
        return;
    }
    if (dialog_state->save_stack.depth < 0) return;
    // Pops the top entry whatever box was passed, so a restore out of order puts back another
    // dialog's pixels.
    SavedArea& top = dialog_state->save_stack.entries[dialog_state->save_stack.depth--];
    if (top.pixels) {
        // The buffer holds the area of the save; a restore given a larger box
        // copies no more than was saved.
        w = std::min(w, static_cast<int>(top.w));
        h = std::min(h, static_cast<int>(top.h));
        if (w > 0 && h > 0) {
            CopyCorners corners{{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)},
                                {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                 static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1)}};
            copy_raster(gfx->current_handle, COPY_REPLACE, corners,
                        RasterForm{top.pixels, top.w, top.h}, gfx->screen_form);
        }
        std::free(top.pixels);
    }
    // A popped entry must hold no pointer, because ~Dialogs frees every entry's pixels.
    top = SavedArea{};
}

}   // namespace

// The root's size is kept and only its position moves: a 640-wide screen and a root 200 wide give
// x 220.
int centre_form(ObjectNode* tree, int16_t* out_x, int16_t* out_y, int16_t* out_w, int16_t* out_h) {
    int16_t w = tree[0].w, h = tree[0].h;
    // Arithmetic shifts floor, also for a box larger than the screen.
    int16_t x = static_cast<int16_t>((gfx->screen_width - w) >> 1);
    int16_t y = static_cast<int16_t>((gfx->screen_height - h) >> 1);
    tree[0].x = x;
    tree[0].y = y;
    *out_x = x;
    *out_y = y;
    *out_w = w;
    *out_h = h;
    return 1;
}

int form_frame(int mode, int /*a*/, int /*b*/, int /*c*/, int /*d*/, int16_t x, int16_t y,
               int16_t w, int16_t h) {
    // One pixel around the box for its frame; at the left or top screen edge
    // the area is not moved, so it reaches two pixels past the box instead.
    int ax = x != 0 ? x - 1 : x;
    int ay = y != 0 ? y - 1 : y;
    int aw = w + 2, ah = h + 2;
    // A box too wide to grow by two pixels gets an empty area. For example, w 32767 gives aw
    // 32769, so nothing is copied but the stack stays paired.
    if (aw > INT16_MAX || ah > INT16_MAX) aw = ah = 0;
    hide_pointer();
    if (mode <= 1)
        save_area(ax, ay, aw, ah);
    else
        restore_area(ax, ay, aw, ah);
    show_pointer();
    return 1;
}

OpenDialog::OpenDialog(ObjectNode* tree) {
    centre_form(tree, &x, &y, &w, &h);
    form_frame(FRAME_SAVE, 0, 0, 0, 0, x, y, w, h);
    // The tree is drawn only after the save, so the buffer holds what was under the dialog.
    redraw_object(tree, 0, 8, x, y, w, h);
}

OpenDialog::~OpenDialog() { form_frame(FRAME_RESTORE, 0, 0, 0, 0, x, y, w, h); }

int16_t run_dialog(ObjectNode* tree, int16_t start, const FormFill& fill) {
    OpenDialog open(tree);
    const int16_t r = do_form(tree, start, fill);
    // Clears the exit object's selection so the next run draws it plain; the screen is restored
    // when open goes out of scope after this.
    set_flag(tree[r], flag_selected, false);
    return r;
}

Dialogs::Dialogs() {
    assert(dialog_state == nullptr && "a second Dialogs while one lives");
    dialog_state = &state_;
}

Dialogs::~Dialogs() {
    // Popped entries hold null, and free does nothing on null, so only buffers still on the stack
    // are released.
    for (SavedArea& entry : state_.save_stack.entries) std::free(entry.pixels);
    dialog_state = nullptr;
}
