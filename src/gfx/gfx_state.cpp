/*
 * Holds the one global pointer through which the graphics functions reach the living Workstation's
 * GfxState.
 */
#include "gfx/gfx_state.h"

// Starts null: functions such as add_font and set_colour dereference it unchecked, so they need a
// Workstation living first.
GfxState* gfx = nullptr;
