// The editor: the one owner of the program's state between start-up and
// shut-down, and the screen it runs: its static labels, and the loop that
// waits for keys, presses and 4 ms ticks and dispatches presses by zone.
#pragma once
#include <cstdint>

#include "app/caption_line.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "filesel/file_selector.h"
#include "imaging/graphics_library.h"
#include "imaging/picture_kind.h"

// The folders and names the editor's selectors and files work with.
struct Folders {
    // The working directory at start; the first font selector starts there
    // when it holds a font (else among the machine's fonts, app/font_folders.h).
    PathBuffer start_dir{};
    PathBuffer picture_dir{};
    // The picture's file name in picture_dir, or what a selector left there.
    PathBuffer picture_name{};
    // Empty until the first save, which offers the picture's folder.
    PathBuffer save_dir{};
    PathBuffer font_dir{};
    PathBuffer font_name{};
    // Each kind of selector's own pattern and extension history: a font
    // taken never shows among the pictures, and Save offers only the kinds
    // it writes.
    SelectorLane picture_lane{picture_pattern(false)};
    SelectorLane save_lane{picture_pattern(true)};
    SelectorLane font_lane{FONT_PATTERN};
};

struct Editor {
    Picture picture;
    CaptionLine caption;
    Panels panels;
    Folders folders;
    // Opens pictures of other kinds; loaded when the first one needs it.
    GraphicsLibrary pictures;
    // Where the preview stands and presses act: the pointer as the last
    // event wait reported it, or where the arrow keys moved the preview
    // since the pointer last moved.
    int16_t x = 0, y = 0;
    // The pointer and buttons as the last event wait reported them.
    int16_t pointer_x = 0, pointer_y = 0, buttons = 0;
    // The Shift, Control and Alt keys held at that event.
    int16_t shift = 0;
    // True while the preview stands in for the pointer over the picture:
    // every hide it made is matched by exactly one show.
    bool preview_hides_pointer = false;
    // The user has been told once that fonts cannot be remembered.
    bool told_fonts_forgotten = false;
};

void draw_static_screen(const Editor& editor);
void run_editor(Editor& editor);

// One pass of the editor loop: one wait, the preview, a key, a press.
// Returns false when "Quit" was pressed.
bool editor_pass(Editor& editor);

// The program between start-up and shut-down: opens first_picture when one
// is given, else (or when it cannot be opened) asks for the first picture
// (again while the chosen one cannot be loaded), draws the editor screen
// with the remembered fonts and runs the editor until "Quit". Returns at
// once when the first selector is cancelled.
void run_session(Editor& editor, const char* first_picture = nullptr);
