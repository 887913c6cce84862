// Linux console fonts, PSF1 and PSF2: glyphs of one fixed size, stored row
// by row with the leftmost pixel in bit 7, and an optional table naming the
// Unicode characters each glyph shows.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/problem.h"

// Larger glyphs than any console draws; a header above these is damaged.
constexpr int PSF_LARGEST_SIDE = 256;
// Codes the font maker asks for: Latin-1, which is Unicode's first 256.
constexpr int PSF_CODE_COUNT = 256;

struct PsfFont {
    int version = 0;             // 1 or 2
    int width = 0, height = 0;   // pixels of every glyph
    int glyph_count = 0;
    int row_bytes = 0;              // (width + 7) / 8
    std::vector<uint8_t> bitmaps;   // glyph_count * height * row_bytes bytes
    bool unicode_table = false;
    // The glyph of each Latin-1 code, -1 where there is none. Without a
    // Unicode table glyph k stands for code k.
    std::array<int, PSF_CODE_COUNT> glyph_of_code{};

    // Pixel (x, y) of glyph g; all three within the font's bounds.
    bool ink(int g, int x, int y) const;
};

// True when the bytes start with the magic number of PSF1 or PSF2.
bool is_psf(std::span<const uint8_t> bytes);

// Reads a whole PSF file. Nothing outside the span is read; a damaged file
// gives a Problem whose reason says what is wrong with it (no file: the
// caller names it).
Result<PsfFont> read_psf(std::span<const uint8_t> bytes);
