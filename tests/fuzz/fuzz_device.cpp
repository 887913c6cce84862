/*
 * Backs the device calls with one shared State: a memory bitmap for the screen, and a pointer,
 * buttons, keys and timer moved only by the script. Each begin_poll runs one script step; past the
 * script's end it queues Return keys for CLOSING_POLLS polls, then throws ScriptEnded. read_mouse
 * reports latched clicks and wheel notches once and clears them. ScriptWriter writes the bytes
 * that run_step decodes.
 */
#include "fuzz_device.h"

#include <allegro.h>

#include <algorithm>
#include <array>
#include <deque>

#include "device/device.h"
#include "input/input.h"

namespace {

struct State {
    int x = 0, y = 0, buttons = 0;
    int latched = 0;   // released presses the next mouse read still reports
    int wheel = 0;     // notches the next mouse read reports
    std::deque<int> keys;
    std::vector<uint8_t> script;
    size_t next = 0;
    long polls = 0;
    long polls_past_end = 0;
};
// Shared by every function here; reset replaces it whole for each input.
State state;

// Polls after the script's end that bring Return keys before the next one throws.
constexpr long CLOSING_POLLS = 8;

// Each value packs an Allegro scancode above bit 8 and the ASCII code in the low byte, as readkey
// gives them; '_' has scancode 0. The order matches the index list in the header.
constexpr std::array<int, fuzz_device::SPECIAL_KEY_COUNT> special_keys{
    KEY_ENTER << 8 | 13, KEY_ESC << 8 | 27, KEY_BACKSPACE << 8 | 8, KEY_TAB << 8 | 9,
    KEY_DEL << 8,        KEY_LEFT << 8,     KEY_RIGHT << 8,         KEY_UP << 8,
    KEY_DOWN << 8,       KEY_F1 << 8,       KEY_SPACE << 8 | ' ',   '_'};

// Past the end it gives 0, so a step cut short still runs.
int operand() { return state.next < state.script.size() ? state.script[state.next++] : 0; }

void run_step() {
    using namespace fuzz_device;
    // The caller, begin_poll, has checked that a byte is left.
    const uint8_t b = state.script[state.next++];
    const int argument = b & 31;
    // The top three bits pick the kind. For example, 0x65 is CLICK with argument 5: bit 1 is clear
    // and bit 0 is set, so the right button is latched.
    switch (b & 0xE0) {
    case MOVE: {
        // Operand 255 gives 637 + 3 = 640 for x, clamped to 639; for y it gives 255 * 15 / 8 =
        // 478.
        const int x = operand() * 5 / 2 + (argument & 3);
        const int y = operand() * 15 / 8;
        state.x = std::min(x, 639);
        state.y = std::min(y, 479);
        break;
    }
    // Presses add up: a left press and then a right press hold both buttons (mask 3).
    case PRESS: state.buttons |= (argument & 1) ? 2 : 1; break;
    case RELEASE: state.buttons = 0; break;
    // Bit 1 wins over bit 0: the argument gives both buttons (3), else right (2), else left (1).
    case CLICK: state.latched |= (argument & 2) ? 3 : (argument & 1) ? 2 : 1; break;
    case CHARACTER: state.keys.push_back(operand()); break;
    case SPECIAL_KEY:
        state.keys.push_back(special_keys[static_cast<size_t>(argument) % special_keys.size()]);
        break;
    case TICKS:
        // Argument 31 calls tick_routine 248 times, all within this one poll.
        for (int i = 0; i < argument * 8; ++i) tick_routine();
        break;
    case WHEEL:
        // Arguments 1 to 31 give -15 to +15 notches, for example 19 gives +3. Notches add up until
        // the next read_mouse.
        if (argument != 0) state.wheel += argument - 16;
        break;
    default: break;
    }
}

}   // namespace

namespace fuzz_device {

void reset() {
    // Destroying the screen here lets the next set_mode create it afresh. The poll count also goes
    // back to 0.
    state = State{};
    if (screen) {
        destroy_bitmap(screen);
        screen = nullptr;
    }
}

void run_script(std::span<const uint8_t> script) {
    // Keys, latched clicks and wheel notches left from an earlier script stay queued. polls is not
    // rewound, so poll_count counts across scripts.
    state.script.assign(script.begin(), script.end());
    state.next = 0;
    state.polls_past_end = 0;
}

long poll_count() { return state.polls; }

ScriptWriter& ScriptWriter::move(int x, int y) {
    // For x = 301 the operand is 120 and the rest 1. For y = 250 the operand is 133, which decodes
    // to 249, so y may land a pixel off.
    const int x_operand = std::clamp(x * 2 / 5, 0, 255);
    const int x_rest = std::clamp(x - x_operand * 5 / 2, 0, 3);
    bytes.insert(bytes.end(), {static_cast<uint8_t>(MOVE | x_rest), static_cast<uint8_t>(x_operand),
                               static_cast<uint8_t>(std::clamp(y * 8 / 15, 0, 255))});
    return *this;
}
ScriptWriter& ScriptWriter::press() {
    bytes.push_back(PRESS);
    return *this;
}
ScriptWriter& ScriptWriter::release() {
    bytes.push_back(RELEASE);
    return *this;
}
ScriptWriter& ScriptWriter::click(bool right) {
    // Only bit 0 is written, so this writer never makes a click of both buttons.
    bytes.push_back(static_cast<uint8_t>(CLICK | (right ? 1 : 0)));
    return *this;
}
ScriptWriter& ScriptWriter::character(char c) {
    bytes.insert(bytes.end(), {CHARACTER, static_cast<uint8_t>(c)});
    return *this;
}
ScriptWriter& ScriptWriter::text(const char* s) {
    for (; *s; ++s) character(*s);
    return *this;
}
ScriptWriter& ScriptWriter::special(uint8_t index) {
    // run_step wraps the index modulo the 12 keys, so index 13 gives Escape.
    bytes.push_back(static_cast<uint8_t>(SPECIAL_KEY | (index & 31)));
    return *this;
}
ScriptWriter& ScriptWriter::ticks(int eighths) {
    // Masked to five bits: 32 eighths becomes 0.
    bytes.push_back(static_cast<uint8_t>(TICKS | (eighths & 31)));
    return *this;
}
ScriptWriter& ScriptWriter::wheel(int notches) {
    // The clamp and the +16 keep the argument in 1 to 31, so no wheel step can look like
    // nothing().
    bytes.push_back(static_cast<uint8_t>(WHEEL | (std::clamp(notches, -15, 15) + 16)));
    return *this;
}
ScriptWriter& ScriptWriter::nothing() {
    // Argument 0 takes up one poll and changes nothing.
    bytes.push_back(WHEEL);
    return *this;
}

}   // namespace fuzz_device

namespace device {

const char* start(void (*)()) { return nullptr; }

// The window's scale and title mean nothing to a memory screen.
bool set_mode(int width, int height, int, bool) {
    // The old bitmap goes first; the new one starts cleared to colour 0.
    if (screen) destroy_bitmap(screen);
    screen = create_bitmap(width, height);
    if (!screen) return false;
    clear_to_color(screen, 0);
    return true;
}
bool desktop_size(int&, int&) { return false; }
void set_title(const char*) {}
void set_exact_colours(const uint8_t*) {}
bool close_pressed() { return false; }

void begin_poll() {
    ++state.polls;
    if (state.next < state.script.size()) {
        run_step();
        return;
    }
    // With 8 closing polls, polls 1 to 8 past the end each queue a Return, and the 9th throws,
    // ending any modal loop.
    if (++state.polls_past_end > CLOSING_POLLS) throw fuzz_device::ScriptEnded{};
    state.keys.push_back(special_keys[fuzz_device::KEY_RETURN_INDEX]);
}

bool key_waiting() { return !state.keys.empty(); }

int read_key() {
    // 0 when no key is queued.
    if (state.keys.empty()) return 0;
    const int value = state.keys.front();
    state.keys.pop_front();
    return value;
}

bool key_down(int) { return false; }

Mouse read_mouse() {
    Mouse m{};
    m.x = state.x;
    m.y = state.y;
    // A click shows as held for exactly one read, then it is cleared.
    m.buttons = state.buttons | state.latched;
    m.wheel = state.wheel;
    state.latched = 0;
    state.wheel = 0;
    return m;
}

void move_pointer(int x, int y) {
    state.x = x;
    state.y = y;
}

void start_pointer(int& x, int& y) { move_pointer(x, y); }

// The screen fills the bitmap: no margins.
void screen_origin(int& x, int& y) { x = y = 0; }

// No routine is kept: time moves only by TICKS steps and idle.
int install_timer_routine(void (*)(), int) { return 0; }

// Time passes only by the script's ticks and one tick per idle poll.
void idle(int) { tick_routine(); }

}   // namespace device
