// Colour reduction of a resampled picture: a palette chosen by Wu's cuts of
// the colour cube (each cut where it leaves the least variance), put in an
// order that makes a run of entries a ramp, and the pixels mapped onto it
// with Floyd-Steinberg error diffusion.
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

#include "imaging/colour_difference.h"

// The pixels of a picture as entries of a palette.
struct Reduction {
    std::vector<Rgb> palette;       // at most count colours, ordered for runs
    std::vector<uint8_t> indices;   // an entry for each pixel
};

// width x height pixels (three bytes each, rows top down) brought to at most
// count colours (1 to 256): choose_palette, order_for_runs, diffuse_onto.
Reduction reduce_colours(std::span<const uint8_t> rgb, int width, int height, int count);

// At most count colours (at least one) for the pixels, three bytes each.
std::vector<Rgb> choose_palette(std::span<const uint8_t> rgb, int count);

// The colours in the order of a short path through them, from the darkest:
// each step to a colour close to the last (the CIEDE2000 difference), so that
// the caption coloured over a run of entries changes smoothly.
std::vector<Rgb> order_for_runs(std::span<const Rgb> palette);

// Maps width x height pixels (three bytes each, rows top down) to indices
// into palette, spreading each pixel's error over its neighbours.
void diffuse_onto(std::span<const uint8_t> rgb, int width, int height, std::span<const Rgb> palette,
                  std::span<uint8_t> indices);
