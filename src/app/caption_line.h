// The caption: one line typed by the user, drawn along the bottom of the
// screen in the caption font and coloured across the colour run in stripes
// or spots; its preview following the mouse over the picture; stamping it
// into the picture and undoing the last stamp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gfx/raster.h"

constexpr int CAPTION_SIZE = 128;   // 127 characters and the terminator

extern char caption[CAPTION_SIZE];
extern int16_t caption_width, caption_height;
extern Corners caption_box;
extern int16_t spotted;
extern CopyCorners preview;
extern CopyCorners undo_copy;
extern RasterForm undo_form;

// Draws the caption on the caption line, cut at the picture's width, then the
// "Selected Font" label after it.
void draw_caption();
// Adds a printable character, or takes one or all away (Backspace, Delete,
// Escape). Codes below the space and above 255 add nothing.
void caption_key(int code);
void move_preview();
void hide_preview();
void stamp_caption();
void undo_stamp();
// Empties the undo record (a picture load does this).
void forget_undo();

// The status line under the picture: each text replaces the last whole.
void show_status(const char* text);
void clear_status();
// True while the status line holds a text.
bool status_shown();

// Where the undo raster's memory comes from: std::malloc, or a failing
// stand-in in tests. A stamp without memory for it leaves nothing to undo.
extern void* (*undo_allocate)(size_t bytes);

// Tests: empty caption, striped, no preview, no undo record, std::malloc.
void reset_caption_line();
