// The graphics and input layers keep the drawing state the design gives a
// workstation (the handle, colours, clip and effects, the palette, the
// pointer's shape and hide count, the font list: GfxState) and the input
// devices' state (InputState). A Workstation holds both and points gfx and
// input_state at them while it lives: made, every part is at its start
// state; gone, what the parts hold (the shadow buffer, the window frame, the
// scaled pointer, font images read from files) is released. The program
// keeps one from start-up to shut-down; each test makes a fresh one. Making
// a second while one lives is a programmer's error, stopped at once.
#pragma once

#include "gfx/gfx_state.h"
#include "input/input.h"

class Workstation {
public:
    Workstation();
    ~Workstation();
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

private:
    GfxState gfx_;
    InputState input_;
};
