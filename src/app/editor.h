// The editor screen: its fixed layout, the static labels, and the loop that
// waits for keys, presses and 4 ms ticks and dispatches presses by zone.
#pragma once
#include <cstdint>

#include "filesel/file_selector.h"

extern int16_t editor_x, editor_y, editor_buttons;
extern PathBuffer save_dir;

void draw_static_screen();
void run_editor();

// One pass of the editor loop: one wait, the preview, a key, a press.
// Returns false when "Quit" was pressed.
bool editor_pass();

// The program between start-up and shut-down: opens first_picture when one
// is given, else (or when it cannot be opened) asks for the first picture
// (again while the chosen one cannot be loaded), draws the editor screen
// with the remembered fonts and runs the editor until "Quit". Returns at
// once when the first selector is cancelled.
void run_session(const char* first_picture = nullptr);

// Tests: position, buttons and save directory back to their start values.
void reset_editor();
