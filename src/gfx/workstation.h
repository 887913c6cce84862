// The graphics and input layers keep the drawing state the design gives a
// workstation (the handle, colours, clip and effects, the palette, the
// pointer's shape and hide count, the input devices' state) in their own
// modules, reached through the design's operations. A Workstation owns that
// state's lifetime: made, every part is at its start state; gone, what the
// parts hold (the shadow buffer, the window frame, the scaled pointer, font
// images read from files) is released. The program keeps one from start-up
// to shut-down; each test makes a fresh one. One exists at a time.
#pragma once

class Workstation {
public:
    Workstation();
    ~Workstation();
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;
};
