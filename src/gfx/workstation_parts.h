// What a Workstation does to each module of the graphics and input layers:
// back to the module's start state, releasing what it holds. Only the
// Workstation calls these.
#pragma once

void display_to_start();
void palette_to_start();
void cursor_to_start();
void input_to_start();
