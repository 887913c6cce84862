// The mouse pointer: Allegro's software sprite built from a two-colour 16x16
// CursorShape, eight built-in shapes, and when the pointer is on the screen
// (the immediate hide_pointer/show_pointer pair and the counted hide of
// set_cursor codes 256 and 257, which input polling undoes).
#pragma once
#include <array>
#include <cstdint>

#include "gfx/gfx_state.h"

struct BITMAP;

struct CursorShape {
    int16_t hot_x, hot_y;
    int16_t mask_colour;   // 0: the entry matching system colour 0
    int16_t image_colour;
    std::array<uint16_t, 16> mask;   // bit 15 is column 0
    std::array<uint16_t, 16> image;
};
static_assert(sizeof(CursorShape) == 72, "a cursor form is 36 words");

constexpr int CURSOR_ARROW = 0, CURSOR_TEXT_BEAM = 1, CURSOR_BUSY = 2, CURSOR_POINT_HAND = 3,
              CURSOR_FLAT_HAND = 4, CURSOR_THIN_CROSS = 5, CURSOR_THICK_CROSS = 6,
              CURSOR_OUTLINE_CROSS = 7, CURSOR_USER = 255, CURSOR_HIDE = 256, CURSOR_SHOW = 257;

// The pointer's state (cursor_shown, cursor_hide_count, current_cursor_shape
// and cursor_sprite, the program's 16x16 bitmap that gets installed as
// Allegro's mouse_sprite) is part of gfx (gfx/gfx_state.h).
//
// The sprite Allegro draws: cursor_sprite, or in a scaled window a copy of
// it with every pixel a scale x scale block.
BITMAP* pointer_sprite();
extern const std::array<CursorShape, 8> builtin_cursor_shapes;

// Returns 1 for codes 0..7, 255, 256, 257; 0 (nothing done) otherwise.
int set_cursor(int code, const CursorShape* shape = nullptr);
void show_pointer();
void hide_pointer();
void apply_cursor_shape(const CursorShape& shape);

// The busy pointer for the life of the object, around work that takes
// long enough to be noticed (a tenth of a second or more); the shape in use
// before comes back after it.
class BusyPointer {
public:
    BusyPointer() : before_(gfx->current_cursor_shape) { set_cursor(CURSOR_BUSY); }
    ~BusyPointer() { set_cursor(before_); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    int before_;
};
void cursor_hide_nested();
void cursor_show_nested(int32_t handle, int one_level);
