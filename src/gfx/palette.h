// The 256-entry palette (6-bit components in Allegro's layout, each the
// nearest to the 8-bit one given) with the 16 system colours in entries 0
// to 15, colour matching with allocation of fresh entries, and the
// used-entry count. Colours cross this interface as 8-bit components; the
// display is given them as they are too, and shows them where it can.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

using Rgb8 = std::array<uint8_t, 3>;

constexpr int32_t PALETTE_SIZE = 256;
constexpr int32_t SYSTEM_COLOUR_COUNT = 16;   // entries 0 to 15

// One palette entry as Allegro keeps it: 6-bit components.
struct Rgb6 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb6&) const = default;
};

// The nearest 6-bit value: 3 becomes 1 (shown as 4), where dropping the
// low bits would make it 0.
constexpr uint8_t six_bit(uint8_t c) { return static_cast<uint8_t>((c * 63 + 127) / 255); }
constexpr Rgb6 six_bit(const Rgb8& c) { return Rgb6{six_bit(c[0]), six_bit(c[1]), six_bit(c[2])}; }

// The system colours as 8-bit components at start; entries 0 and 1 then
// follow the display mode (gfx->system_colours).
constexpr std::array<Rgb8, SYSTEM_COLOUR_COUNT> INITIAL_SYSTEM_COLOURS{{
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

// The palette at start, at 8 bits and as Allegro keeps it: the system
// colours, black beyond them.
constexpr std::array<Rgb8, PALETTE_SIZE> initial_colours() {
    std::array<Rgb8, PALETTE_SIZE> p{};
    for (std::size_t i = 0; i < INITIAL_SYSTEM_COLOURS.size(); ++i)
        p[i] = INITIAL_SYSTEM_COLOURS[i];
    return p;
}
constexpr std::array<Rgb6, PALETTE_SIZE> initial_palette() {
    std::array<Rgb6, PALETTE_SIZE> p{};
    for (std::size_t i = 0; i < INITIAL_SYSTEM_COLOURS.size(); ++i)
        p[i] = six_bit(INITIAL_SYSTEM_COLOURS[i]);
    return p;
}

// Sends the palette to Allegro when it differs from what Allegro has.
void apply_palette();
// While one lives, apply_palette only notes that it was called; the last
// hold to end sends the palette once.
class PaletteHold {
public:
    PaletteHold();
    ~PaletteHold();
    PaletteHold(const PaletteHold&) = delete;
    PaletteHold& operator=(const PaletteHold&) = delete;
};
// index 0..255: store and return index; index above 255: find or allocate.
int32_t set_colour(int32_t index, const uint8_t* rgb);
void set_colours(int32_t first, int32_t count, const uint8_t* table);
int32_t match_colours(int32_t count, uint8_t* out, const uint8_t* table);
void get_colour(int32_t index, uint8_t* out);
int32_t get_colours(uint8_t* out);
int32_t colours_used();
int32_t set_colours_used(int32_t count);
void reset_system_colours();

// open_display's share: entries 0 and 1 of palette and system table by mode,
// used-entry count and its reset value to 16. Does not send the palette.
void set_mode_colours(int16_t mode);
