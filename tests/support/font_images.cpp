/*
 * Builds font images in memory from a TestFont: the header fields, the offset table and the
 * strike, in either byte order. solid_font fills in a TestFont whose glyphs are fully inked and
 * have the given widths, to be passed to build_font.
 */
#include "support/font_images.h"

#include <algorithm>
#include <cstddef>

#include "gfx/font.h"

std::vector<uint8_t> build_font(const TestFont& f) {
    std::vector<int> offsets = f.offsets;
    // Default offsets step 8 pixels a glyph and hold last - first + 2 entries: 65..66 gives 0, 8,
    // 16.
    if (offsets.empty())
        for (int k = 0; k <= f.last - f.first + 1; ++k) offsets.push_back(8 * k);
    std::vector<uint8_t> strike = f.strike;
    // A negative rows * row_bytes gives an empty strike, not a throw.
    if (strike.empty()) strike.assign(static_cast<size_t>(std::max(0, f.rows * f.row_bytes)), 0);
    std::vector<uint8_t> image(FONT_HEADER_SIZE, 0);
    // Writes one 16-bit field at a byte offset and grows the image when needed; Motorola order
    // puts the high byte first.
    auto put = [&](size_t at, int value) {
        const auto lo = static_cast<uint8_t>(value & 0xFF),
                   hi = static_cast<uint8_t>((value >> 8) & 0xFF);
        if (image.size() < at + 2) image.resize(at + 2);
        image[at] = f.motorola ? hi : lo;
        image[at + 1] = f.motorola ? lo : hi;
    };
    using namespace font_field;
    put(font_id, 7);
    put(point_size, 12);
    put(first_char, f.first);
    put(last_char, f.last);
    // A top_distance of 0 is what marks the short header, so f.top is not written then.
    put(top_distance, f.short_header ? 0 : f.top);
    put(ascent_distance, f.ascent);
    put(widest_char, f.widest);
    put(widest_cell, f.widest);
    put(font_flags, f.motorola ? 4 : 0);
    put(strike_row_bytes, f.row_bytes);
    put(strike_rows, f.rows);
    for (size_t k = 0; k < offsets.size(); ++k) put(FONT_HEADER_SIZE + 2 * k, offsets[k]);
    image.insert(image.end(), strike.begin(), strike.end());
    // Removing the bytes from next_font to the end of the long header moves the offset table and
    // the strike back by that many bytes.
    if (f.short_header) image.erase(image.begin() + next_font, image.begin() + FONT_HEADER_SIZE);
    return image;
}

TestFont solid_font(const std::vector<int>& widths, int rows, int top, int first) {
    TestFont f;
    f.rows = rows;
    f.top = top;
    // The ascent is one row less than the baseline's distance from the top.
    f.ascent = top - 1;
    f.first = first;
    f.last = first + static_cast<int>(widths.size()) - 1;
    f.offsets = {0};
    for (int w : widths) f.offsets.push_back(f.offsets.back() + w);
    f.widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    const int inked = f.offsets.back();
    // Widths 3 and 5 ink 8 pixels, giving (8 + 15) / 16 * 2 = 2 bytes a row; 17 pixels give 4.
    f.row_bytes = (inked + 15) / 16 * 2;   // whole 16-bit words, as font files have
    std::vector<uint8_t> row(static_cast<size_t>(f.row_bytes), 0);
    for (int x = 0; x < inked; ++x)
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    f.strike.clear();
    for (int r = 0; r < f.rows; ++r) f.strike.insert(f.strike.end(), row.begin(), row.end());
    return f;
}
