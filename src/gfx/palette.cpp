// The palette in memory, the system colour table and colour matching. Only
// apply_palette sends anything to the hardware.
#include "gfx/palette.h"

#include <allegro.h>

#include <algorithm>

#include "device/device.h"
#include "gfx/gfx_state.h"

namespace {

// 63 cubed: more than any distance between two 6-bit colours.
constexpr int32_t NO_DISTANCE = 250047;
constexpr int32_t SHARE_DISTANCE = 3;

void store(int32_t index, const uint8_t* rgb) {
    gfx->exact[index] = Rgb8{rgb[0], rgb[1], rgb[2]};
    gfx->palette[index] = six_bit(gfx->exact[index]);
    if (index >= gfx->used_count) gfx->used_count = index + 1;
}

int32_t find_or_allocate(const uint8_t* rgb) {
    const Rgb6 want = six_bit(Rgb8{rgb[0], rgb[1], rgb[2]});
    int32_t best = NO_DISTANCE;
    int32_t nearest = 0;
    // Entry 0 is never a candidate; the first match within the share
    // distance wins even when a later entry is nearer.
    for (int32_t i = 1; i < gfx->used_count; ++i) {
        const int32_t dr = gfx->palette[i].r - want.r, dg = gfx->palette[i].g - want.g,
                      db = gfx->palette[i].b - want.b;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d <= SHARE_DISTANCE) return i;
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (gfx->used_count < PALETTE_SIZE) {
        store(gfx->used_count, rgb);
        return gfx->used_count - 1;
    }
    return nearest;
}

}   // namespace

// Allegro's set_palette first waits for a (simulated) vertical retrace, up
// to 14 ms on X: the palette goes without the wait, only when it differs
// from what Allegro has, and while a PaletteHold lives not until it ends.
void apply_palette() {
    if (gfx->palette_hold_depth > 0) {
        gfx->palette_held_back = true;
        return;
    }
    PALETTE sent;
    get_palette(sent);
    bool same = gfx->exact == gfx->exact_sent;
    for (int32_t i = 0; i < PALETTE_SIZE; ++i) {
        const Rgb6& want = gfx->palette[i];
        same = same && sent[i].r == want.r && sent[i].g == want.g && sent[i].b == want.b;
        sent[i] = RGB{want.r, want.g, want.b, 0};
    }
    if (same) return;
    device::set_exact_colours(gfx->exact.front().data());
    gfx->exact_sent = gfx->exact;
    set_palette_range(sent, 0, PALETTE_SIZE - 1, FALSE);
}

PaletteHold::PaletteHold() { ++gfx->palette_hold_depth; }

PaletteHold::~PaletteHold() {
    if (--gfx->palette_hold_depth > 0 || !gfx->palette_held_back) return;
    gfx->palette_held_back = false;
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
    out[0] = static_cast<uint8_t>(gfx->palette[index].r << 2);
    out[1] = static_cast<uint8_t>(gfx->palette[index].g << 2);
    out[2] = static_cast<uint8_t>(gfx->palette[index].b << 2);
}

int32_t get_colours(uint8_t* out) {
    for (int32_t i = 0; i < gfx->used_count; ++i) get_colour(i, out + 3 * i);
    return gfx->used_count;
}

int32_t colours_used() { return gfx->used_count; }

int32_t set_colours_used(int32_t count) {
    // The count bounds every scan of the palette, so it never leaves 0..256.
    gfx->used_count =
        count == PALETTE_SIZE ? gfx->used_reset_value : std::clamp(count, 0, PALETTE_SIZE);
    return gfx->used_count;
}

void reset_system_colours() {
    std::array<uint8_t, 3 * SYSTEM_COLOUR_COUNT> table;
    for (int32_t i = 0; i < SYSTEM_COLOUR_COUNT; ++i)
        std::copy(gfx->system_colours[i].begin(), gfx->system_colours[i].end(),
                  table.begin() + 3 * i);
    set_colours(0, SYSTEM_COLOUR_COUNT, table.data());
    gfx->used_count = SYSTEM_COLOUR_COUNT;
}

void set_mode_colours(int16_t mode) {
    const Rgb8 white{255, 255, 255}, black{0, 0, 0};
    gfx->system_colours[0] = mode != 0 ? white : black;
    gfx->system_colours[1] = mode != 0 ? black : white;
    gfx->exact[0] = gfx->system_colours[0];
    gfx->exact[1] = gfx->system_colours[1];
    gfx->palette[0] = six_bit(gfx->system_colours[0]);
    gfx->palette[1] = six_bit(gfx->system_colours[1]);
    gfx->used_count = SYSTEM_COLOUR_COUNT;
    gfx->used_reset_value = SYSTEM_COLOUR_COUNT;
}
