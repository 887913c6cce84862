// Rubber, drag and slider boxes that follow the mouse while a button is held.
#pragma once
#include <cstdint>

struct ObjectNode;

int rubber_box(int16_t x, int16_t y, int16_t min_w, int16_t min_h, int16_t* out_w, int16_t* out_h);
int drag_box(int16_t w, int16_t h, int16_t x, int16_t y, int16_t bx, int16_t by, int16_t bw,
             int16_t bh, int16_t* out_x, int16_t* out_y);
int16_t slide_box(ObjectNode* tree, int16_t track, int16_t slider, int vertical);
