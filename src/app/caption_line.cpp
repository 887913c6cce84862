/*
 * Draws the caption line from the renderer's image, edits the caption text key by key, moves a
 * preview of it over the picture, stamps it into the picture with an undo history, turns it into a
 * recipe file, and runs the status line. All of it works on editor.caption. draw_caption renders
 * line.image, and move_preview and stamp_caption then reuse that image, so they show whatever was
 * drawn last. move_preview records in preview.dest the screen area it covered, and hide_preview
 * restores that area from the picture, so a preview must be hidden before it is drawn again. After
 * a stamp, last_stamp holds where it went, and undo, redo and the recipe read it.
 */
#include "app/caption_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "app/user_files.h"
#include "device/file_io.h"
#include "device/utf8.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "input/input.h"

namespace {

// The longest text that still leaves room for the terminator; caption_key refuses a character once
// the text reaches it.
constexpr int CAPTION_LIMIT = CAPTION_SIZE - 1;

// The caption's rows on the caption line: its cells' and the edge's, cut to
// the line.
int16_t line_top(const CaptionLine& line) {
    // One row above the cells for an outline, but never above the caption line's first row.
    return static_cast<int16_t>(std::max<int>(line.box.y1 - 1, CAPTION_LINE_TOP));
}
int16_t line_bottom(const CaptionLine& line) {
    // The cells plus the shadow's depth below them, never past the caption line's last row.
    return static_cast<int16_t>(
        std::min<int>(line.box.y1 + line.height + SHADOW_DEPTH, CAPTION_LINE_BOTTOM));
}

// The image's raster, for copies.
RasterForm image_form(const CaptionImage& image) {
    // The image is only ever the source of a copy here, so the const_cast only satisfies
    // RasterForm's pointer type.
    return {const_cast<uint8_t*>(image.pixels.data()), static_cast<int16_t>(image.width),
            static_cast<int16_t>(image.height)};
}

}   // namespace

CaptionStyle caption_style(const Editor& editor) {
    // The run is every screen colour from first to last inclusive; with first above last it is
    // empty.
    CaptionStyle style;
    for (int c = editor.panels.first_colour; c <= editor.panels.last_colour; ++c)
        style.run.push_back(static_cast<uint8_t>(c));
    style.colouring = editor.caption.spotted ? Colouring::spotted : Colouring::striped;
    style.seed = editor.caption.seed;
    style.edge = editor.caption.edge;
    style.edge_colour = static_cast<uint8_t>(editor.caption.edge_colour);
    return style;
}

void draw_caption(Editor& editor) {
    CaptionLine& line = editor.caption;
    line.image =
        render_caption(listed_font(editor.panels.current_font), line.text, caption_style(editor));
    // The rows the caption and any edge may take, up to the label.
    fill_rect(gfx->current_handle, {0, line_top(line), CAPTION_LINE_WIDTH - 1, line_bottom(line)});
    // A font wider than the one the caption was typed in can make it wider
    // than the line: it is cut there, never drawn over the label; the
    // outline's column left of the first cell falls off the screen.
    const CaptionImage& image = line.image;
    // The image is clipped to columns 0 through CAPTION_LINE_WIDTH-1 and to the line's rows. For
    // example, image.left -1 and width 50 give left 0 and right 48, and the copy's source starts
    // at image column 1.
    const int left = std::max(image.left, 0);
    const int right = std::min(image.left + image.width, int{CAPTION_LINE_WIDTH}) - 1;
    const int top = std::max<int>(line.box.y1 + image.top, line_top(line));
    const int bottom = std::min<int>(line.box.y1 + image.top + image.height - 1, line_bottom(line));
    if (right >= left && bottom >= top) {
        CopyCorners corners;
        // The source is the clipped screen area shifted back by the image's offset from the line's
        // top left.
        corners.source = {static_cast<int16_t>(left - image.left),
                          static_cast<int16_t>(top - line.box.y1 - image.top),
                          static_cast<int16_t>(right - image.left),
                          static_cast<int16_t>(bottom - line.box.y1 - image.top)};
        corners.dest = {static_cast<int16_t>(left), static_cast<int16_t>(top),
                        static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
        copy_raster(gfx->current_handle, COPY_REPLACE, corners, image_form(image),
                    gfx->screen_form);
    }
    draw_font_label(editor.caption);
}

void caption_key(Editor& editor, int code) {
    CaptionLine& line = editor.caption;
    size_t length = std::strlen(line.text);
    bool shrank = false;
    // There is no cursor within the text, so Backspace and Delete both drop the last character.
    if (code == KC_BACKSPACE || code == KC_DELETE) {
        if (length == 0) return;
        line.text[length - 1] = '\0';
        shrank = true;
    } else if (code == KC_ESCAPE) {
        line.text[0] = '\0';
        shrank = true;
    } else {
        // Cursor and function keys carry no character, nor Ctrl chords and Tab.
        if (code < 0 || !is_caption_character(static_cast<char32_t>(code))) return;
        const char one[2] = {static_cast<char>(code), '\0'};
        // line.width is the width before this key. The new character must fit strictly inside what
        // is left of the line, and the text must be under CAPTION_LIMIT.
        if (text_width(editor.panels, one) >= CAPTION_LINE_WIDTH - line.width ||
            length >= CAPTION_LIMIT)
            return;
        line.text[length] = one[0];
        line.text[length + 1] = '\0';
    }

    // The old width is kept so that the columns a shorter caption no longer covers can be cleared
    // below.
    const int16_t old_width = line.width;
    line.width = text_width(editor.panels, line.text);
    // The pointer is hidden while drawing, so that it is not drawn over or left behind in the
    // caption.
    set_cursor(CURSOR_HIDE);
    draw_caption(editor);
    if (shrank && line.width < CAPTION_LINE_WIDTH) {
        // This clears from the new width to the end of the old width, capped at the line's last
        // column. For example, a width of 120 falling to 112 clears columns 112 through 119.
        line.box.x1 = line.width;
        line.box.x2 = static_cast<int16_t>(std::min<int>(old_width, CAPTION_LINE_WIDTH) - 1);
        fill_rect(gfx->current_handle, line.box);
    }
    set_cursor(CURSOR_SHOW);
}

void move_preview(Editor& editor) {
    // The old preview is restored from the picture before anything moves.
    hide_preview(editor);
    CaptionLine& line = editor.caption;
    // h and v are the offsets that would centre the caption. For example, a caption 100 wide on a
    // picture 320 wide gives h 110.
    const int h = (PICTURE_WIDTH - line.width) >> 1;
    const int v = (PICTURE_HEIGHT - line.height) >> 1;
    line.preview_x = editor.x;
    line.preview_y = editor.y;

    // Room for every 16-bit value, so nothing is ever cut; with the pointer
    // over the picture the line is 31 characters at most.
    char status[40];
    std::snprintf(status, sizeof status, "x %3d y %3d h %3d v %2d", editor.x, editor.y, h, v);
    show_status(editor, status);

    const CaptionImage& image = line.image;
    const CanvasArea area = caption_area(image, editor.x, editor.y);
    // A caption wholly off the picture draws nothing and leaves preview as it was.
    if (area.x2 < area.x1) return;
    line.preview.dest = {static_cast<int16_t>(area.x1), static_cast<int16_t>(area.y1),
                         static_cast<int16_t>(area.x2), static_cast<int16_t>(area.y2)};
    // This is where the image's top left falls on the screen; the source is the destination
    // shifted back by it.
    const int dx = editor.x + image.left, dy = editor.y + image.top;
    line.preview.source = {static_cast<int16_t>(area.x1 - dx), static_cast<int16_t>(area.y1 - dy),
                           static_cast<int16_t>(area.x2 - dx), static_cast<int16_t>(area.y2 - dy)};
    // The copy is transparent, so the picture shows between the letters.
    copy_raster(gfx->current_handle, COPY_TRANSPARENT, line.preview, image_form(image),
                gfx->screen_form);
}

void hide_preview(Editor& editor) {
    CopyCorners& preview = editor.caption.preview;
    // The picture and the screen share coordinates over the picture, so the area is copied back
    // from the same place.
    preview.source = preview.dest;
    copy_raster(gfx->current_handle, COPY_REPLACE, preview, editor.picture.form, gfx->screen_form);
}

void stamp_caption(Editor& editor) {
    CaptionLine& line = editor.caption;
    const CanvasArea covered = caption_area(line.image, line.preview_x, line.preview_y);
    // The stamp is made on a copy, so that it can be compared with the picture before anything is
    // committed.
    std::vector<uint8_t> stamped(editor.picture.pixels.begin(), editor.picture.pixels.end());
    put_caption(stamped, line.image, line.preview_x, line.preview_y);
    // A stamp that changes no pixel (an empty caption, spaces, the same
    // caption again where it stands) is no step to undo and no change to save.
    if (std::equal(stamped.begin(), stamped.end(), editor.picture.pixels.begin())) return;
    // Without memory for the step the stamp still goes ahead, with nothing to undo.
    line.history.record(editor.picture, line.last_stamp, line.allocate);
    std::copy(stamped.begin(), stamped.end(), editor.picture.pixels.begin());
    const Corners area{static_cast<int16_t>(covered.x1), static_cast<int16_t>(covered.y1),
                       static_cast<int16_t>(covered.x2), static_cast<int16_t>(covered.y2)};
    const CopyCorners shown{area, area};
    // Only the covered area is redrawn, which also replaces the preview there with the stamped
    // pixels.
    copy_raster(gfx->current_handle, COPY_REPLACE, shown, editor.picture.form, gfx->screen_form);
    line.last_stamp = StampPlace{line.preview_x, line.preview_y};
    editor.picture.changed = true;
}

bool undo_stamp(Editor& editor) {
    if (!editor.caption.history.undo(editor.picture, editor.caption.last_stamp)) return false;
    // The area an undo changed is not known here, so the whole picture is shown again.
    copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                gfx->screen_form);
    return true;
}

bool redo_stamp(Editor& editor) {
    if (!editor.caption.history.redo(editor.picture, editor.caption.last_stamp)) return false;
    copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                gfx->screen_form);
    return true;
}

void undo_after_save(CaptionLine& line) { line.history.mark_saved(); }

void forget_undo(CaptionLine& line) {
    line.history.forget();
    line.last_stamp.reset();
}

Recipe recipe_of(const Editor& editor) {
    const CaptionLine& line = editor.caption;
    const Panels& panels = editor.panels;
    const auto colour_of = [&editor](int screen_colour) {
        // The palette holds three bytes per colour, counted from FIRST_PICTURE_COLOUR. For
        // example, screen colour FIRST_PICTURE_COLOUR+2 reads bytes 6, 7 and 8.
        const auto at = static_cast<size_t>(3 * (screen_colour - FIRST_PICTURE_COLOUR));
        const auto& p = editor.picture.palette;
        return Colour{p[at], p[at + 1], p[at + 2]};
    };
    Recipe r;
    // An empty caption leaves the recipe's text unset.
    if (line.text[0]) r.text = line.text;
    const Panels::FontFile& file = panels.font_files[static_cast<size_t>(panels.current_font)];
    // Built-in fonts and fonts without a path are named by their index; a size is written only
    // when it is positive.
    if (panels.current_font < BUILTIN_FONT_COUNT || file.path.empty()) {
        r.font = "builtin:" + std::to_string(panels.current_font);
    } else {
        r.font = file.path;
        if (file.size > 0) r.size = file.size;
    }
    std::vector<Colour> run;
    for (int c = panels.first_colour; c <= panels.last_colour; ++c) run.push_back(colour_of(c));
    r.colours = run;
    r.mode = line.spotted ? Colouring::spotted : Colouring::striped;
    r.seed = line.seed;
    r.edge = line.edge;
    r.edge_colour = colour_of(line.edge_colour);
    if (const LastStamp& last = line.last_stamp) {
        r.at = std::array<int, 2>{last->x, last->y};
        // Centred as the status line's h says, at or above the bottom: the
        // anchor that puts captions of other widths where this one went.
        const int width = std::min<int>(line.width, CAPTION_COLUMNS);
        const int margin = PICTURE_HEIGHT - line.height - last->y;
        if (last->x == (PICTURE_WIDTH - width) >> 1 && margin >= 0 && margin < PICTURE_HEIGHT)
            r.anchor = Anchor{AnchorEdge::bottom, margin};
    }
    return r;
}

void write_recipe_file(Editor& editor) {
    const std::string picture = editor.folders.picture_name;
    const size_t dot = picture.rfind('.');
    // "photo.pcx" becomes "photo.caption". A name whose only dot leads it, or a name with no dot,
    // keeps the whole name.
    const std::string name =
        (dot == std::string::npos || dot == 0 ? picture : picture.substr(0, dot)) + ".caption";
    const std::string path = std::string(editor.folders.picture_dir) + "/" + name;
    const std::string recipe = write_recipe(recipe_of(editor));
    const Result<void> written = write_file(path, [&recipe](std::FILE* file) -> Result<void> {
        std::fwrite(recipe.data(), 1, recipe.size(), file);
        return {};
    });
    if (!written) {
        report_problem("Can't write recipe!", written.problem());
        return;
    }
    show_status(editor, ("Recipe written: " + name).c_str());
}

void show_status(Editor& editor, const char* text) {
    clear_status(editor.caption);
    select_font(gfx->current_handle, SMALL_FONT);
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    // A long text is cut at the picture's edge.
    const Corners line{0, STATUS_TOP, PICTURE_WIDTH, STATUS_BOTTOM};
    set_clip(gfx->current_handle, 1, &line);
    // Texts arrive as UTF-8 and are converted to Latin-1 for the screen font.
    draw_text(gfx->current_handle, STATUS_X, STATUS_BASELINE, latin1_for_screen(text).c_str());
    set_clip(gfx->current_handle, 0, nullptr);
    // The caption font and first colour are put back for the caption drawing that follows.
    select_font(gfx->current_handle, editor.panels.current_font);
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
    editor.caption.status_shown = true;
}

void clear_status(CaptionLine& line) {
    // Whatever status_shown says, the status row is cleared across the picture's width.
    fill_rect(gfx->current_handle, {0, STATUS_TOP, PICTURE_WIDTH - 1, STATUS_BOTTOM});
    line.status_shown = false;
}
