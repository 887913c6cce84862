#include "app/editor.h"

#include <strings.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/caption_line.h"
#include "app/layout.h"
#include "app/options.h"
#include "app/other_pictures.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "app/settings.h"
#include "app/user_files.h"
#include "dialog/alert.h"
#include "filesel/file_selector.h"
#include "imaging/picture_kind.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "dialog/events.h"
#include "dialog/frame.h"
#include "input/input.h"

namespace {

// The mode button's labels, one 8-byte field per mode (0 striped, 1 spotted).
constexpr char mode_labels[16] = "Striped\0Spotted";

constexpr const char* PICTURE_EXTENSION = ".pcx";

const char* mode_label(const Editor& editor) { return mode_labels + 8 * editor.caption.spotted; }

constexpr int16_t SHIFT_KEYS = 1 | 2;   // right or left Shift

// The edge button's labels, by CaptionEdge.
constexpr const char* EDGE_LABELS[] = {"No edge", "Outline", "Shadow "};

const char* edge_label(const Editor& editor) {
    return EDGE_LABELS[static_cast<int>(editor.caption.edge)];
}

void draw_label(const ButtonLabel& label, const char* text) {
    draw_text(gfx->current_handle, label.x, label.baseline, text);
}

// The preview follows the pointer over the picture and is taken away when
// the pointer leaves it; the pointer itself is hidden meanwhile.
void follow_pointer(Editor& editor, int16_t previous_x, int16_t previous_y) {
    const bool moved = editor.x != previous_x || editor.y != previous_y;
    if (editor.caption.text[0] == '\0') {
        // A message such as "Saved ..." stays until the pointer comes over the picture.
        if (moved && editor.caption.status_shown && over_picture(editor.x, editor.y))
            clear_status(editor.caption);
        return;
    }
    if (over_picture(editor.x, editor.y) && moved) {
        if (!editor.preview_hides_pointer) {
            set_cursor(CURSOR_HIDE);
            editor.preview_hides_pointer = true;
        }
        move_preview(editor);
    } else if (!over_picture(editor.x, editor.y) && over_picture(previous_x, previous_y)) {
        hide_preview(editor);
        clear_status(editor.caption);
        if (editor.preview_hides_pointer) {
            set_cursor(CURSOR_SHOW);
            editor.preview_hides_pointer = false;
        }
    }
}

// A caption emptied under the pointer leaves no preview behind, and the
// pointer comes back.
void drop_preview(Editor& editor) {
    hide_preview(editor);
    clear_status(editor.caption);
    if (editor.preview_hides_pointer) {
        set_cursor(CURSOR_SHOW);
        editor.preview_hides_pointer = false;
    }
}

bool save_current_picture(Editor& editor);

// Stamps that no save holds are only thrown away when the user says so, or
// kept by a save first: Save runs Save Picture and goes on only when the
// picture was saved.
bool may_drop_changes(Editor& editor, const char* action) {
    if (!editor.picture.changed) return true;
    char spec[96];
    std::snprintf(spec, sizeof spec,
                  "[2][The picture has changes|that are not saved.][Save|%s|Cancel]", action);
    switch (show_alert(3, spec, "Unsaved changes")) {
    case 1: return save_current_picture(editor);
    case 2: return true;
    default: return false;
    }
}

// A save name without an extension gets ".pcx", so that the picture lists
// under the selector's "*.pcx" pattern. A leading dot is not an extension.
void add_picture_extension(PathBuffer& name) {
    const size_t length = std::strlen(name);
    if (length == 0 || std::strchr(name + 1, '.')) return;
    if (length + std::strlen(PICTURE_EXTENSION) < sizeof name) std::strcat(name, PICTURE_EXTENSION);
}

// Replacing a file marked read-only, or one other than the picture's own,
// takes the user's word; the question names what a picture brought in came
// from, which the file would lose.
bool may_write_over(const Editor& editor, const char* name) {
    struct stat info {};
    if (stat(name, &info) != 0) return true;
    if (!marked_writable(info)) return ask_about_read_only(name);
    if (is_picture_file(editor.picture, name)) return true;
    return ask_to_replace(name, editor.picture.brought_from);
}

void load_other_picture(Editor& editor) {
    if (!may_drop_changes(editor, "Load")) return;
    Folders& folders = editor.folders;
    std::snprintf(folders.picture_name, sizeof folders.picture_name, "%s",
                  folders.picture_lane.pattern().c_str());
    int16_t ok = 0;
    select_file(folders.picture_dir, folders.picture_name, &ok, "Pick image", folders.picture_lane);
    // A directory that cannot be entered would make the name refer to another file.
    // A message such as "Saved ..." was about the picture before.
    if (ok && chdir(folders.picture_dir) == 0 && load_picture(editor)) clear_status(editor.caption);
}

// Returns whether the picture was saved.
bool save_current_picture(Editor& editor) {
    Folders& folders = editor.folders;
    std::snprintf(folders.picture_name, sizeof folders.picture_name, "%s",
                  folders.save_lane.pattern().c_str());
    if (folders.save_dir[0] == '\0') std::strcpy(folders.save_dir, folders.picture_dir);
    int16_t ok = 0;
    select_file(folders.save_dir, folders.picture_name, &ok, "Saving", folders.save_lane);
    if (!ok) return false;
    // The pattern the selector opened with names no file (and its '|' has
    // no place on an alert line); a pattern typed is named as typed.
    const bool untouched = folders.picture_name == folders.save_lane.pattern();
    bool saved = false;
    add_picture_extension(folders.picture_name);
    if (is_pattern(folders.picture_name)) {
        report_problem(CANNOT_SAVE_PICTURE,
                       Problem{"", untouched ? "no name was typed" : folders.picture_name,
                               "type a name to save it as"});
    } else if (!saved_kind(folders.picture_name)) {
        report_problem(CANNOT_SAVE_PICTURE,
                       Problem{"", folders.picture_name, "save as .pcx or .png"});
    } else if (chdir(folders.save_dir) != 0) {
        report_problem(CANNOT_SAVE_PICTURE, system_problem("", folders.save_dir, errno));
    } else if (may_write_over(editor, folders.picture_name) && save_picture(editor)) {
        saved = true;
        undo_after_save(editor.caption);
        char text[PATH_BUFFER_SIZE + 8];
        std::snprintf(text, sizeof text, "Saved %s", folders.picture_name);
        show_status(editor, text);
    }
    // Back to the picture's directory. Nothing relies on it: every file
    // action changes directory first, since Load Font leaves the font's.
    [[maybe_unused]] const int back = chdir(folders.picture_dir);
    return saved;
}

// A button's label drawn again after its state changed, then the caption
// line: what the user sees is what the next stamp does. The caption line is
// the stamp's source, and the preview is drawn from it once the pointer is
// back over the picture (it is hidden while the pointer is on the button).
void show_switched(Editor& editor, const ButtonLabel& label, const char* text) {
    set_cursor(CURSOR_HIDE);
    select_font(gfx->current_handle, LABEL_FONT);
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    draw_label(label, text);
    select_font(gfx->current_handle, editor.panels.current_font);
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
    if (editor.caption.text[0]) draw_caption(editor);
    set_cursor(CURSOR_SHOW);
}

void switch_mode(Editor& editor) {
    CaptionLine& line = editor.caption;
    line.spotted = line.spotted ? 0 : 1;
    // Each turn to spots throws new ones; the seed keeps a stamp reproducible.
    if (line.spotted) ++line.seed;
    show_switched(editor, MODE_LABEL, mode_label(editor));
}

// None, then an outline, then a shadow.
void switch_edge(Editor& editor) {
    CaptionLine& line = editor.caption;
    line.edge = static_cast<CaptionEdge>((static_cast<int>(line.edge) + 1) % 3);
    show_switched(editor, EDGE_LABEL, edge_label(editor));
}

// The keys people expect of a program like this, each standing for a button,
// and the help they are listed in.
struct KeyButton {
    int16_t key;
    Zone button;
};
constexpr KeyButton KEY_BUTTONS[] = {{control_key('O'), Zone::load_picture},
                                     {control_key('S'), Zone::save_picture},
                                     {control_key('Z'), Zone::undo_text},
                                     {control_key('L'), Zone::edge_button},
                                     {control_key('Q'), Zone::quit}};
// Where the editor takes a pointer off its window to be: over nothing.
constexpr int16_t OFF_WINDOW = -1;

// Over the picture the arrow keys move the preview a pixel, or with Shift
// this many; Ctrl+E centres it across the picture, as word processors
// centre a line; Enter stamps it.
constexpr int SHIFTED_STEP = 8;
constexpr int16_t CENTRE_KEY = control_key('E');

// F1's help, a page an alert: Enter (Next) pages on, Escape (Close) ends.
constexpr const char* HELP_PAGES[] = {
    "[1][Ctrl+O  Load     Ctrl+S  Save|Ctrl+Z  Undo     Ctrl+Y  Redo|Ctrl+Q  Quit     Esc  clear "
    "text"
    "|Ctrl+L  edge: outline, shadow|Ctrl+R recipe  F1  this help][Next|Close]",
    "[1][With the pointer on the picture|the arrows move the preview a|pixel (with Shift eight),"
    "|Ctrl+E centres it across, and|Enter stamps it.][Next|Close]",
    "[1][A press on the picture stamps.|Palette: left press first colour|of the run, right press "
    "last,"
    "|Shift+left the edge's colour.|A font sample: press to use it.][Close]",
};

// Ctrl+Y, or Ctrl+Z with Shift held (either Shift, as the last wait saw them).
bool is_redo_key(int16_t key, int16_t shift) {
    return key == control_key('Y') || (key == control_key('Z') && (shift & SHIFT_KEYS) != 0);
}

// Undo and redo put the whole picture on the screen; a preview standing
// over it is drawn again on top.
void show_preview_again(Editor& editor) {
    if (editor.preview_hides_pointer) move_preview(editor);
}

// Acts on a press at the editor's pointer position, or a key standing for a
// button, by its zone; false for "Quit".
bool act_on(Editor& editor, Zone zone) {
    switch (zone) {
    case Zone::picture: stamp_caption(editor); break;
    case Zone::font_panel: {
        const int16_t n = font_at(editor.panels, editor.y);
        if (n != editor.panels.current_font && n < editor.panels.font_count) choose_font(editor, n);
        break;
    }
    case Zone::palette:
        if (editor.shift & SHIFT_KEYS && editor.buttons & 1)
            pick_edge_colour(editor, swatch_colour(editor.x, editor.y));
        else
            pick_colour(editor, swatch_colour(editor.x, editor.y), (editor.buttons & 1) != 0);
        break;
    case Zone::load_picture: load_other_picture(editor); break;
    case Zone::save_picture: save_current_picture(editor); break;
    case Zone::undo_text:
        if (undo_stamp(editor)) show_preview_again(editor);
        break;
    case Zone::mode_button: switch_mode(editor); break;
    case Zone::load_font: load_font(editor); break;
    case Zone::quit: return !may_drop_changes(editor, "Quit");
    case Zone::edge_button: switch_edge(editor); break;
    case Zone::none: break;
    }
    return true;
}

// The arrow keys and Ctrl+E place the preview while the pointer is over the
// picture; the place holds until the pointer moves. False for any other key,
// and for these when the pointer is elsewhere.
bool place_by_key(Editor& editor, int16_t key, int16_t shift) {
    if (!over_picture(editor.x, editor.y)) return false;
    const int step = (shift & SHIFT_KEYS) ? SHIFTED_STEP : 1;
    int x = editor.x, y = editor.y;
    switch (key) {
    case KC_LEFT: x -= step; break;
    case KC_RIGHT: x += step; break;
    case KC_UP: y -= step; break;
    case KC_DOWN: y += step; break;
    case CENTRE_KEY: x = (PICTURE_WIDTH - editor.caption.width) >> 1; break;
    default: return false;
    }
    editor.x = static_cast<int16_t>(std::clamp(x, 0, PICTURE_WIDTH - 1));
    editor.y = static_cast<int16_t>(std::clamp(y, 0, PICTURE_HEIGHT - 1));
    if (editor.caption.text[0] != '\0') move_preview(editor);
    return true;
}

// A key: one standing for a button acts as its press, F1 shows the keys,
// Ctrl+Y redoes, the arrows, Ctrl+E and Enter place and stamp the caption
// over the picture, any other goes to the caption. False for "Quit".
bool act_on_key(Editor& editor, int16_t key, int16_t shift) {
    if (is_redo_key(key, shift)) {
        if (redo_stamp(editor)) show_preview_again(editor);
        return true;
    }
    for (const KeyButton& k : KEY_BUTTONS)
        if (key == k.key) return act_on(editor, k.button);
    if (key == KC_F1) {
        for (const char* page : HELP_PAGES)
            if (show_alert(1, page, "Help") != 1 || page == std::end(HELP_PAGES)[-1]) break;
        return true;
    }
    if (key == control_key('R')) {
        write_recipe_file(editor);
        return true;
    }
    if (place_by_key(editor, key, shift)) return true;
    // Enter stamps where the preview stands.
    if (key == KC_RETURN) return !over_picture(editor.x, editor.y) || act_on(editor, Zone::picture);
    const bool had_caption = editor.caption.text[0] != '\0';
    caption_key(editor, key);
    if (had_caption && editor.caption.text[0] == '\0' && over_picture(editor.x, editor.y))
        drop_preview(editor);
    return true;
}

}   // namespace

void draw_static_screen(const Editor& editor) {
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    for (int16_t i = 0; i < BUILTIN_FONT_COUNT; ++i) {
        select_font(gfx->current_handle, i);
        draw_text(gfx->current_handle, SAMPLE_X, editor.panels.sample_y[i], SAMPLE_TEXT);
    }
    select_font(gfx->current_handle, LABEL_FONT);
    for (const ButtonLabel& label : {LOAD_PICTURE_LABEL, SAVE_PICTURE_LABEL, UNDO_TEXT_LABEL})
        draw_label(label, label.text);
    draw_label(MODE_LABEL, mode_label(editor));
    for (const ButtonLabel& label : {LOAD_FONT_LABEL, QUIT_LABEL}) draw_label(label, label.text);
    draw_label(EDGE_LABEL, edge_label(editor));
}

namespace {

// What every editor pass leaves behind, whatever it did: no dialog's save
// left on the save stack, the pointer hidden by nothing but the preview,
// drawing on the screen (not buffered) within a clip inside it, and a
// listed font current. A pass that breaks one is a programmer's error.
void check_between_passes([[maybe_unused]] const Editor& editor) {
    assert(dialog_state->save_stack.depth == -1 && dialog_state->save_stack.overflow == 0 &&
           "a pass left a dialog's save");
    assert(gfx->cursor_hide_count == (editor.preview_hides_pointer ? 1 : 0) &&
           "a pass left the pointer hidden");
    assert(gfx->current_handle <= 3 && "a pass left buffered drawing on");
    assert(clip_inside_screen() && "a pass left the clip outside the screen");
    assert(gfx->current_font_index < font_list_count() && "a pass left no listed font current");
}

bool pass(Editor& editor) {
    const int16_t previous_x = editor.x, previous_y = editor.y;
    int16_t pointer_x = 0, pointer_y = 0, key = 0, count = 0;
    // Never read: the loop asks for no menu messages.
    MessageBuffer message;
    const int result = wait_events(EV_KEYBOARD | EV_BUTTON | EV_TIMER, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, message, 4, 0, &pointer_x, &pointer_y, &editor.buttons,
                                   &editor.shift, &key, &count);
    // A pointer off the window is nowhere over the editor's screen.
    if (!input_state->pointer_inside) pointer_x = pointer_y = OFF_WINDOW;
    // A place the keys gave the preview holds until the pointer moves.
    if (pointer_x != editor.pointer_x || pointer_y != editor.pointer_y) {
        editor.x = editor.pointer_x = pointer_x;
        editor.y = editor.pointer_y = pointer_y;
    }
    // Whatever the last pass drew with, the caption font and colour are current again.
    select_font(gfx->current_handle, editor.panels.current_font);
    set_text_colour(gfx->current_handle, editor.panels.first_colour);

    follow_pointer(editor, previous_x, previous_y);

    // The window's close button is Quit, whatever dialog it was pressed over.
    if (take_close_request()) return !may_drop_changes(editor, "Quit");

    if ((result & EV_KEYBOARD) && !act_on_key(editor, key, editor.shift)) return false;

    if (!(result & EV_BUTTON)) return true;
    return act_on(editor, zone_at(editor.x, editor.y));
}

}   // namespace

bool editor_pass(Editor& editor) {
    const bool go_on = pass(editor);
    check_between_passes(editor);
    return go_on;
}

void run_editor(Editor& editor) {
    while (editor_pass(editor)) {}
}

void run_session(Editor& editor, const char* first_picture) {
    Folders& folders = editor.folders;
    if (!getcwd(folders.start_dir, sizeof folders.start_dir)) folders.start_dir[0] = '\0';
    const bool opened = first_picture && open_named_picture(editor, first_picture);
    while (!opened) {
        std::snprintf(folders.picture_name, sizeof folders.picture_name, "%s",
                      folders.picture_lane.pattern().c_str());
        int16_t ok = 0;
        select_file(folders.picture_dir, folders.picture_name, &ok, "Pick image",
                    folders.picture_lane);
        if (!ok) return;
        // A picture that cannot be read sends the user back to the selector.
        if (chdir(folders.picture_dir) == 0 && load_picture(editor)) break;
    }
    draw_static_screen(editor);
    const RestoredFonts restored = restore_remembered_fonts([&editor](const RememberedFont& font) {
        Result<int16_t> added = add_font_file(editor, font.path.c_str(), font.size);
        return added ? Result<void>{} : Result<void>{std::move(added).problem()};
    });
    if (restored.forgotten) report_problem("A remembered font is forgotten:", *restored.forgotten);
    run_editor(editor);
}
