#include "gfx/workstation.h"

#include "gfx/font.h"
#include "gfx/workstation_parts.h"

namespace {

// The pointer goes before the display it is drawn over; the font list last.
void all_to_start() {
    cursor_to_start();
    display_to_start();
    palette_to_start();
    input_to_start();
    clear_font_list();
}

}   // namespace

Workstation::Workstation() { all_to_start(); }

Workstation::~Workstation() { all_to_start(); }
