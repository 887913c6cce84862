// The palette in memory, the system colour table and colour matching. Only
// apply_palette sends anything to the hardware.
#include "gfx/palette.h"

#include <allegro.h>

#include <algorithm>

#include "device/device.h"
#include "gfx/workstation_parts.h"

namespace {

constexpr std::array<Rgb8, SYSTEM_COLOUR_COUNT> initial_system_colours{{
    {255, 255, 255},
    {0, 0, 0},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {0, 255, 255},
    {255, 255, 0},
    {255, 0, 255},
    {127, 127, 127},
    {63, 63, 63},
    {255, 127, 127},
    {127, 255, 127},
    {127, 127, 255},
    {127, 255, 255},
    {255, 255, 127},
    {255, 127, 255},
}};

// The nearest 6-bit value: 3 becomes 1 (shown as 4), where dropping the
// low bits would make it 0.
constexpr unsigned char six_bit(uint8_t c) {
    return static_cast<unsigned char>((c * 63 + 127) / 255);
}
constexpr RGB six_bit(const Rgb8& c) { return RGB{six_bit(c[0]), six_bit(c[1]), six_bit(c[2]), 0}; }

constexpr std::array<Rgb8, PALETTE_SIZE> initial_colours() {
    std::array<Rgb8, PALETTE_SIZE> p{};
    std::copy(initial_system_colours.begin(), initial_system_colours.end(), p.begin());
    return p;
}

constexpr std::array<RGB, PALETTE_SIZE> initial_palette() {
    std::array<RGB, PALETTE_SIZE> p{};
    for (size_t i = 0; i < initial_system_colours.size(); ++i)
        p[i] = six_bit(initial_system_colours[i]);
    return p;
}

// 63 cubed: more than any distance between two 6-bit colours.
constexpr int32_t NO_DISTANCE = 250047;
constexpr int32_t SHARE_DISTANCE = 3;

std::array<RGB, PALETTE_SIZE> palette = initial_palette();
// Each entry's colour at the 8 bits it was given with, which a display that
// can show them shows, and those last sent.
std::array<Rgb8, PALETTE_SIZE> exact = initial_colours();
std::array<Rgb8, PALETTE_SIZE> exact_sent{};
int hold_depth = 0;
bool held_back = false;   // an apply_palette came during a hold
int32_t used_count = 0;
int32_t used_reset_value = 0;

void store(int32_t index, const uint8_t* rgb) {
    exact[index] = Rgb8{rgb[0], rgb[1], rgb[2]};
    palette[index] = six_bit(exact[index]);
    if (index >= used_count) used_count = index + 1;
}

int32_t find_or_allocate(const uint8_t* rgb) {
    const RGB want = six_bit(Rgb8{rgb[0], rgb[1], rgb[2]});
    int32_t best = NO_DISTANCE;
    int32_t nearest = 0;
    // Entry 0 is never a candidate; the first match within the share
    // distance wins even when a later entry is nearer.
    for (int32_t i = 1; i < used_count; ++i) {
        const int32_t dr = palette[i].r - want.r, dg = palette[i].g - want.g,
                      db = palette[i].b - want.b;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d <= SHARE_DISTANCE) return i;
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (used_count < PALETTE_SIZE) {
        store(used_count, rgb);
        return used_count - 1;
    }
    return nearest;
}

}   // namespace

std::array<Rgb8, SYSTEM_COLOUR_COUNT> system_colours = initial_system_colours;

// Allegro's set_palette first waits for a (simulated) vertical retrace, up
// to 14 ms on X: the palette goes without the wait, only when it differs
// from what Allegro has, and while a PaletteHold lives not until it ends.
void apply_palette() {
    if (hold_depth > 0) {
        held_back = true;
        return;
    }
    PALETTE sent;
    get_palette(sent);
    bool same = exact == exact_sent;
    for (int32_t i = 0; i < PALETTE_SIZE && same; ++i)
        same = sent[i].r == palette[i].r && sent[i].g == palette[i].g && sent[i].b == palette[i].b;
    if (same) return;
    device::set_exact_colours(exact.front().data());
    exact_sent = exact;
    set_palette_range(palette.data(), 0, PALETTE_SIZE - 1, FALSE);
}

PaletteHold::PaletteHold() { ++hold_depth; }

PaletteHold::~PaletteHold() {
    if (--hold_depth > 0 || !held_back) return;
    held_back = false;
    apply_palette();
}

int32_t set_colour(int32_t index, const uint8_t* rgb) {
    if (index > 255) return find_or_allocate(rgb);
    if (index < 0) return -1;
    store(index, rgb);
    return index;
}

void set_colours(int32_t first, int32_t count, const uint8_t* table) {
    const int64_t n = std::min<int64_t>(count, int64_t{PALETTE_SIZE} - first);
    for (int64_t i = 0; i < n; ++i)
        if (first + i >= 0) set_colour(static_cast<int32_t>(first + i), table + 3 * i);
    apply_palette();
}

int32_t match_colours(int32_t count, uint8_t* out, const uint8_t* table) {
    if (count < 1) return 1;
    for (int32_t i = 1; i < count; ++i)
        out[i] = static_cast<uint8_t>(set_colour(256, table + 3 * i));
    return count;
}

void get_colour(int32_t index, uint8_t* out) {
    if (index < 0 || index >= PALETTE_SIZE) {
        std::fill_n(out, 3, 0);
        return;
    }
    out[0] = static_cast<uint8_t>(palette[index].r << 2);
    out[1] = static_cast<uint8_t>(palette[index].g << 2);
    out[2] = static_cast<uint8_t>(palette[index].b << 2);
}

int32_t get_colours(uint8_t* out) {
    for (int32_t i = 0; i < used_count; ++i) get_colour(i, out + 3 * i);
    return used_count;
}

int32_t colours_used() { return used_count; }

int32_t set_colours_used(int32_t count) {
    // The count bounds every scan of the palette, so it never leaves 0..256.
    used_count = count == PALETTE_SIZE ? used_reset_value : std::clamp(count, 0, PALETTE_SIZE);
    return used_count;
}

void reset_system_colours() {
    std::array<uint8_t, 3 * SYSTEM_COLOUR_COUNT> table;
    for (int32_t i = 0; i < SYSTEM_COLOUR_COUNT; ++i)
        std::copy(system_colours[i].begin(), system_colours[i].end(), table.begin() + 3 * i);
    set_colours(0, SYSTEM_COLOUR_COUNT, table.data());
    used_count = SYSTEM_COLOUR_COUNT;
}

void set_mode_colours(int16_t mode) {
    const Rgb8 white{255, 255, 255}, black{0, 0, 0};
    system_colours[0] = mode != 0 ? white : black;
    system_colours[1] = mode != 0 ? black : white;
    exact[0] = system_colours[0];
    exact[1] = system_colours[1];
    palette[0] = six_bit(system_colours[0]);
    palette[1] = six_bit(system_colours[1]);
    used_count = SYSTEM_COLOUR_COUNT;
    used_reset_value = SYSTEM_COLOUR_COUNT;
}

void palette_to_start() {
    palette = initial_palette();
    exact = initial_colours();
    exact_sent = {};
    system_colours = initial_system_colours;
    used_count = 0;
    used_reset_value = 0;
}
