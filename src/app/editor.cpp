#include "app/editor.h"

#include <unistd.h>

#include <cstring>

#include "app/caption_line.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "app/startup.h"
#include "filesel/file_selector.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "dialog/events.h"
#include "input/input.h"

int16_t editor_x, editor_y, editor_buttons;
PathBuffer save_dir;

namespace {

// The mode button's labels, one 8-byte field per mode (0 striped, 1 spotted).
constexpr char mode_labels[16] = "Striped\0Spotted";
// Never read: the loop asks for no menu messages.
MessageBuffer message;
// True while the preview stands in for the pointer over the picture: every
// hide it made is matched by exactly one show.
bool preview_hides_pointer;

constexpr const char* SAMPLE_TEXT = "Fernhollow Expeditions";
constexpr const char* PICTURE_PATTERN = "*.pcx";

enum class Zone { none, picture, font_panel, palette, load_picture, save_picture,
                  undo_text, mode_button, load_font, quit };

bool over_picture(int16_t x, int16_t y) { return x <= 319 && y <= 199; }

// The press zones in the order they are tested; the first match wins.
Zone zone_at(int16_t x, int16_t y) {
    if (x <= 319 && y <= 199) return Zone::picture;
    if (x >= 320 && y <= 348) return Zone::font_panel;
    if (x <= 319 && y >= 224 && y <= 403) return Zone::palette;
    if (x >= 320 && x <= 479 && y >= 349 && y <= 368) return Zone::load_picture;
    if (x >= 480 && y >= 349 && y <= 368) return Zone::save_picture;
    if (x >= 320 && x <= 447 && y >= 369 && y <= 388) return Zone::undo_text;
    if (x >= 448 && x <= 539 && y >= 369 && y <= 388) return Zone::mode_button;
    if (x >= 540 && y >= 369 && y <= 388) return Zone::load_font;
    if (x >= 320 && y >= 389 && y <= 408) return Zone::quit;
    return Zone::none;
}

const char* mode_label() { return mode_labels + 8 * spotted; }

// The preview follows the pointer over the picture and is taken away when
// the pointer leaves it; the pointer itself is hidden meanwhile.
void follow_pointer(int16_t previous_x, int16_t previous_y) {
    if (caption[0] == '\0') return;
    const bool moved = editor_x != previous_x || editor_y != previous_y;
    if (over_picture(editor_x, editor_y) && moved) {
        if (!preview_hides_pointer) {
            set_cursor(CURSOR_HIDE);
            preview_hides_pointer = true;
        }
        move_preview();
    } else if (!over_picture(editor_x, editor_y) && over_picture(previous_x, previous_y)) {
        hide_preview();
        if (preview_hides_pointer) {
            set_cursor(CURSOR_SHOW);
            preview_hides_pointer = false;
        }
    }
}

// A caption emptied under the pointer leaves no preview behind, and the
// pointer comes back.
void drop_preview() {
    hide_preview();
    if (preview_hides_pointer) {
        set_cursor(CURSOR_SHOW);
        preview_hides_pointer = false;
    }
}

void load_other_picture() {
    std::strcpy(picture_name, PICTURE_PATTERN);
    int16_t ok = 0;
    select_file(picture_dir, picture_name, &ok, "Pick a PCX");
    // A directory that cannot be entered would make the name refer to another file.
    if (ok && chdir(picture_dir) == 0) load_picture();
}

void save_current_picture() {
    std::strcpy(picture_name, PICTURE_PATTERN);
    if (save_dir[0] == '\0') std::strcpy(save_dir, picture_dir);
    int16_t ok = 0;
    select_file(save_dir, picture_name, &ok, "Saving");
    if (!ok) return;
    if (chdir(save_dir) == 0) save_picture();
    // Back to the picture directory, the working directory between actions;
    // should it have gone, every file action changes directory first anyway.
    [[maybe_unused]] const int back = chdir(picture_dir);
}

void switch_mode() {
    spotted = spotted ? 0 : 1;
    set_cursor(CURSOR_HIDE);
    select_font(current_handle, 1);
    set_text_colour(current_handle, 1);
    draw_text(current_handle, 452, 388, mode_label());
    select_font(current_handle, current_font);
    set_text_colour(current_handle, first_colour);
    set_cursor(CURSOR_SHOW);
}

// Acts on a press at (editor_x, editor_y); false for "Quit".
bool act_on_press() {
    switch (zone_at(editor_x, editor_y)) {
    case Zone::picture:
        stamp_caption();
        break;
    case Zone::font_panel: {
        const int16_t n = font_at(editor_y);
        if (n != current_font && n < font_count) choose_font(n);
        break;
    }
    case Zone::palette: {
        const int16_t colour =
            static_cast<int16_t>(editor_x / 20 + ((editor_y - 212) / 12) * 16);
        pick_colour(colour, (editor_buttons & 1) != 0);
        break;
    }
    case Zone::load_picture:
        load_other_picture();
        break;
    case Zone::save_picture:
        save_current_picture();
        break;
    case Zone::undo_text:
        undo_stamp();
        break;
    case Zone::mode_button:
        switch_mode();
        break;
    case Zone::load_font:
        load_font();
        break;
    case Zone::quit:
        return false;
    case Zone::none:
        break;
    }
    return true;
}

}  // namespace

void draw_static_screen() {
    set_text_colour(current_handle, 1);
    for (int16_t i = 0; i < 3; ++i) {
        select_font(current_handle, i);
        draw_text(current_handle, 320, sample_y[i], SAMPLE_TEXT);
    }
    select_font(current_handle, 1);
    draw_text(current_handle, 344, 368, "Load Picture");
    draw_text(current_handle, 520, 368, "Save Picture");
    draw_text(current_handle, 344, 388, "Undo Text");
    draw_text(current_handle, 452, 388, mode_label());
    draw_text(current_handle, 544, 388, "Load Font");
    draw_text(current_handle, 464, 408, "Quit");
}

bool editor_pass() {
    const int16_t previous_x = editor_x, previous_y = editor_y;
    int16_t shift = 0, key = 0, count = 0;
    const int result = wait_events(EV_KEYBOARD | EV_BUTTON | EV_TIMER, 1, 3, 3,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, message, 4, 0,
                                   &editor_x, &editor_y, &editor_buttons, &shift, &key, &count);
    // Whatever the last pass drew with, the caption font and colour are current again.
    select_font(current_handle, current_font);
    set_text_colour(current_handle, first_colour);

    follow_pointer(previous_x, previous_y);

    if ((result & EV_KEYBOARD) && key != KC_RETURN) {
        const bool had_caption = caption[0] != '\0';
        caption_key(key);
        if (had_caption && caption[0] == '\0' && over_picture(editor_x, editor_y))
            drop_preview();
    }

    if (!(result & EV_BUTTON)) return true;
    return act_on_press();
}

void run_editor() {
    while (editor_pass()) {
    }
}

void run_session() {
    if (!getcwd(start_dir, sizeof start_dir)) start_dir[0] = '\0';
    for (;;) {
        std::strcpy(picture_name, PICTURE_PATTERN);
        int16_t ok = 0;
        select_file(picture_dir, picture_name, &ok, "Pick a Pcx");
        if (!ok) return;
        // A picture that cannot be read sends the user back to the selector.
        if (chdir(picture_dir) == 0 && load_picture()) break;
    }
    draw_static_screen();
    run_editor();
}

void reset_editor() {
    editor_x = 0;
    editor_y = 0;
    editor_buttons = 0;
    save_dir[0] = '\0';
    preview_hides_pointer = false;
}
