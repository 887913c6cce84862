// Colour difference as the eye sees it: sRGB colours in CIELAB (D65) and
// the CIEDE2000 difference between two of them, where 1 is about the least
// difference a person notices side by side.
#pragma once
#include <array>
#include <cstdint>

using Rgb = std::array<uint8_t, 3>;

struct Lab {
    double l = 0, a = 0, b = 0;
};

Lab to_lab(const Rgb& colour);

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double ciede2000(const Lab& p, const Lab& q);
