// One case of the renderer's table stamped through the editor as a user
// sets it up: the case's font, run, colouring, seed and edge chosen, its
// text typed and the preview standing at its place.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/panels.h"
#include "render/caption_cases.h"

inline void stamp_case_in_editor(Editor& editor, const CaptionCase& c) {
    choose_font(editor, c.font);
    editor.panels.first_colour = c.first;
    editor.panels.last_colour = c.last;
    editor.caption.spotted = c.colouring == Colouring::spotted ? 1 : 0;
    editor.caption.seed = c.seed;
    editor.caption.edge = c.edge;
    editor.caption.edge_colour = c.edge_colour;
    // Set whole, as a wider font can leave a caption wider than the line.
    std::snprintf(editor.caption.text, sizeof editor.caption.text, "%s", c.text);
    editor.caption.width = text_width(editor.panels, c.text);
    draw_caption(editor);
    editor.caption.preview_x = static_cast<int16_t>(c.x);
    editor.caption.preview_y = static_cast<int16_t>(c.y);
    stamp_caption(editor);
}
