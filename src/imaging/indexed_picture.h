// A picture as the editor holds it: 320x200 palette indices into at most
// 240 colours, the part of the 256-entry screen palette the picture has.
#pragma once
#include <array>
#include <cstdint>

constexpr int INDEXED_WIDTH = 320;
constexpr int INDEXED_HEIGHT = 200;
constexpr int INDEXED_PIXELS = INDEXED_WIDTH * INDEXED_HEIGHT;
constexpr int INDEXED_COLOURS = 240;

struct IndexedPicture {
    std::array<uint8_t, INDEXED_PIXELS> pixels{};         // rows top down, each below colours
    std::array<uint8_t, 3 * INDEXED_COLOURS> palette{};   // red, green, blue; unused entries 0
    int colours = 0;                                      // entries in use, 1 to 240

    bool operator==(const IndexedPicture&) const = default;
};
