#include "dialog/form.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dialog/dialog_state.h"
#include "dialog/draw.h"
#include "dialog/frame.h"
#include "tree/tree.h"
#include "gfx/cursor.h"
#include "input/input.h"

namespace {

// An edit field needs its text record, text buffer and template to be edited.
bool editable(const ObjectNode& o) {
    return is_edit_field(o) && o.spec.field && o.spec.field->text && o.spec.field->templ;
}

// The text's length; a text that fills its whole buffer without a terminator
// is cut to fit, so that editing never reads or writes past the buffer.
int text_length(TextFieldInfo& field) {
    if (field.length <= 0) return static_cast<int>(std::strlen(field.text));
    int n = static_cast<int>(strnlen(field.text, field.length));
    if (n == field.length) field.text[--n] = '\0';
    return n;
}

bool accepts(int16_t validation, int ch, int cursor) {
    bool digit = ch >= '0' && ch <= '9';
    switch (validation) {
    case '9': return digit || (ch == '-' && cursor == 0);
    case 'A': return digit || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    default: return true;
    }
}

constexpr int SELECT_ALL_KEY = control_key('A');

// The state of one do_form call.
struct Form {
    ObjectNode* tree;
    int16_t size;
    int16_t active = -1;    // the edit field being edited, -1 for none
    char* text = nullptr;   // its text buffer, edited in place
    int16_t max_length = 0;
    int16_t default_object = -1;
    int16_t result = -1;
    int16_t hovered = 0;   // -1 while the pointer is outside the dialog
    bool beam = false;
    FormFill fill{};
    bool filled = false;   // the active field holds the fill: the next character replaces it
};

void activate(Form& f, int16_t index) {
    f.active = index;
    f.text = begin_edit(&f.tree[index], &f.max_length);
    f.filled = index == f.fill.field && f.fill.is_fill && f.fill.is_fill(f.text);
}

bool types_a_character(int key) {
    return key >= KC_SPACE && key <= 255 && key != KC_BACKSPACE && key != KC_DELETE;
}

void store_char(Form& f, char ch, int length) {
    char* t = f.text;
    int c = dialog_state->edit_cursor_pos;
    int m = f.max_length;
    if (c < m) {
        if (c == length) {
            t[length] = ch;
            t[length + 1] = '\0';
        } else {
            // A full field drops its last character to make room; a text
            // longer than the field (as the caller set it up) keeps its length.
            if (length >= m) t[--length] = '\0';
            std::memmove(t + c + 1, t + c, length - c + 1);
            t[c] = ch;
        }
        ++dialog_state->edit_cursor_pos;
    } else if (c > 0) {
        // A full field with the cursor at its end keeps taking the last character.
        t[c - 1] = ch;
    }
}

void next_field(Form& f) {
    int16_t i = f.active;
    for (int steps = 0; steps < f.size; ++steps) {
        i = (f.tree[i].flags & flag_last) ? 1 : static_cast<int16_t>(i + 1);
        if (i == f.active) return;
        const ObjectNode& o = f.tree[i];
        if (editable(o) && !(o.flags & flag_hidden)) break;
    }
    if (i == f.active) return;
    set_flag(f.tree[f.active], flag_selected, false);
    redraw_object(f.tree, f.active, 1, 0, 0, 0, 0);
    activate(f, i);
}

void edit_key(Form& f, int key) {
    char* t = f.text;
    TextFieldInfo& field = *f.tree[f.active].spec.field;
    int length = text_length(field);
    // The cursor is shared with drawing; keep it within the text.
    dialog_state->edit_cursor_pos =
        static_cast<int16_t>(std::clamp<int>(dialog_state->edit_cursor_pos, 0, length));
    // The dialog's fill gives way to the first character typed; any other
    // key means the user edits the fill itself.
    if (std::exchange(f.filled, false) && types_a_character(key)) {
        t[0] = '\0';
        length = 0;
        dialog_state->edit_cursor_pos = 0;
    }
    int c = dialog_state->edit_cursor_pos;
    switch (key) {
    case KC_BACKSPACE:
    case KC_DELETE:
        if (c > 0) {
            std::memmove(t + c - 1, t + c, length - c + 1);
            --dialog_state->edit_cursor_pos;
        }
        break;
    case KC_TAB: next_field(f); break;
    case KC_LEFT:
        if (c > 0) --dialog_state->edit_cursor_pos;
        break;
    case KC_RIGHT:
        if (c < length) ++dialog_state->edit_cursor_pos;
        break;
    case KC_ESCAPE:
        t[0] = '\0';
        dialog_state->edit_cursor_pos = 0;
        break;
    case SELECT_ALL_KEY:
        // The whole text, as selected, gives way to the next character typed.
        f.filled = t[0] != '\0';
        break;
    default:
        // Code 0 would end the text in the middle of the buffer.
        if (key > 0 && key <= 255 && accepts(field.validation, key, c))
            store_char(f, static_cast<char>(key), length);
        break;
    }
}

void track_pointer(Form& f) {
    // The open dialog is where the top saved area is; without one, where its root is.
    int16_t sx = f.tree[0].x, sy = f.tree[0].y;
    if (dialog_state->save_stack.depth >= 0) {
        sx = dialog_state->save_stack.entries[dialog_state->save_stack.depth].x;
        sy = dialog_state->save_stack.entries[dialog_state->save_stack.depth].y;
    }
    int16_t found = 0;
    hit_test(f.tree, &found, static_cast<int16_t>(input_state->pointer_x - sx),
             static_cast<int16_t>(input_state->pointer_y - sy));
    // Outside the dialog nothing is hovered, so that a press there acts on
    // nothing (not on what the pointer last crossed on its way out).
    f.hovered = found;
    bool over_field = found >= 0 && is_edit_field(f.tree[found]);
    if (!f.beam && over_field) {
        set_cursor(CURSOR_TEXT_BEAM);
        f.beam = true;
    } else if (f.beam && !over_field) {
        set_cursor(CURSOR_ARROW);
        f.beam = false;
    }
}

void press(Form& f) {
    if (f.hovered < 0) return;
    ObjectNode& o = f.tree[f.hovered];
    if (o.flags & flag_exit) f.result = f.hovered;
    if (editable(o) && f.hovered != f.active) {
        edit_cursor(0);
        if (f.active >= 0) set_flag(f.tree[f.active], flag_selected, false);
        activate(f, f.hovered);
        redraw_object(f.tree, f.active, 1, 0, 0, 0, 0);
    }
}

int16_t first_with(const Form& f, int16_t from, bool (*wanted)(const ObjectNode&)) {
    for (int16_t i = from; i < f.size; ++i)
        if (wanted(f.tree[i])) return i;
    return -1;
}

}   // namespace

char* begin_edit(ObjectNode* field, int16_t* out_max) {
    set_flag(*field, flag_selected, true);
    TextFieldInfo& info = *field->spec.field;
    int m = 0;
    // A scrolling field edits its buffer in place and shows a window on it,
    // so its text may be as long as the buffer (a path, say); a fixed field
    // never holds more than a work buffer.
    int most = MAX_TEXT_LENGTH;
    if (field->type == type_scroll_edit) {
        m = info.length - 1;
        most = INT16_MAX;
    } else {
        m = static_cast<int>(
            std::count(info.templ, info.templ + strnlen(info.templ, MAX_TEXT_LENGTH), '_'));
    }
    // Never more than the buffer holds.
    if (info.length > 0) m = std::min(m, info.length - 1);
    *out_max = static_cast<int16_t>(std::clamp(m, 0, most));
    dialog_state->edit_cursor_pos = static_cast<int16_t>(text_length(info));
    return info.text;
}

FormWheel::FormWheel(void (*scroll)(int)) : outer(dialog_state->wheel_routine) {
    dialog_state->wheel_routine = scroll;
}

FormWheel::~FormWheel() { dialog_state->wheel_routine = outer; }

FormClose::FormClose(ObjectNode* tree, int16_t object)
    : outer_tree(dialog_state->close_tree), outer_object(dialog_state->close_object) {
    dialog_state->close_tree = tree;
    dialog_state->close_object = object;
}

FormClose::~FormClose() {
    dialog_state->close_tree = outer_tree;
    dialog_state->close_object = outer_object;
}

int16_t do_form(ObjectNode* tree, int16_t start) { return do_form(tree, start, FormFill{}); }

int16_t do_form(ObjectNode* tree, int16_t start, const FormFill& fill) {
    Form f{tree, tree_size(tree)};
    f.fill = fill;
    const int16_t shape = gfx->current_cursor_shape;

    int16_t first = start;
    if (first <= 0 || first >= f.size || !editable(tree[first]))
        first = first_with(f, 1, [](const ObjectNode& o) { return editable(o); });
    if (first > 0) {
        activate(f, first);
        redraw_object(tree, f.active, 1, 0, 0, 0, 0);
    }
    f.default_object =
        first_with(f, 0, [](const ObjectNode& o) { return (o.flags & flag_default) != 0; });
    track_pointer(f);

    while (f.result == -1) {
        poll_input();
        const int16_t events = input_state->events;
        if (events & POLL_KEY) {
            const int key = input_state->key_code;
            if (key == KC_RETURN) {
                f.result = f.default_object;
            } else if (key == KC_ESCAPE && f.active < 0 && f.fill.escape > 0 &&
                       f.fill.escape < f.size) {
                f.result = f.fill.escape;
            } else if (f.active >= 0) {
                edit_cursor(0);
                edit_key(f, key);
                redraw_object(tree, f.active, 1, 0, 0, 0, 0);
            }
        }
        if ((events & POLL_WHEEL) && dialog_state->wheel_routine)
            dialog_state->wheel_routine(input_state->wheel);
        if (events & POLL_MOVED) track_pointer(f);
        if (events & (POLL_LEFT_DOWN | POLL_RIGHT_DOWN)) press(f);
        if (tree == dialog_state->close_tree && dialog_state->close_object >= 0 &&
            dialog_state->close_object < f.size && close_requested())
            f.result = dialog_state->close_object;
    }

    if (f.active >= 0) set_flag(tree[f.active], flag_selected, false);
    set_flag(tree[f.result], flag_selected, true);
    set_cursor(shape);
    return f.result;
}
