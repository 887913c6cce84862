// The editor screen: its fixed layout, the static labels, and the loop that
// waits for keys, presses and 4 ms ticks and dispatches presses by zone.
#pragma once
#include <cstdint>

extern int16_t editor_x, editor_y, editor_buttons;
extern char save_dir[128];

void draw_static_screen();
void run_editor();

// Tests: position, buttons and save directory back to their start values.
void reset_editor();
