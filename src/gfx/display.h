// The display and the drawing state every drawing call reads: display mode
// and screen size, the drawing handle and the shadow buffer, the clipping
// rectangle, the three colours and the text effects.
//
// Drawing handle rule: a handle of 3 or less draws on Allegro's screen, above
// 3 on the shadow buffer. Callers always pass current_handle, which is 4
// while buffered drawing is on.
#pragma once
#include <cstdint>
#include "gfx/raster.h"

struct BITMAP;

extern int16_t display_mode;
extern int16_t screen_width, screen_height;
extern int32_t current_handle, saved_handle;
extern RasterForm screen_form;   // null pixels: the drawing target, screen-sized

extern int16_t line_colour, fill_colour, text_colour, text_effects;
extern int16_t clip_x1, clip_y1, clip_x2, clip_y2;

// op 1: begin_buffered; op 0: end_buffered; anything else opens the display
// in mode (0 320x200, 1 640x480, 2 800x600).
void open_display(int32_t op, int32_t mode);
void begin_buffered();
void end_buffered();
// True once the graphics mode is set and the shadow buffer exists.
bool display_is_open();

int32_t get_display_mode();
uint8_t* shadow_pixels();        // screen_width x screen_height, stride screen_width
BITMAP* target_bitmap(int32_t handle);   // screen or shadow buffer, by the handle rule

// Each stores the low 8 bits of colour and returns the stored value.
int16_t set_line_colour(int32_t handle, int32_t colour);
int16_t set_fill_colour(int32_t handle, int32_t colour);
int16_t set_text_colour(int32_t handle, int32_t colour);
int16_t set_text_effects(int32_t handle, int32_t effects);

// on != 0: the clip becomes *corners unchanged; on == 0: the whole screen.
void set_clip(int32_t handle, int32_t on, const Corners* corners);

// Tests: back to the state before the first open_display (shadow buffer freed).
void reset_display();
