#include "dialog/draw.h"

#include <allegro.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "dialog/dialog_state.h"
#include "tree/tree.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "gfx/text.h"

namespace {

// Texts and templates are merged and shown through work buffers that hold
// the longest text and its terminator.
constexpr int WORK_SIZE = MAX_TEXT_LENGTH + 1;
using WorkBuffer = std::array<char, WORK_SIZE>;

struct Metrics {
    int cw;    // every character is taken to be one cell this wide
    int fh;    // cell height
    int top;   // cell top to baseline
};

Metrics metrics() {
    const Font& f = selected_font();
    return {f.widest_cell(), f.strike_rows(), f.top_distance()};
}

// Halves with rounding down, also for negative differences.
int floor_half(int v) { return v >> 1; }

// Copies at most WORK_SIZE - 1 characters of s, zero-terminated.
int copy_bounded(const char* s, WorkBuffer& out) {
    int n = static_cast<int>(strnlen(s, WORK_SIZE - 1));
    std::memcpy(out.data(), s, n);
    out[n] = '\0';
    return n;
}

// A text merged into its template. Each template character gives at most one
// shown character, so the shown string fits its work buffer.
struct Merged {
    WorkBuffer shown{};
    int length = 0;      // of shown
    WorkBuffer rest{};   // template part the walk did not reach
    int rest_length = 0;
    std::array<int16_t, WORK_SIZE> column{};   // shown column of each merged text character
    int placed = 0;                            // text characters merged
};

// Puts the text's characters into the template's placeholders, after the
// prefix in front of the first placeholder. Other template characters after
// the prefix are shown (formatted display) or passed over (edit fields).
//
// A text character that equals the template character closing a run of
// placeholders ends that run: the placeholders left in it show as spaces, the
// character is shown in the closing character's place, and the walk goes on
// with the next run and the next text character. So "1/2" in "__/__" shows
// as "1 /2_", as it would have been typed.
Merged merge(const char* templ_source, const char* text, int text_length, bool show_literals) {
    Merged m;
    WorkBuffer templ;
    int tl = copy_bounded(templ_source, templ);
    int p = 0;
    while (p < tl && templ[p] != '_') m.shown[m.length++] = templ[p++];
    int k = 0;
    while (p < tl && k < text_length) {
        if (templ[p] == '_') {
            int closing = p;
            while (closing < tl && templ[closing] == '_') ++closing;
            if (closing < tl && text[k] == templ[closing]) {
                while (p < closing) {
                    m.shown[m.length++] = ' ';
                    ++p;
                }
                continue;
            }
            m.column[k] = static_cast<int16_t>(m.length);
            m.shown[m.length++] = text[k++];
            ++p;
        } else if (templ[p - 1] == '_' && text[k] == templ[p]) {
            // The character closing a run, typed into the text: shown once.
            m.column[k++] = static_cast<int16_t>(m.length);
            m.shown[m.length++] = templ[p++];
        } else {
            if (show_literals) m.shown[m.length++] = templ[p];
            ++p;
        }
    }
    m.placed = k;
    m.shown[m.length] = '\0';
    m.rest_length = tl - p;
    std::memcpy(m.rest.data(), templ.data() + p, m.rest_length);
    m.rest[m.rest_length] = '\0';
    return m;
}

int text_length(const TextFieldInfo& field) {
    // The buffer is length bytes when that is known; the text never reaches past it.
    return field.length > 0 ? static_cast<int>(strnlen(field.text, field.length))
                            : static_cast<int>(std::strlen(field.text));
}

void draw_formatted(const ObjectNode& o, int16_t x, int16_t y) {
    const TextFieldInfo* field = o.spec.field;
    if (!field || !field->text || !field->templ) return;
    Merged m = merge(field->templ, field->text, text_length(*field), true);
    WorkBuffer whole{};
    std::memcpy(whole.data(), m.shown.data(), m.length);
    std::memcpy(whole.data() + m.length, m.rest.data(), m.rest_length + 1);
    draw_box_text(x, y, o.w, o.h, o.flags, whole.data());
}

void draw_edit_field(const ObjectNode& o, int16_t x, int16_t y) {
    const TextFieldInfo* field = o.spec.field;
    if (!field || !field->text || !field->templ) return;
    Metrics fm = metrics();
    WorkBuffer templ;
    int tl = copy_bounded(field->templ, templ);
    int placeholders = static_cast<int>(std::count(templ.begin(), templ.begin() + tl, '_'));
    int length = text_length(*field);
    // A scrolling field too short for its text shows the tail, keeping the
    // last placeholder free; while it is edited, a cursor moved into the
    // hidden head takes the window back with it.
    int start = 0;
    if (o.type == type_scroll_edit && length >= placeholders) {
        start = std::min(length, length - placeholders + 1);
        if (o.flags & flag_selected)
            start = std::clamp<int>(dialog_state->edit_cursor_pos, 0, start);
    }
    if (o.flags & flag_framed) {
        x = static_cast<int16_t>(x + floor_half(o.w - fm.cw * tl));
        y = static_cast<int16_t>(y + 1 + floor_half(o.h - fm.fh));
    }
    Merged m = merge(templ.data(), field->text + start, length - start, false);
    int flags = o.flags & ~flag_framed;
    draw_box_text(x, y, o.w, o.h, flags, m.shown.data());
    if (m.rest_length > 0)
        draw_box_text(static_cast<int16_t>(x + fm.cw * m.length), y, o.w, o.h, flags,
                      m.rest.data());
    if (o.flags & flag_selected) {
        // The cursor stands before the text character it indexes, one cell
        // per character past the shown ones.
        int rel = std::max(0, dialog_state->edit_cursor_pos - start);
        int col = rel < m.placed ? m.column[rel] : m.length + (rel - m.placed);
        int16_t xc = static_cast<int16_t>(x + fm.cw * col);
        dialog_state->edit_cursor_line = {xc, y, xc, static_cast<int16_t>(y + o.h - 1)};
        edit_cursor(1);
    }
}

void draw_frame(const ObjectNode& o, int16_t x, int16_t y) {
    set_line_colour(gfx->current_handle, o.colours >> 4);
    int16_t l = x, t = y, r = static_cast<int16_t>(x + o.w - 1),
            b = static_cast<int16_t>(y + o.h - 1);
    if (o.border != 1 || (o.flags & flag_default)) {
        const int16_t outer[] = {static_cast<int16_t>(l - 1), static_cast<int16_t>(t - 1),
                                 static_cast<int16_t>(r + 1), static_cast<int16_t>(t - 1),
                                 static_cast<int16_t>(r + 1), static_cast<int16_t>(b + 1),
                                 static_cast<int16_t>(l - 1), static_cast<int16_t>(b + 1),
                                 static_cast<int16_t>(l - 1), static_cast<int16_t>(t - 1)};
        draw_polyline(gfx->current_handle, 5, outer);
    }
    if (o.border == 1 || (o.flags & flag_default)) {
        const int16_t inner[] = {l, t, r, t, r, b, l, b, l, t};
        draw_polyline(gfx->current_handle, 5, inner);
    }
}

void draw_node(TreeWalk& walk, int16_t i, int depth, int16_t x, int16_t y) {
    if (depth == 0 || !walk.visit()) return;
    const ObjectNode& o = walk.tree[i];
    if (o.flags & flag_hidden) return;
    const int32_t h = gfx->current_handle;

    int text = o.colours & 0x0F, fill = o.fill;
    if ((o.flags & flag_selected) && !is_edit_field(o)) {
        text ^= 1;
        fill ^= 1;
    }
    set_text_colour(h, text);
    set_fill_colour(h, fill);
    set_text_effects(h, (o.flags & flag_disabled) ? EFFECT_LIGHT : 0);
    select_font(h, o.font);

    Corners box{x, y, static_cast<int16_t>(x + o.w - 1), static_cast<int16_t>(y + o.h - 1)};
    if ((o.flags & flag_framed) && o.border != 1)
        box = {static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1),
               static_cast<int16_t>(x + o.w), static_cast<int16_t>(y + o.h)};
    set_clip(h, 1, &box);
    if (o.type != type_open_box) fill_rect(h, box);

    switch (o.type) {
    case type_char_box: {
        // Four inline bytes; the fifth guarantees the terminator.
        char chars[5] = {};
        std::memcpy(chars, o.spec.chars, 4);
        draw_box_text(x, y, o.w, o.h, o.flags | flag_framed, chars);
        break;
    }
    case type_string:
    case type_string_alt:
        if (o.spec.string) draw_box_text(x, y, o.w, o.h, o.flags, o.spec.string);
        break;
    case type_formatted: draw_formatted(o, x, y); break;
    case type_edit:
    case type_scroll_edit: draw_edit_field(o, x, y); break;
    default: break;
    }

    for (int16_t c = o.first_child; c != i && walk.holds(c) && walk.visits_left > 0;
         c = walk.tree[c].next) {
        const ObjectNode& child = walk.tree[c];
        draw_node(walk, c, depth - 1, static_cast<int16_t>(x + child.x),
                  static_cast<int16_t>(y + child.y));
    }

    if (o.flags & flag_framed) draw_frame(o, x, y);
}

}   // namespace

void draw_box_text(int16_t x, int16_t y, int16_t w, int16_t h, int flags, const char* str) {
    Metrics fm = metrics();
    int px = x, py = y;
    if (flags & flag_framed) {
        px += floor_half(w - fm.cw * static_cast<int>(strnlen(str, WORK_SIZE - 1)));
        py += floor_half(h - fm.fh);
    }
    draw_text(gfx->current_handle, px, py + fm.top, str);
    if (flags & flag_check_mark) draw_text(gfx->current_handle, px, py + fm.top, "\x08");
}

void edit_cursor(int show) {
    int16_t remembered = gfx->line_colour;
    if (!show) set_line_colour(gfx->current_handle, 0);
    draw_polyline(gfx->current_handle, 2, dialog_state->edit_cursor_line.data());
    set_line_colour(gfx->current_handle, remembered);
}

void draw_object(ObjectNode* tree, int16_t index, int16_t depth, int16_t x, int16_t y) {
    TreeWalk walk(tree);
    if (!walk.holds(index)) return;
    draw_node(walk, index, depth, x, y);
}

int redraw_object(ObjectNode* tree, int16_t start, int16_t depth, int16_t x, int16_t y, int16_t w,
                  int16_t h) {
    const int16_t lines = gfx->line_colour, texts = gfx->text_colour, fills = gfx->fill_colour,
                  effects = gfx->text_effects, saved_font = gfx->current_font_index;
    scare_mouse();
    if (x) tree[0].x = x;
    if (y) tree[0].y = y;
    if (w) tree[0].w = w;
    if (h) tree[0].h = h;
    int16_t ax = 0, ay = 0;
    if (object_offset(tree, start, &ax, &ay)) draw_object(tree, start, depth, ax, ay);
    unscare_mouse();
    set_line_colour(gfx->current_handle, lines);
    set_text_colour(gfx->current_handle, texts);
    set_fill_colour(gfx->current_handle, fills);
    set_text_effects(gfx->current_handle, effects);
    select_font(gfx->current_handle, saved_font);
    Corners unused{};
    set_clip(gfx->current_handle, 0, &unused);
    return 1;
}
