// Drawing object trees: boxes, frames and texts by type and flags, the
// formatted and edit-field displays, and the edit cursor line.
#pragma once
#include <array>
#include <cstdint>

struct ObjectNode;

// Dialogs lay out and centre their texts as if every character were this
// wide, the width of the 8x8 and 8x16 fonts they are drawn in.
constexpr int LAYOUT_CHAR_WIDTH = 8;

void draw_box_text(int16_t x, int16_t y, int16_t w, int16_t h, int flags, const char* str);
void edit_cursor(int show);
void draw_object(ObjectNode* tree, int16_t index, int16_t depth, int16_t x, int16_t y);
int redraw_object(ObjectNode* tree, int16_t start, int16_t depth, int16_t x, int16_t y, int16_t w,
                  int16_t h);
