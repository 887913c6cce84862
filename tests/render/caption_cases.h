// The renderer's table of captions, shared by the tests of the renderer, of
// the editor's stamp and of the headless stamp: each must give the same
// pixels for the same case. Colours are screen colours of a contiguous run,
// as the editor's palette panel gives them; fonts are the built-in ones.
#pragma once
#include <cstdint>
#include <vector>

#include "render/caption_render.h"

struct CaptionCase {
    const char* name;
    const char* text;
    int16_t font;   // built-in font 0, 1 or 2
    uint8_t first, last;
    Colouring colouring;
    uint32_t seed;
    CaptionEdge edge;
    uint8_t edge_colour;
    int x, y;   // the first cell's top left

    CaptionStyle style() const {
        CaptionStyle s;
        for (int c = first; c <= last; ++c) s.run.push_back(static_cast<uint8_t>(c));
        s.colouring = colouring;
        s.seed = seed;
        s.edge = edge;
        s.edge_colour = edge_colour;
        return s;
    }
};

// clang-format off
inline const std::vector<CaptionCase> CAPTION_CASES = {
    // name                          text            font first last colouring            seed edge                  edge  x    y
    {"one colour",                   "Lake",         1,   40,   40,  Colouring::striped,  1,   CaptionEdge::none,    20,   10,  20},
    {"stripes across the run",       "Fernhollow",   1,   16,   23,  Colouring::striped,  1,   CaptionEdge::none,    20,   50,  60},
    {"spots, seed 7",                "Spots and dots", 0, 100,  140, Colouring::spotted,  7,   CaptionEdge::none,    20,   5,   100},
    {"outline",                      "Outlined",     1,   200,  200, Colouring::striped,  1,   CaptionEdge::outline, 16,   30,  30},
    {"outline with stripes",         "Wild@Heart",   1,   60,   90,  Colouring::striped,  1,   CaptionEdge::outline, 17,   100, 150},
    {"shadow with spots",            "Shadowed",     2,   30,   35,  Colouring::spotted,  3,   CaptionEdge::shadow,  18,   0,   0},
    {"outline cut at the corner",    "Corner",       1,   70,   75,  Colouring::striped,  1,   CaptionEdge::outline, 16,   290, 190},
    {"shadow cut at the left top",   "Edge",         1,   70,   70,  Colouring::striped,  1,   CaptionEdge::shadow,  16,   -10, -8},
    {"wider than the picture",       "0123456789012345678901234567890123456789012345", 0, 20, 29, Colouring::striped, 1, CaptionEdge::outline, 21, 0, 80},
};
// clang-format on
