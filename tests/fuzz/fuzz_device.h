// A device layer for the fuzz targets: a memory screen, and a keyboard,
// mouse and timer driven by a byte script that is part of the fuzzed input.
// Every poll runs the next script step. Once the script is used up, a few
// more polls bring Return keys (a form with a default object ends the usual
// way), then the poll throws ScriptEnded, which the target catches: a modal
// loop with no way out for the remaining input must not hang the fuzzer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz_device {

struct ScriptEnded {};

// No keys, pointer at (0, 0), no buttons, no script.
void reset();
// Replaces the script (copied); the pointer and buttons stay as they are.
void run_script(std::span<const uint8_t> script);
long poll_count();

// Script steps, one byte of kind in the top three bits and an argument in
// the low five, some followed by operand bytes.
enum Step : uint8_t {
    MOVE =
        0 << 5,   // operands x / 2.5 and y / 1.875 on a 640x480 screen; argument: 0..3 added to x
    PRESS = 1 << 5,         // argument bit 0: right button, else left (held down)
    RELEASE = 2 << 5,       // all buttons up
    CLICK = 3 << 5,         // down and up again before the next poll; bit 0 right, bit 1 both
    CHARACTER = 4 << 5,     // operand: the character (scancode 0)
    SPECIAL_KEY = 5 << 5,   // argument: index into the special keys below
    TICKS = 6 << 5,         // argument * 8 milliseconds pass
    WHEEL = 7 << 5,         // argument - 16 notches of the wheel; argument 0: a poll without change
};
// Special keys by index: Return, Escape, Backspace, Tab, Delete, Left,
// Right, Up, Down, F1, Space, '_' (then the list repeats).
constexpr int SPECIAL_KEY_COUNT = 12;
constexpr uint8_t KEY_RETURN_INDEX = 0, KEY_ESCAPE_INDEX = 1, KEY_BACKSPACE_INDEX = 2,
                  KEY_TAB_INDEX = 3;

// Builds scripts for seeds and regression inputs.
struct ScriptWriter {
    std::vector<uint8_t> bytes;
    ScriptWriter& move(int x, int y);
    ScriptWriter& press();
    ScriptWriter& release();
    ScriptWriter& click(bool right = false);
    ScriptWriter& character(char c);
    ScriptWriter& text(const char* s);
    ScriptWriter& special(uint8_t index);
    ScriptWriter& ticks(int eighths);
    ScriptWriter& wheel(int notches);   // -15..15
    ScriptWriter& nothing();
};

}   // namespace fuzz_device
