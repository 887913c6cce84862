#include "stamp/stamp.h"

#include <algorithm>

#include "gfx/text.h"

namespace {

// The editor draws a picture's entry k as screen colour k + 16, and the
// renderer takes colour 0 for "nothing": the caption is drawn in those
// screen colours, as the editor draws it, and brought back.
constexpr int SCREEN_OFFSET = 16;

uint8_t on_screen(int entry) { return static_cast<uint8_t>(entry + SCREEN_OFFSET); }

}   // namespace

void stamp_recipe(CaptionPicture& picture, const Font& font, const Recipe& r,
                  const std::optional<std::array<int, 2>>& entries) {
    CaptionStyle style;
    if (r.colours) {
        for (const Colour& c : *r.colours)
            style.run.push_back(on_screen(nearest_entry(picture.palette, INDEXED_COLOURS, c)));
    } else {
        const auto [first, last] = entries.value_or(std::array<int, 2>{0, 0});
        for (int e = first; e <= last; ++e) style.run.push_back(on_screen(e));
    }
    style.colouring = r.mode.value_or(Colouring::striped);
    style.seed = r.seed.value_or(1);
    style.edge = r.edge.value_or(CaptionEdge::none);
    style.edge_colour = on_screen(
        r.edge_colour ? nearest_entry(picture.palette, INDEXED_COLOURS, *r.edge_colour) : 0);
    const char* text = r.text ? r.text->c_str() : "";
    std::array<int, 2> at = r.at.value_or(std::array<int, 2>{0, 0});
    if (r.anchor)
        at = anchored_at(*r.anchor, std::min(text_line_width(font, text), CAPTION_COLUMNS),
                         font.strike_rows());
    std::array<uint8_t, PCX_WIDTH * PCX_HEIGHT> screen;
    std::transform(picture.pixels.begin(), picture.pixels.end(), screen.begin(),
                   [](uint8_t p) { return on_screen(p); });
    stamp_caption_onto(screen, font, text, style, at[0], at[1]);
    std::transform(screen.begin(), screen.end(), picture.pixels.begin(),
                   [](uint8_t p) { return static_cast<uint8_t>(p - SCREEN_OFFSET); });
}
