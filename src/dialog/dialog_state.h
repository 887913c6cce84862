// The dialog layer's state, all in one place: the save stack behind open
// dialogs (frame.cpp), the edit cursor that form interaction moves and
// drawing shows (form.cpp, draw.cpp), what the innermost FormWheel and
// FormClose installed (form.cpp), and the installed menu bar with the screen
// rows saved under it (events.cpp). Every member starts at its start value
// here, so a fresh DialogState is the start state.
//
// A Dialogs (dialog/frame.h) holds the one DialogState and points
// dialog_state at it while it lives; the design's operations reach it
// through dialog_state.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "device/files.h"
#include "gfx/raster.h"

struct ObjectNode;

struct SavedArea {
    uint8_t* pixels = nullptr;   // w x h bytes, stride w
    int16_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const SavedArea&) const = default;
};

constexpr int SAVE_STACK_SIZE = 32;
struct SaveStack {
    std::array<SavedArea, SAVE_STACK_SIZE> entries{};
    int depth = -1;     // index of the top entry, -1 when empty
    int overflow = 0;   // saves made while all entries were in use
    bool operator==(const SaveStack&) const = default;
};

using PixelBuffer = std::unique_ptr<uint8_t[], FreeMemory>;

struct DialogState {
    SaveStack save_stack;

    // End points x1, y1, x2, y2 of the edit cursor as last drawn.
    std::array<int16_t, 4> edit_cursor_line{};
    // Cursor index within the text of the field being edited.
    int16_t edit_cursor_pos = 0;

    // The routine of the innermost FormWheel, if any.
    void (*wheel_routine)(int notches) = nullptr;
    // The innermost FormClose's tree and object, if any.
    ObjectNode* close_tree = nullptr;
    int16_t close_object = -1;

    // The installed menu bar, the screen rows saved under it, and the first
    // of its drop-down boxes.
    ObjectNode* menu_tree = nullptr;
    PixelBuffer bar_save;
    RasterForm bar_form;
    int16_t first_drop_down = 0;

    bool operator==(const DialogState&) const = default;
};

// The state of the living Dialogs; null while none lives.
extern DialogState* dialog_state;
