// Settings kept between runs, in a small text file: the fonts added with
// Load Font, which come back at the next start. The file is
// $XDG_CONFIG_HOME/caption/settings (~/.config/caption/settings when the
// variable is unset), one line a font, PATH absolute: "font=PATH" for a GEM
// font file, "font=PATH<tab>SIZE" for a font made from another kind of font
// file at SIZE pixels; "#" comments and blank lines; any other line is
// dropped when the file is next written. Two programs adding fonts at once take turns: each reads,
// changes and writes the file holding a lock on "settings.lock" beside it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/problem.h"
#include "gfx/font.h"

// The most fonts the file lists: as many as the font list has room for
// beside the built-in ones. A new font beyond them pushes out the oldest.
constexpr size_t REMEMBERED_FONTS = FONT_LIST_SIZE - BUILTIN_FONT_COUNT;

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string settings_path();

// A remembered font: its file and, for a font made from another kind of
// font file, the size it was made at (0 for a GEM font file).
struct RememberedFont {
    std::string path;
    int size = 0;
    bool operator==(const RememberedFont&) const = default;
};

// The fonts the file lists, oldest first; none when it cannot be read.
std::vector<RememberedFont> read_remembered_fonts(const std::string& path);
// Adds font (an absolute path) to the file's list unless it is there at the
// same size, making the folder if need be. A Problem when the lock cannot
// be had, the file cannot be written, or something is there that cannot be
// read whole (it is left as it is).
Result<void> add_remembered_font(const std::string& path, const RememberedFont& font);

// Remembers the font file name (in the working directory) and the size it
// was made at (0 for a GEM font) in the settings file. The font is loaded
// all the same when this fails; Load Font tells the user the first time in
// a run (Editor::told_fonts_forgotten).
Result<void> remember_font(const char* name, int size = 0);

// Adds every font the settings file lists through add (which draws each
// font's sample, or says why it cannot). A font that has gone, no longer
// loads or took too long to make is taken off the list, so that it is not
// tried again at every start, and the first such font is told.
using FontAdder = std::function<Result<void>(const RememberedFont& font)>;
struct RestoredFonts {
    int added = 0;
    // The first font forgotten: its path, and why it could not be added.
    std::optional<Problem> forgotten;
};
RestoredFonts restore_remembered_fonts(const FontAdder& add);
// Takes the font off the file's list (every line that names it).
Result<void> forget_remembered_font(const std::string& path, const RememberedFont& font);
