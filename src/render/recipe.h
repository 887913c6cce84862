// A caption recipe: a small text file that says how a caption is drawn, so
// that the headless stamp can put the caption made in the editor on other
// pictures. One setting a line, "KEY VALUE"; blank lines and lines starting
// with '#' say nothing. Every setting may be left out; the file must begin
// with the line "caption-recipe 1". Read strictly: an unknown key, a key
// given twice or a value that is not what the key takes is refused with
// its line number. The format is in caption-stamp(1).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/problem.h"
#include "render/caption_render.h"

using Colour = std::array<uint8_t, 3>;   // red, green, blue

// Where an anchor puts the caption's cells: centred across the picture, at
// the top or bottom with a margin, or in the middle.
enum class AnchorEdge { top, middle, bottom };
struct Anchor {
    AnchorEdge edge = AnchorEdge::bottom;
    int margin = 0;
};

struct Recipe {
    std::optional<std::string> text;   // Latin-1 bytes (UTF-8 in the file)
    // A font file, or "builtin:N" for the editor's built-in font N (0-2).
    std::optional<std::string> font;
    std::optional<int> size;                      // pixels, for fonts made from other kinds
    std::optional<std::vector<Colour>> colours;   // the run, first to last
    std::optional<Colouring> mode;
    std::optional<uint32_t> seed;
    std::optional<CaptionEdge> edge;
    std::optional<Colour> edge_colour;
    std::optional<std::array<int, 2>> at;   // the first cell's top left
    std::optional<Anchor> anchor;
};

// The largest recipe file read, and the longest text.
constexpr size_t RECIPE_MAX_BYTES = 64 * 1024;
constexpr size_t RECIPE_MAX_TEXT = 127;
constexpr size_t RECIPE_MAX_COLOURS = 240;

// Reads a recipe; a Problem "line N: why" for the first line refused.
Result<Recipe> read_recipe(std::string_view file);
// The recipe's settings, each present one on its line, as read_recipe reads them.
std::string write_recipe(const Recipe& recipe);

// The entry of palette (RGB triples, `entries` of them) nearest to colour,
// the lowest of equals.
uint8_t nearest_entry(std::span<const uint8_t> palette, int entries, const Colour& colour);

// Where an anchor puts a caption of the given cells: its first cell's top left.
std::array<int, 2> anchored_at(const Anchor& anchor, int width, int height);
