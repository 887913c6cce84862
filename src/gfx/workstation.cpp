#include "gfx/workstation.h"

#include <cassert>

#include "gfx/font.h"
#include "gfx/workstation_parts.h"

Workstation::Workstation() {
    assert(gfx == nullptr && input_state == nullptr && "a second Workstation while one lives");
    gfx = &gfx_;
    input_state = &input_;
}

// The pointer goes before the display it is drawn over; the font list last.
Workstation::~Workstation() {
    release_cursor();
    release_display();
    clear_font_list();
    gfx = nullptr;
    input_state = nullptr;
}
