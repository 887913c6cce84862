// Draws the eight built-in cursor shapes side by side, magnified, the way the
// sprite builder colours them in 640x480, over a grey checkerboard with each
// hot spot marked in red. Writes any format Allegro saves (.bmp, .pcx, .tga):
//   cursor_sheet cursors.bmp && convert cursors.bmp cursors.png
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "gfx/cursor.h"
#include "gfx/palette.h"
#include "gfx/workstation.h"

namespace {

constexpr int SCALE = 10;
constexpr int GAP = 8;
constexpr int CELL = 16 * SCALE;
constexpr int GREY = 8, DARK_GREY = 9, RED = 2;

void draw_magnified(BITMAP* sheet, int left, int hot_x, int hot_y) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int sprite_pixel = getpixel(gfx->cursor_sprite, x, y);
            const int colour = sprite_pixel != 0 ? sprite_pixel : (x + y) % 2 ? GREY : DARK_GREY;
            const int px = left + x * SCALE, py = GAP + y * SCALE;
            rectfill(sheet, px, py, px + SCALE - 1, py + SCALE - 1, colour);
        }
    const int hx = left + hot_x * SCALE + SCALE / 2, hy = GAP + hot_y * SCALE + SCALE / 2;
    rectfill(sheet, hx - 2, hy - 2, hx + 1, hy + 1, RED);
}

}   // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    const Workstation workstation;
    set_color_depth(8);
    set_mode_colours(1);
    gfx->cursor_sprite = create_bitmap(16, 16);
    const int count = static_cast<int>(builtin_cursor_shapes.size());
    BITMAP* sheet = create_bitmap(GAP + count * (CELL + GAP), CELL + 2 * GAP);
    if (!gfx->cursor_sprite || !sheet) return 1;
    clear_to_color(sheet, GREY);
    for (int n = 0; n < count; ++n) {
        const CursorShape& shape = builtin_cursor_shapes[n];
        apply_cursor_shape(shape);
        draw_magnified(sheet, GAP + n * (CELL + GAP), shape.hot_x, shape.hot_y);
    }
    PALETTE palette;
    get_palette(palette);
    const int failed = save_bitmap(argv[1], sheet, palette);
    destroy_bitmap(sheet);
    destroy_bitmap(gfx->cursor_sprite);
    gfx->cursor_sprite = nullptr;
    if (failed) std::fprintf(stderr, "could not write %s\n", argv[1]);
    return failed ? 1 : 0;
}
