// The common PNG straight through libpng: a 320x200 picture of palette
// indices without transparency, such as the editor writes. Every other PNG
// (and a damaged one) is left to the picture library, which is slower to
// start on a small picture than the PCX decode it stands beside.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/colour_reduction.h"
#include "imaging/indexed_picture.h"

struct PlainIndexedPng {
    std::array<Rgb, 256> palette{};
    int entries = 0;                                 // in the file's palette
    std::array<uint8_t, INDEXED_PIXELS> indexes{};   // each below entries
};

// The picture in bytes when it is such a PNG, read whole; none otherwise.
std::optional<PlainIndexedPng> read_plain_indexed_png(std::span<const uint8_t> bytes);
