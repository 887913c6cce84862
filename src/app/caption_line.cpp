#include "app/caption_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/editor.h"
#include "app/layout.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "input/input.h"

namespace {

constexpr int CAPTION_LIMIT = CAPTION_SIZE - 1;
// The printable characters are 32-126 and 160-255 (Latin-1's letters).
constexpr int LAST_ASCII = 126, FIRST_LATIN1 = 160;

// Colour of caption column x in stripes: n stripes of s columns cover the
// caption, s at least 1, so the colour stays inside the run.
int stripe_colour(const Editor& editor, int x, int n) {
    const int width = editor.caption.width;
    int s = width / n;
    if (s == 0 || width % n != 0) ++s;
    return editor.panels.first_colour + x / s;
}

// Recolours the glyph pixels of the caption (every pixel that is not 0)
// straight in the shadow buffer. Column 0 keeps the first colour.
void recolour_caption(const Editor& editor, int n) {
    const CaptionLine& line = editor.caption;
    uint8_t* pixels = shadow_pixels();
    for (int r = 0; r < line.height; ++r) {
        const int y = line.box.y1 + r;
        if (y < 0 || y >= screen_height) continue;
        uint8_t* row = pixels + y * screen_width;
        const int end = std::min<int>({line.width, CAPTION_LINE_WIDTH, screen_width});
        for (int x = 1; x < end; ++x) {
            if (row[x] == 0) continue;
            const int colour = line.spotted ? editor.panels.first_colour + ((std::rand() >> 8) % n)
                                            : stripe_colour(editor, x, n);
            row[x] = static_cast<uint8_t>(colour);
        }
    }
}

}   // namespace

void draw_caption(Editor& editor) {
    const int n = editor.panels.last_colour - editor.panels.first_colour + 1;
    // A font wider than the one the caption was typed in can make it wider
    // than the line: it is cut there, never drawn over the label.
    const Corners line{0, 0, CAPTION_LINE_WIDTH, static_cast<int16_t>(screen_height - 1)};
    set_clip(current_handle, 1, &line);
    draw_text(current_handle, 0, editor.caption.baseline, editor.caption.text);
    set_clip(current_handle, 0, nullptr);
    if (n > 1) {
        begin_buffered();
        recolour_caption(editor, n);
        end_buffered();
    }
    draw_font_label(editor.caption);
}

void caption_key(Editor& editor, int code) {
    CaptionLine& line = editor.caption;
    size_t length = std::strlen(line.text);
    bool shrank = false;
    if (code == KC_BACKSPACE || code == KC_DELETE) {
        if (length == 0) return;
        line.text[length - 1] = '\0';
        shrank = true;
    } else if (code == KC_ESCAPE) {
        line.text[0] = '\0';
        shrank = true;
    } else {
        // Cursor and function keys carry no character; control codes (Ctrl
        // chords, Tab, and 128-159 of Latin-1) would be invisible yet stop
        // the drawing.
        if (code < KC_SPACE || (code > LAST_ASCII && code < FIRST_LATIN1) || code > 255) return;
        const char one[2] = {static_cast<char>(code), '\0'};
        if (text_width(editor.panels, one) >= CAPTION_LINE_WIDTH - line.width ||
            length >= CAPTION_LIMIT)
            return;
        line.text[length] = one[0];
        line.text[length + 1] = '\0';
    }

    const int16_t old_width = line.width;
    line.width = text_width(editor.panels, line.text);
    set_cursor(CURSOR_HIDE);
    draw_caption(editor);
    if (shrank && line.width < CAPTION_LINE_WIDTH) {
        line.box.x1 = line.width;
        line.box.x2 = static_cast<int16_t>(std::min<int>(old_width, CAPTION_LINE_WIDTH) - 1);
        fill_rect(current_handle, line.box);
    }
    set_cursor(CURSOR_SHOW);
}

void move_preview(Editor& editor) {
    hide_preview(editor);
    CaptionLine& line = editor.caption;
    const int h = (PICTURE_WIDTH - line.width) >> 1;
    const int v = (PICTURE_HEIGHT - line.height) >> 1;

    Corners& source = line.preview.source;
    source.x1 = 0;
    source.x2 = static_cast<int16_t>(std::min<int>(line.width, PICTURE_WIDTH - editor.x) - 1);
    source.y1 = line.box.y1;
    source.y2 = static_cast<int16_t>(
        std::min<int>(line.box.y2, line.box.y1 + PICTURE_HEIGHT - editor.y - 1));
    Corners& dest = line.preview.dest;
    dest.x1 = editor.x;
    dest.y1 = editor.y;
    dest.x2 = static_cast<int16_t>(editor.x + source.x2);
    dest.y2 = static_cast<int16_t>(editor.y + (source.y2 - source.y1));

    // Room for every 16-bit value, so nothing is ever cut; with the pointer
    // over the picture the line is 31 characters at most.
    char status[40];
    std::snprintf(status, sizeof status, "x %3d y %3d h %3d v %2d", editor.x, editor.y, h, v);
    show_status(editor, status);

    copy_raster(current_handle, COPY_TRANSPARENT, line.preview, screen_form, screen_form);
}

void hide_preview(Editor& editor) {
    CopyCorners& preview = editor.caption.preview;
    preview.source = preview.dest;
    copy_raster(current_handle, COPY_REPLACE, preview, editor.picture.form, screen_form);
}

void stamp_caption(Editor& editor) {
    CaptionLine& line = editor.caption;
    forget_undo(line);
    line.undo_brings_back_saved = !editor.picture.changed;
    const Corners area = line.preview.dest;
    const int width = area.x2 - area.x1 + 1;
    const int height = area.y2 - area.y1 + 1;
    if (width > 0 && height > 0) {
        // Without room for the undo raster the stamp still goes ahead, with
        // nothing to undo.
        line.undo_pixels.reset(
            static_cast<uint8_t*>(line.allocate(static_cast<size_t>(width) * height)));
        if (line.undo_pixels) {
            line.undo_form = {line.undo_pixels.get(), static_cast<int16_t>(width),
                              static_cast<int16_t>(height)};
            line.undo_copy.source = area;
            line.undo_copy.dest = {0, 0, static_cast<int16_t>(width - 1),
                                   static_cast<int16_t>(height - 1)};
            copy_raster(current_handle, COPY_REPLACE, line.undo_copy, editor.picture.form,
                        line.undo_form);
            line.undo_copy.source = line.undo_copy.dest;
            line.undo_copy.dest = area;
        }
    }
    copy_raster(current_handle, COPY_REPLACE, PICTURE_COPY, screen_form, editor.picture.form);
    editor.picture.changed = true;
}

void undo_stamp(Editor& editor) {
    const CaptionLine& line = editor.caption;
    if (!line.undo_form.pixels) return;
    copy_raster(current_handle, COPY_REPLACE, line.undo_copy, line.undo_form, editor.picture.form);
    copy_raster(current_handle, COPY_REPLACE, line.undo_copy, line.undo_form, screen_form);
    editor.picture.changed = !line.undo_brings_back_saved;
}

void undo_after_save(CaptionLine& line) { line.undo_brings_back_saved = false; }

void forget_undo(CaptionLine& line) {
    line.undo_pixels.reset();
    line.undo_form = {};
    line.undo_copy = {};
}

void show_status(Editor& editor, const char* text) {
    clear_status(editor.caption);
    select_font(current_handle, SMALL_FONT);
    set_text_colour(current_handle, 1);
    // A long text is cut at the picture's edge.
    const Corners line{0, STATUS_TOP, PICTURE_WIDTH, STATUS_BOTTOM};
    set_clip(current_handle, 1, &line);
    draw_text(current_handle, STATUS_X, STATUS_BASELINE, text);
    set_clip(current_handle, 0, nullptr);
    select_font(current_handle, editor.panels.current_font);
    set_text_colour(current_handle, editor.panels.first_colour);
    editor.caption.status_shown = true;
}

void clear_status(CaptionLine& line) {
    fill_rect(current_handle, {0, STATUS_TOP, PICTURE_WIDTH - 1, STATUS_BOTTOM});
    line.status_shown = false;
}
