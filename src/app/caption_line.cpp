#include "app/caption_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

char caption[CAPTION_SIZE];
int16_t caption_width;
int16_t caption_height;
Corners caption_box;
int16_t spotted;
CopyCorners preview;
CopyCorners undo_copy;
RasterForm undo_form;
void* (*undo_allocate)(size_t bytes) = std::malloc;

namespace {

constexpr int CAPTION_LIMIT = CAPTION_SIZE - 1;

bool status_has_text = false;

// Colour of caption column x in stripes: n stripes of s columns cover the
// caption, s at least 1, so the colour stays inside the run.
int stripe_colour(int x, int n) {
    int s = caption_width / n;
    if (s == 0 || caption_width % n != 0) ++s;
    return first_colour + x / s;
}

// Recolours the glyph pixels of the caption (every pixel that is not 0)
// straight in the shadow buffer. Column 0 keeps the first colour.
void recolour_caption(int n) {
    uint8_t* pixels = shadow_pixels();
    for (int r = 0; r < caption_height; ++r) {
        const int y = caption_box.y1 + r;
        if (y < 0 || y >= screen_height) continue;
        uint8_t* row = pixels + y * screen_width;
        const int end = std::min<int>({caption_width, CAPTION_LINE_WIDTH, screen_width});
        for (int x = 1; x < end; ++x) {
            if (row[x] == 0) continue;
            const int colour = spotted ? first_colour + ((std::rand() >> 8) % n)
                                       : stripe_colour(x, n);
            row[x] = static_cast<uint8_t>(colour);
        }
    }
}

}  // namespace

void draw_caption() {
    const int n = last_colour - first_colour + 1;
    // A font wider than the one the caption was typed in can make it wider
    // than the line: it is cut there, never drawn over the label.
    const Corners line{0, 0, CAPTION_LINE_WIDTH, static_cast<int16_t>(screen_height - 1)};
    set_clip(current_handle, 1, &line);
    draw_text(current_handle, 0, CAPTION_BASELINE, caption);
    set_clip(current_handle, 0, nullptr);
    if (n > 1) {
        begin_buffered();
        recolour_caption(n);
        end_buffered();
    }
    draw_font_label();
}

void caption_key(int code) {
    size_t length = std::strlen(caption);
    bool shrank = false;
    if (code == KC_BACKSPACE || code == KC_DELETE) {
        if (length == 0) return;
        caption[length - 1] = '\0';
        shrank = true;
    } else if (code == KC_ESCAPE) {
        caption[0] = '\0';
        shrank = true;
    } else {
        // Cursor and function keys carry no character; control codes (Ctrl
        // chords, Tab) would be invisible yet stop the drawing.
        if (code < KC_SPACE || code > 255) return;
        const char one[2] = {static_cast<char>(code), '\0'};
        if (text_width(one) >= CAPTION_LINE_WIDTH - caption_width || length >= CAPTION_LIMIT) return;
        caption[length] = one[0];
        caption[length + 1] = '\0';
    }

    const int16_t old_width = caption_width;
    caption_width = text_width(caption);
    set_cursor(CURSOR_HIDE);
    draw_caption();
    if (shrank && caption_width < CAPTION_LINE_WIDTH) {
        caption_box.x1 = caption_width;
        caption_box.x2 = static_cast<int16_t>(std::min<int>(old_width, CAPTION_LINE_WIDTH) - 1);
        fill_rect(current_handle, caption_box);
    }
    set_cursor(CURSOR_SHOW);
}

void move_preview() {
    hide_preview();
    const int h = (PICTURE_WIDTH - caption_width) >> 1;
    const int v = (PICTURE_HEIGHT - caption_height) >> 1;

    Corners& source = preview.source;
    source.x1 = 0;
    source.x2 = static_cast<int16_t>(std::min<int>(caption_width, PICTURE_WIDTH - editor_x) - 1);
    source.y1 = caption_box.y1;
    source.y2 = static_cast<int16_t>(
        std::min<int>(caption_box.y2, caption_box.y1 + PICTURE_HEIGHT - editor_y - 1));
    Corners& dest = preview.dest;
    dest.x1 = editor_x;
    dest.y1 = editor_y;
    dest.x2 = static_cast<int16_t>(editor_x + source.x2);
    dest.y2 = static_cast<int16_t>(editor_y + (source.y2 - source.y1));

    // Room for every 16-bit value, so nothing is ever cut; with the pointer
    // over the picture the line is 31 characters at most.
    char status[40];
    std::snprintf(status, sizeof status, "x %3d y %3d h %3d v %2d", editor_x, editor_y, h, v);
    show_status(status);

    copy_raster(current_handle, COPY_TRANSPARENT, preview, screen_form, screen_form);
}

void hide_preview() {
    preview.source = preview.dest;
    copy_raster(current_handle, COPY_REPLACE, preview, picture_form, screen_form);
}

void stamp_caption() {
    forget_undo();
    const Corners area = preview.dest;
    const int width = area.x2 - area.x1 + 1;
    const int height = area.y2 - area.y1 + 1;
    if (width > 0 && height > 0) {
        // Without room for the undo raster the stamp still goes ahead, with
        // nothing to undo.
        auto* pixels = static_cast<uint8_t*>(undo_allocate(static_cast<size_t>(width) * height));
        if (pixels) {
            undo_form = {pixels, static_cast<int16_t>(width), static_cast<int16_t>(height)};
            undo_copy.source = area;
            undo_copy.dest = {0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1)};
            copy_raster(current_handle, COPY_REPLACE, undo_copy, picture_form, undo_form);
            undo_copy.source = undo_copy.dest;
            undo_copy.dest = area;
        }
    }
    copy_raster(current_handle, COPY_REPLACE, picture_copy, screen_form, picture_form);
    picture_changed = true;
}

void undo_stamp() {
    if (!undo_form.pixels) return;
    copy_raster(current_handle, COPY_REPLACE, undo_copy, undo_form, picture_form);
    copy_raster(current_handle, COPY_REPLACE, undo_copy, undo_form, screen_form);
    picture_changed = true;
}

void forget_undo() {
    std::free(undo_form.pixels);
    undo_form = {};
    undo_copy = {};
}

void show_status(const char* text) {
    clear_status();
    select_font(current_handle, SMALL_FONT);
    set_text_colour(current_handle, 1);
    // A long text is cut at the picture's edge.
    const Corners line{0, STATUS_TOP, PICTURE_WIDTH, STATUS_BOTTOM};
    set_clip(current_handle, 1, &line);
    draw_text(current_handle, STATUS_X, STATUS_BASELINE, text);
    set_clip(current_handle, 0, nullptr);
    select_font(current_handle, current_font);
    set_text_colour(current_handle, first_colour);
    status_has_text = true;
}

void clear_status() {
    fill_rect(current_handle, {0, STATUS_TOP, PICTURE_WIDTH - 1, STATUS_BOTTOM});
    status_has_text = false;
}

bool status_shown() { return status_has_text; }

void reset_caption_line() {
    caption[0] = '\0';
    caption_width = 0;
    caption_height = 0;
    caption_box = {};
    spotted = 0;
    preview = {};
    forget_undo();
    undo_allocate = std::malloc;
    status_has_text = false;
}
