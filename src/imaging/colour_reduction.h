// Colour reduction of a resampled picture: a palette chosen by Wu's cuts of
// the colour cube (each cut where it leaves the least variance), and the
// pixels mapped onto it with Floyd-Steinberg error diffusion.
//
// The picture library's own quantiser was measured for this and left: at
// the tree depth that gives 240 colours it took up to half a minute on one
// 320x200 picture, and at its default depth it used a third of the colours
// on smooth pictures.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

// At most count colours (at least one) for the pixels, three bytes each.
std::vector<Rgb> choose_palette(std::span<const uint8_t> rgb, int count);

// Maps width x height pixels (three bytes each, rows top down) to indices
// into palette, spreading each pixel's error over its neighbours.
void diffuse_onto(std::span<const uint8_t> rgb, int width, int height, std::span<const Rgb> palette,
                  std::span<uint8_t> indices);
