// The font panel (samples of every listed font, choosing the caption font,
// loading GEM font files) and the palette panel (swatches of colours 16 to
// 255, picking the first and last colour of the run with "B" and "E" marks);
// also the width of text in the caption font.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/caption_line.h"
#include "app/layout.h"
#include "app/made_fonts.h"
#include "fontmaker/font_sizes.h"
#include "device/files.h"
#include "device/problem.h"
#include "filesel/file_selector.h"
#include "gfx/font.h"

struct Editor;

// The built-in fonts' sample baselines, the rest of the list empty.
constexpr std::array<int16_t, FONT_LIST_SIZE> builtin_sample_baselines() {
    std::array<int16_t, FONT_LIST_SIZE> y{};
    for (size_t i = 0; i < BUILTIN_SAMPLE_BASELINES.size(); ++i) y[i] = BUILTIN_SAMPLE_BASELINES[i];
    return y;
}

struct Panels {
    // The editor's list grows with the graphics layer's font list: font n of
    // the one is font n of the other.
    int16_t font_count = BUILTIN_FONT_COUNT;
    std::array<int16_t, FONT_LIST_SIZE> sample_y = builtin_sample_baselines();
    // The loaded fonts' images, which the font list points into.
    std::array<std::unique_ptr<uint8_t, FreeMemory>, FONT_LIST_SIZE - BUILTIN_FONT_COUNT>
        loaded_fonts;
    // The font file each loaded font came from and the size it was made at
    // (0 for a GEM font); empty for the built-in fonts.
    struct FontFile {
        std::string path;
        int size = 0;
    };
    std::array<FontFile, FONT_LIST_SIZE> font_files{};
    int16_t current_font = 0;
    int16_t first_colour = FIRST_PICTURE_COLOUR, last_colour = FIRST_PICTURE_COLOUR;
    // The size the last font made from another kind of font file was made
    // at: what Load Font offers next (at first, the font maker's own default).
    int last_made_size = DEFAULT_SIZE;

    Panels() = default;
    Panels(const Panels&) = delete;
    Panels& operator=(const Panels&) = delete;
    // Takes the loaded fonts off the font list before their images go.
    ~Panels();
};

// What a font too tall for its room is told with.
constexpr const char* FONT_TOO_TALL = "too tall for the room left in the font list";
constexpr const char* FONT_TOO_TALL_FOR_CAPTION = "too tall for the caption line";
// The font files Load Font lists: every kind the font maker reads and GEM
// fonts, by the extensions such files have in either case (gzip'd ones by
// ".gz"); its pattern buttons start with the first five.
constexpr const char* FONT_PATTERN = "*.@(ttf|otf|fnt|pcf|gz|bdf|psf|psfu|fon|ttc|otc)";
static_assert(std::char_traits<char>::length(FONT_PATTERN) < PATH_BUFFER_SIZE);

// Asks for a font file and adds it; a full list, or a file that is refused,
// is reported with an alert and changes nothing.
void load_font(Editor& editor);
// The size to make the font file name (in the working directory) at: 0 for
// a GEM font (or no font, which adding then refuses), the one strike of a
// bitmap font, else the size the user gives in the size question, which
// offers the last size made; none when the user takes the question back.
std::optional<int> ask_font_size(Panels& panels, const char* name);
// The part of load_font after the selector: reads the named font file (in
// the working directory), or with a size makes a font from it at that size,
// adds it to the list and draws its sample. Returns the new font's number,
// or a Problem with nothing changed when the list is full or the file cannot
// be read, is not a regular file, is too large or is malformed, or the font
// made would be too large or too tall (naming a size that fits), or its
// making (the search for a size that fits included) took more than limit
// or was cancelled with Escape (WORK_CANCELLED); the busy pointer shows
// meanwhile.
Result<int16_t> add_font_file(Editor& editor, const char* name, int size = 0,
                              std::chrono::milliseconds limit = FONT_MAKING_LIMIT);
int16_t text_width(const Panels& panels, const char* text);
void choose_font(Editor& editor, int16_t n);
// "Selected Font" after the caption line, in the caption font and the
// interface's text colour.
void draw_font_label(const CaptionLine& line);
int16_t font_at(const Panels& panels, int16_t y);
void draw_swatch(int16_t colour);
void pick_colour(Editor& editor, int16_t colour, bool left);
// The outline or shadow's colour, marked "O" on its swatch whether the
// caption has an edge or not, as it is picked before the edge is on.
void pick_edge_colour(Editor& editor, int16_t colour);
void draw_edge_mark(const Editor& editor);
