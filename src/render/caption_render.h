// Drawing a caption onto a 320x200 indexed picture, without a display: the
// one renderer behind the editor's caption line, preview and stamp and the
// headless stamp, so that the same caption gives the same pixels in both.
//
// The caption is one line of text in a GEM font, cut at the picture's
// width, its letters coloured from a run of palette entries in stripes (the
// run spread left to right across the caption's width) or spots (a colour of
// the run per pixel, from a seeded generator), with an optional outline (the
// eight neighbours of every letter pixel) or drop shadow in a colour of its
// own; stripes and spots colour the letters, never the edge.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "device/utf8.h"
#include "gfx/font.h"

enum class Colouring { striped, spotted };
enum class CaptionEdge { none, outline, shadow };

// The characters a caption holds: ASCII's printable ones and Latin-1's
// letters and signs; the control codes between (127-159) would be invisible
// yet stop the drawing.
constexpr bool is_caption_character(char32_t code) { return is_printable_latin1(code); }

// The shadow lies this many pixels down and right of the letters, every
// step between filled.
constexpr int SHADOW_DEPTH = 2;
// The caption is cut at this many columns of its cells: the picture's width.
constexpr int CAPTION_COLUMNS = 320;
constexpr int CANVAS_WIDTH = 320, CANVAS_HEIGHT = 200;

struct CaptionStyle {
    // The run's colours, first to last: palette indices of the target, never 0.
    std::vector<uint8_t> run;
    Colouring colouring = Colouring::striped;
    uint32_t seed = 1;
    CaptionEdge edge = CaptionEdge::none;
    uint8_t edge_colour = 0;
};

// The caption's own raster: 0 where it leaves the picture as it is. Its
// first column and row lie (left, top) from the top left of the caption's
// first cell (negative where the outline reaches past it).
struct CaptionImage {
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // width * height, rows top down
};

// The caption of text (each byte a character code; codes the font lacks are
// left out) in font, styled. Empty for an empty text or run.
CaptionImage render_caption(const Font& font, const char* text, const CaptionStyle& style);

// Where the image's pixels land when its first cell's top left is at (x, y)
// of a canvas, cut to the canvas: inclusive corners, or none (x2 < x1).
struct CanvasArea {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};
CanvasArea caption_area(const CaptionImage& image, int x, int y);

// Puts the image's drawn pixels onto a 320x200 canvas (rows top down) with
// its first cell's top left at (x, y); what falls outside is cut.
void put_caption(std::span<uint8_t> canvas, const CaptionImage& image, int x, int y);

// Both at once: the stamp the editor and the headless stamp make.
void stamp_caption_onto(std::span<uint8_t> canvas, const Font& font, const char* text,
                        const CaptionStyle& style, int x, int y);
