// Dialog placement and the stack of saved screen areas behind open dialogs.
#pragma once
#include <array>
#include <cstdint>

struct ObjectNode;

struct SavedArea {
    uint8_t* pixels = nullptr;    // w x h bytes, stride w
    int16_t x = 0, y = 0, w = 0, h = 0;
};

constexpr int SAVE_STACK_SIZE = 32;
struct SaveStack {
    std::array<SavedArea, SAVE_STACK_SIZE> entries{};
    int depth = -1;               // index of the top entry, -1 when empty
    int overflow = 0;             // saves made while all entries were in use
};
extern SaveStack save_stack;

int centre_form(ObjectNode* tree, int16_t* out_x, int16_t* out_y, int16_t* out_w,
                int16_t* out_h);
// mode 0 (up to 1) saves the area behind the box, 3 (above 1) restores it.
// A save that gets no pixels (no memory, an empty area) still pushes an entry,
// and one made with all entries in use is counted in overflow, so that the
// matching restore pops it without touching the screen. A restore on an empty
// stack does nothing.
int form_frame(int mode, int a, int b, int c, int d, int16_t x, int16_t y, int16_t w,
               int16_t h);

// Tests: every saved buffer freed, the stack empty.
void reset_save_stack();
