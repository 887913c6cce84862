// Font images made in memory for tests: a GEM header with the given range,
// cell and strike size, the offset table and the strike, in Intel or
// Motorola byte order.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/font.h"

struct TestFont {
    int first = 65, last = 66;
    int top = 6;
    int rows = 8, row_bytes = 2;
    std::vector<int> offsets;     // last - first + 2 entries; empty: 8 pixels a glyph
    std::vector<uint8_t> strike;  // rows * row_bytes bytes; empty: no ink
    bool motorola = false;
};

inline std::vector<uint8_t> build_font(const TestFont& f) {
    std::vector<int> offsets = f.offsets;
    if (offsets.empty())
        for (int k = 0; k <= f.last - f.first + 1; ++k) offsets.push_back(8 * k);
    std::vector<uint8_t> strike = f.strike;
    if (strike.empty()) strike.assign(static_cast<size_t>(f.rows) * f.row_bytes, 0);
    std::vector<uint8_t> image(FONT_HEADER_SIZE, 0);
    auto put = [&](size_t at, int value) {
        const auto lo = static_cast<uint8_t>(value & 0xFF), hi = static_cast<uint8_t>((value >> 8) & 0xFF);
        if (image.size() < at + 2) image.resize(at + 2);
        image[at] = f.motorola ? hi : lo;
        image[at + 1] = f.motorola ? lo : hi;
    };
    using namespace font_field;
    put(font_id, 7);
    put(point_size, 12);
    put(first_char, f.first);
    put(last_char, f.last);
    put(top_distance, f.top);
    put(widest_char, 8);
    put(widest_cell, 8);
    put(font_flags, f.motorola ? 4 : 0);
    put(strike_row_bytes, f.row_bytes);
    put(strike_rows, f.rows);
    for (size_t k = 0; k < offsets.size(); ++k) put(FONT_HEADER_SIZE + 2 * k, offsets[k]);
    image.insert(image.end(), strike.begin(), strike.end());
    return image;
}
