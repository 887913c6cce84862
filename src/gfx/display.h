// The display and the drawing state every drawing call reads: display mode
// and screen size, the drawing handle and the shadow buffer, the clipping
// rectangle, the three colours and the text effects; the window that shows
// the screen, its scale and its title.
//
// At scale 1 the screen is Allegro's screen. At a larger scale the program
// draws into a screen-sized memory frame, and present_display shows what
// changed in it on Allegro's window-sized screen, every pixel as a
// scale x scale block.
//
// The state all this reads and sets is gfx's (gfx/gfx_state.h).
//
// Drawing handle rule: a handle of 3 or less draws on Allegro's screen, above
// 3 on the shadow buffer. Callers always pass gfx->current_handle, which is
// 4 while buffered drawing is on.
#pragma once
#include <cstdint>
#include "gfx/gfx_state.h"
#include "gfx/raster.h"

struct BITMAP;

// The largest scale a window may be asked for.
constexpr int MAX_DISPLAY_SCALE = 8;
// Desktop rows a scaled window leaves free for a title bar and a panel.
constexpr int TITLE_BAR_ROOM = 64;

// How the next open_display shows the screen: scale 0 picks the largest
// whole scale that fits the desktop, a larger one than fits is lowered to
// it; fullscreen covers the desktop, the screen centred on black at the
// largest whole scale that fits it (full_screen_scale).
void choose_window(int scale, bool fullscreen);
// The largest whole scale at which a width x height screen fits a desktop of
// desktop_w x desktop_h with TITLE_BAR_ROOM rows to spare; 1 when none
// does or the desktop is unknown (0 x 0).
int fitting_scale(int desktop_w, int desktop_h, int width, int height);
// The largest whole scale at which a width x height screen fits a full
// desktop of desktop_w x desktop_h; 1 when none does.
int full_screen_scale(int desktop_w, int desktop_h, int width, int height);
// The open display's scale (1 before any).
int display_scale();

// op 1: begin_buffered; op 0: end_buffered; anything else opens the display
// in mode (0 320x200, 1 640x480, 2 800x600). A scaled window that cannot be
// had is tried once more at scale 1.
void open_display(int32_t op, int32_t mode);
void begin_buffered();
void end_buffered();
// True once the graphics mode is set and the shadow buffer exists.
bool display_is_open();

int32_t get_display_mode();
uint8_t* shadow_pixels();                // screen_width x screen_height, stride screen_width
BITMAP* target_bitmap(int32_t handle);   // screen or shadow buffer, by the handle rule
// What drawing on the screen draws on: Allegro's screen in a window at
// scale 1, the frame at a larger scale or on a full screen; null while the
// display is closed.
BITMAP* screen_bitmap();
// Shows on the window the part of the frame that changed since the last
// call; input polling calls it. Nothing to do in a window at scale 1, where
// drawing reaches the window directly.
void present_display();

// The window title: "caption", or "caption - NAME" for a picture.
void set_display_title(const char* picture_name);

// Each stores the low 8 bits of colour and returns the stored value.
int16_t set_line_colour(int32_t handle, int32_t colour);
int16_t set_fill_colour(int32_t handle, int32_t colour);
int16_t set_text_colour(int32_t handle, int32_t colour);
int16_t set_text_effects(int32_t handle, int32_t effects);

// on != 0: the clip becomes *corners unchanged; on == 0: the whole screen.
void set_clip(int32_t handle, int32_t on, const Corners* corners);
// Whether the clip lies inside the open screen (as set_clip(.., 0, ..)
// leaves it), with its corners in order.
bool clip_inside_screen();
