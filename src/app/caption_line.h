// The caption: one line typed by the user, drawn along the bottom of the
// screen in the caption font and coloured across the colour run in stripes
// or spots, with an outline or shadow or none; its preview following the
// mouse over the picture; stamping it into the picture, with a history of
// stamps to undo and redo; and the status line. The caption's pixels come
// from the one caption renderer (render/caption_render.h), so that the
// caption line, the preview, the stamp and the headless stamp all agree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/layout.h"
#include "app/undo_history.h"
#include "gfx/raster.h"
#include "render/caption_render.h"
#include "render/recipe.h"

struct Editor;

constexpr int CAPTION_SIZE = 128;   // 127 characters and the terminator

struct CaptionLine {
    char text[CAPTION_SIZE] = {};
    int16_t width = 0, height = 0;
    // Where the caption and the label stand: the caption font's cells within
    // the caption line's rows.
    int16_t baseline = CAPTION_BASELINE;
    // The caption line's area on the screen, for clearing.
    Corners box;
    int16_t spotted = 0;   // 0 striped, 1 spotted
    // The spots' seed: the same seed gives the same spots wherever stamped.
    uint32_t seed = 1;
    CaptionEdge edge = CaptionEdge::none;
    int16_t edge_colour = FIRST_PICTURE_COLOUR;
    // The caption as the renderer drew it last: the caption line shows it,
    // the preview and the stamp put it on the picture.
    CaptionImage image;
    CopyCorners preview;
    // Where the preview puts the top left of the caption's first cell: the
    // stamp goes there. Where the last stamp went, for the recipe.
    int16_t preview_x = 0, preview_y = 0;
    LastStamp last_stamp;
    // The pictures before the stamps, for Undo Text and redo.
    UndoHistory history;
    // Where an undo step's memory comes from: std::malloc, or a failing
    // stand-in in tests. A stamp without memory for it leaves nothing to undo.
    UndoHistory::Allocate allocate = std::malloc;
    // True while the status line holds a text.
    bool status_shown = false;
};

// The caption's style as the editor's panels and caption line set it, in
// screen colours.
CaptionStyle caption_style(const Editor& editor);
// Draws the caption on the caption line, cut at the picture's width, then the
// "Selected Font" label after it.
void draw_caption(Editor& editor);
// Adds a printable character, or takes one or all away (Backspace, Delete,
// Escape). Codes below the space and above 255 add nothing.
void caption_key(Editor& editor, int code);
void move_preview(Editor& editor);
void hide_preview(Editor& editor);
// Puts the caption into the picture where the preview stands, as a step to
// undo; a stamp that would change no pixel does nothing.
void stamp_caption(Editor& editor);
// Takes the last stamp back, again and again to the picture as loaded;
// redo_stamp puts the last one undone back. The picture counts as changed
// unless it is then the one last loaded or saved. False when there was
// nothing to take back or put back.
bool undo_stamp(Editor& editor);
bool redo_stamp(Editor& editor);
// After a save the picture is its file's, and taking the last stamp back
// would change it.
void undo_after_save(CaptionLine& line);
// Empties the undo history and forgets where the last stamp went, which was
// on another picture (a picture load does this).
void forget_undo(CaptionLine& line);

// The caption as a recipe (render/recipe.h): text, font file and size,
// the run's and the edge's colours as the picture's palette has them, mode,
// seed, edge, and where the last stamp went (with an anchor when it was
// centred across the picture).
Recipe recipe_of(const Editor& editor);
// Writes the recipe beside the picture as NAME.caption through the file
// module's writer, and says so on the status line; a failure is an alert.
void write_recipe_file(Editor& editor);

// The status line under the picture: each text (UTF-8, as file names are)
// replaces the last whole.
void show_status(Editor& editor, const char* text);
void clear_status(CaptionLine& line);
