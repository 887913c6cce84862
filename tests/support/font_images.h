// Font images made in memory for tests: a GEM header with the given range,
// cell and strike size, the offset table and the strike, in Intel or
// Motorola byte order, optionally with the older 84-byte file header.
#pragma once
#include <cstdint>
#include <vector>

struct TestFont {
    int first = 65, last = 66;
    int top = 6;
    int ascent = 0;
    int widest = 8;   // widest character and cell
    int rows = 8, row_bytes = 2;
    std::vector<int> offsets;      // last - first + 2 entries; empty: 8 pixels a glyph
    std::vector<uint8_t> strike;   // rows * row_bytes bytes; empty: no ink
    bool motorola = false;
    // A font file with the 84-byte header, which lacks next_font and is told
    // by a top_distance of 0.
    bool short_header = false;
};

std::vector<uint8_t> build_font(const TestFont& f);

// Codes first.. with the given glyph widths over cells of `rows` rows whose
// baseline lies `top` rows below their top (the ascent one row less); every
// strike pixel under a glyph is ink, so every pixel of a glyph shows.
TestFont solid_font(const std::vector<int>& widths, int rows, int top, int first = 32);
